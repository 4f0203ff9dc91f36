// A 32-bit number read from the front of a text, as the command lines and pipe lines of the
// selection programs carry them: blanks, an optional sign, then decimal digits. Text that is
// not such a number, or a number outside the 32-bit range, reads as 0, so that it can never
// name another element than the one written.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace valdo::text {

inline int32_t LeadingInt32(const std::string& text) {
  errno = 0;
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return 0;
  return static_cast<int32_t>(n);
}

}  // namespace valdo::text
