/*
 * Draws and measures a body cell by shifting the view's index past the fixed row and column,
 * asking the model for that grid cell's look in the option's font, and letting the look do the
 * work.
 */
#include "gridcelldelegate.h"

#include "gridmodel.h"

namespace valdo::ui {

GridCellDelegate::GridCellDelegate(const GridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  // With one fixed row and no fixed column, index (0, 2) is grid cell (1, 2).
  const GridStore& store = model_->Store();
  model_->Look(index.row() + store.FixedRowCount(), index.column() + store.FixedColumnCount(),
               option.font)
      .Paint(painter, option.rect, option.palette);
}

QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const GridStore& store = model_->Store();
  return model_
      ->Look(index.row() + store.FixedRowCount(), index.column() + store.FixedColumnCount(),
             option.font)
      .Extent();
}

}  // namespace valdo::ui
