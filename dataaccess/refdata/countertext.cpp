/*
 * Draws numbers from a counter kept as text: the text gives both the value and the width, and
 * FormatCounter pads the drawn value and its successor alike.
 */
#include "refdata/countertext.h"

#include <cstdint>
#include <limits>

#include "manager/errorhandler.h"
#include "platform/com/error.h"
#include "platform/com/variant.h"

namespace tessaly {

namespace {

// Characters, not bytes, as the stored text is measured.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, leaving one count per
  // character.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

std::string FormatCounter(int64_t value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

CounterDraw DrawCounter(std::string_view counter) {
  int64_t value = 1;
  if (!counter.empty()) {
    try {
      value = valdo::com::Variant(counter).ToInt32();
    } catch (const valdo::com::Error& e) {
      Raise(e.Code() == valdo::com::DISP_E_OVERFLOW ? kErrOverflow : kErrTypeMismatch);
    }
  }
  // The successor must still fit 32 bits, or the next draw could not read it back; 2147483647 is
  // therefore refused.
  if (value == std::numeric_limits<int32_t>::max()) Raise(kErrOverflow);
  size_t width = CharacterCount(counter);
  return {FormatCounter(value, width), FormatCounter(value + 1, width)};
}

}  // namespace tessaly
