// Counts the body cells a grid paints, passing each on to the grid's own painting.
#pragma once

#include <QStyledItemDelegate>

namespace valdo::ui::gridtest {

class CountingDelegate : public QStyledItemDelegate {
 public:
  explicit CountingDelegate(QAbstractItemDelegate* inner) : inner_(inner) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    ++painted;
    inner_->paint(painter, option, index);
  }
  mutable int painted = 0;

 private:
  QAbstractItemDelegate* inner_;
};

}  // namespace valdo::ui::gridtest
