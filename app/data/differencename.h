// The name of an attribute in a recorded difference of the change history: a user-defined
// attribute (60001-60999) by its name, a translation (50000-59999) by its caption, any other
// by its string-table caption. Empty for a user-defined attribute that no longer exists.
#pragma once

#include <cstdint>
#include <string>

namespace dorvane {

class DorvaneSession;

std::string DifferenceAttributeName(const DorvaneSession& session, int32_t number);

}  // namespace dorvane
