/*
 * Turns flags into texts and back; the length is tested first, so "trues" is not set.
 */
#include "options/optionboolstr.h"

#include <strings.h>

namespace dorvane {

bool COptionBoolStr::IsTrue(std::string_view text) {
  return text.size() == 4 && ::strncasecmp(text.data(), "true", 4) == 0;
}

void COptionBoolStr::ToString(bool flag, std::string& text) { text = flag ? "true" : "false"; }

}  // namespace dorvane
