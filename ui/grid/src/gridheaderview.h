// The fixed row (horizontal) or the fixed column (vertical) of the grid control: each section
// is drawn as its grid cell, turned texts, pictures and colours included, in the grid's font.
#pragma once

#include <QHeaderView>

#include "ui/grid/gridcell.h"

namespace valdo::ui {

class GridModel;

class GridHeaderView : public QHeaderView {
 public:
  GridHeaderView(Qt::Orientation orientation, const GridModel* model, QWidget* parent);

  // The grid cell of a section.
  GridCell CellOf(int logicalIndex) const;
  void RedrawSection(int logicalIndex) { updateSection(logicalIndex); }
  // The grid fixes the header's height (width); nothing is measured for it.
  QSize sizeHint() const override;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  QSize sectionSizeFromContents(int logicalIndex) const override;

 private:
  const GridModel* model_;
};

}  // namespace valdo::ui
