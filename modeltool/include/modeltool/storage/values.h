// Values the stand-in writes into project files: GUIDs and dates.
#pragma once

#include <string>

namespace valdo::modeltool::storage {

// A new random GUID in the stored form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case).
std::string NewGuidText();

// The current local time in the stored form "yyyy-mm-dd hh:mm:ss".
std::string NowText();

}  // namespace valdo::modeltool::storage
