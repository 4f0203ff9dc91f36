// The full-width to half-width mapping of typed input (the platform's LCMAP_HALFWIDTH): the
// full-width ASCII forms, the ideographic space, the full-width currency and sign forms, the
// CJK punctuation that has a narrow form and the katakana (a voiced or semi-voiced kana becomes
// the narrow kana followed by the narrow sound mark). Every other character stays.
#pragma once

#include <string>
#include <string_view>

namespace tessaly {

std::string ToHalfWidth(std::string_view text);

}  // namespace tessaly
