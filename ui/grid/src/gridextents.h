// Automatic sizing: how wide every column and how high every row of a grid must be for its
// largest cell.
#pragma once

#include <QFont>
#include <vector>

namespace valdo::ui {

class GridModel;

struct GridExtents {
  std::vector<int> widths;   // by logical column
  std::vector<int> heights;  // by logical row
};

// `font` is the control's own, for the cells that have none.
GridExtents MeasureGrid(const GridModel& model, const QFont& font);

}  // namespace valdo::ui
