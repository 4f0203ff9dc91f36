// The option pages' texts by their string numbers (the numbers other parts of the program and
// the data-access library also use).
#pragma once

#include <cstdint>
#include <string>

#include "resources/qtext.h"

namespace dorvane {

// The text of string id; falls back to the program's string table.
std::string OptionText(uint32_t id);

// String 287 "Error occurred.(%s)" naming the reason.
std::string ErrorOccurredText(const std::string& reason);

}  // namespace dorvane
