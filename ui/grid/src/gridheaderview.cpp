/*
 * Draws and measures each header section as the grid cell it stands for. Painting and measuring
 * both turn the section into a cell through CellOf, check that the store holds it and leave the
 * rest to the model's Look, with the font of the parent widget, so the header needs a parent.
 */
#include "gridheaderview.h"

#include <QPainter>

#include "gridmodel.h"

namespace valdo::ui {

GridHeaderView::GridHeaderView(Qt::Orientation orientation, const GridModel* model,
                               QWidget* parent)
    : QHeaderView(orientation, parent), model_(model) {
  setSectionsClickable(true);
  setHighlightSections(false);
}

QSize GridHeaderView::sizeHint() const {
  return orientation() == Qt::Horizontal ? QSize(length(), height()) : QSize(width(), length());
}

GridCell GridHeaderView::CellOf(int logicalIndex) const {
  const GridStore& store = model_->Store();
  if (logicalIndex < 0) return {};
  // Sections count from the first cell past the fixed ones: with one fixed column, section 2 is
  // cell (0, 3).
  if (orientation() == Qt::Horizontal) return {0, logicalIndex + store.FixedColumnCount()};
  return {logicalIndex + store.FixedRowCount(), 0};
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const GridCell cell = CellOf(logicalIndex);
  if (!model_->Store().Contains(cell.row, cell.column)) return;
  model_->Look(cell.row, cell.column, parentWidget()->font()).Paint(painter, rect, palette());
}

QSize GridHeaderView::sectionSizeFromContents(int logicalIndex) const {
  const GridCell cell = CellOf(logicalIndex);
  if (!model_->Store().Contains(cell.row, cell.column)) return {};
  return model_->Look(cell.row, cell.column, parentWidget()->font()).Extent();
}

}  // namespace valdo::ui
