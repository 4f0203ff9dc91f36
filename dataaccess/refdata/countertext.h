// Counter texts: a decimal counter kept as text whose length is the least width of the numbers
// drawn from it. Its value is the text read as an integer, 1 for the empty text. A draw answers
// the value with zeros on the left up to the width and leaves value + 1 formatted the same way
// (a wider number is written in full): "0099" answers "0099" and leaves "0100", "999" answers
// "999" and leaves "1000", "" answers "1" and leaves "2".
// Used by the category counters; the package and tool counters follow the same rule.
#pragma once

#include <string>
#include <string_view>

namespace tessaly {

// The counter of a category, package or tool counter that has none.
inline constexpr const char* kFirstCounter = "001";

struct CounterDraw {
  std::string drawn;  // the value before the draw, to the width
  std::string next;   // what the counter holds after it
};

// Raises Type mismatch (13) for a text that is no number, Overflow (6) past 32 bits.
CounterDraw DrawCounter(std::string_view counter);

// The value as an integer to the width (digits, zeros on the left).
std::string FormatCounter(int64_t value, size_t width);

}  // namespace tessaly
