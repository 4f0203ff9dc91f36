// The option pages' texts by their string numbers (the numbers other parts of the program and
// the data-access library also use).
#pragma once

#include <cstdint>
#include <string>

namespace dorvane {

// The text of string id; falls back to the program's string table.
std::string OptionText(uint32_t id);

}  // namespace dorvane
