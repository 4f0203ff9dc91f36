// The comparison window's sizes in the application profile's "Settings", stored as integers:
// the window's width and height and the tree pane's width, each with its default and the
// smallest value applied when read.
#pragma once

#include <string_view>

namespace dorvane {

struct BaselineResultSize {
  const char* key;  // a stored name
  int defaultValue;
  int minimum;
};

inline constexpr BaselineResultSize kBaselineResultDlgCX{"BaselineResultDlgCX", 800, 400};
inline constexpr BaselineResultSize kBaselineResultDlgCY{"BaselineResultDlgCY", 350, 200};
inline constexpr BaselineResultSize kBaselineResultFrmCX{"BaselineResultFrmCX", 200, 50};

// The stored integer, or the default when none is stored (or the value is not an integer);
// raised to the minimum.
int ReadBaselineResultSize(const BaselineResultSize& size);
void WriteBaselineResultSize(const BaselineResultSize& size, int value);

}  // namespace dorvane
