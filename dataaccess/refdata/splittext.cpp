/*
 * Cuts a text at each separator and returns views into it, so the text must outlive the pieces.
 * The separator must not be empty.
 */
#include "refdata/splittext.h"

namespace tessaly {

std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

}  // namespace tessaly
