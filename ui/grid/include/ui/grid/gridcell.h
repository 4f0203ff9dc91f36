// Value types of the grid control: a cell address, the text-drawing flags of a cell, the cell
// states and a cell font with its turning.
//
// Rows and columns are counted from the top-left cell, the fixed row and column included, so
// (0, c) is a header cell of the column c and (r, 0) the header cell of the row r.
#pragma once

#include <QFont>

namespace valdo::ui {

struct GridCell {
  int row = -1;
  int column = -1;

  bool IsValid() const { return row >= 0 && column >= 0; }
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

// Text-drawing flags of a cell, with the values of the platform's text-drawing call that the
// callers pass through unchanged.
namespace GridFormat {
enum : unsigned {
  Left = 0x0,
  Center = 0x1,
  Right = 0x2,
  Top = 0x0,
  VCenter = 0x4,
  Bottom = 0x8,
  WordBreak = 0x10,
  SingleLine = 0x20,
  NoPrefix = 0x800,
  EndEllipsis = 0x8000,
};
// What a cell draws with when it was given no format of its own.
inline constexpr unsigned kDefault = Left | VCenter | SingleLine | NoPrefix | EndEllipsis;
}  // namespace GridFormat

namespace GridState {
enum : unsigned {
  None = 0x0,
  Selected = 0x2,
  ReadOnly = 0x40,
};
}  // namespace GridState

// A cell font and the angle its text is drawn at, in tenths of a degree counter-clockwise:
// 900 makes the text read upwards.
struct GridFont {
  QFont font;
  int escapement = 0;

  friend bool operator==(const GridFont&, const GridFont&) = default;
};

}  // namespace valdo::ui
