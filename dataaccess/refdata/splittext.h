// Splitting the stored texts of the reference data at their separators: every piece, empty
// ones included, in order ("a;;b" gives "a", "", "b"; "" gives one empty piece).
#pragma once

#include <string_view>
#include <vector>

namespace tessaly {

std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator);

}  // namespace tessaly
