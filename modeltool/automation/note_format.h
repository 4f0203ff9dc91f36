// The note conversions of the repository: the stored note format to a named format and back.
#pragma once

#include <string>

namespace valdo::modeltool {

// format "TXT" (plain text) or "RTF", in any letter case; raises com::Error for another one
// and for RTF input that cannot be read.
std::string NoteToFormat(const std::string& format, const std::string& note);
std::string FormatToNote(const std::string& format, const std::string& text);

}  // namespace valdo::modeltool
