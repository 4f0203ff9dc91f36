// Numbers both halves of the requirement list window use.
#pragma once

#include <cstdint>

namespace dorvane::listids {

inline constexpr int32_t kAttributeId = 177;
inline constexpr int32_t kSortAsNumber = 64;  // attribute flag: sort the column as numbers

}  // namespace dorvane::listids
