// Paints the cells below the fixed row and right of the fixed column straight from the grid's
// cells; nothing is edited in place.
#pragma once

#include <QStyledItemDelegate>

namespace valdo::ui {

class GridModel;

class GridCellDelegate : public QStyledItemDelegate {
 public:
  GridCellDelegate(const GridModel* model, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
    return nullptr;
  }

 private:
  const GridModel* model_;
};

}  // namespace valdo::ui
