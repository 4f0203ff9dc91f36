/*
 * Paints a flat list in which each row is a top-level tree item and the row's colours and value
 * are data on its column 0. The view asks CellDelegate for each cell, which gets the area from
 * GetCellRect and hands it to PaintCell; that takes its colours from GetRowColors. Methods address
 * rows by number through Row, which answers null outside the list, so a bad row number ends in
 * false, 0 or an empty text. focused_ follows the focus events and decides how selected rows look.
 */
#include "controls/colorlistctrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "controls/controlrules.h"

namespace dorvane {

class CColorListCtrl::CellDelegate : public QStyledItemDelegate {
 public:
  explicit CellDelegate(CColorListCtrl* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* p, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    QRect rect;
    // An empty rectangle makes the default PaintCell return without drawing.
    if (!list_->GetCellRect(index.row(), index.column(), &rect)) rect = QRect();
    // PaintCell changes the pen, and the view uses the same painter for the cells that follow.
    p->save();
    list_->PaintCell(p, index.row(), index.column(), rect);
    p->restore();
  }

 private:
  CColorListCtrl* list_;
};

// The system colours are read once here and kept, so a later change of the application's palette
// does not reach the rows.
CColorListCtrl::CColorListCtrl(QWidget* parent)
    : QTreeWidget(parent),
      text_(GetSysColorRef(SystemColor::WindowText)),
      back_(GetSysColorRef(SystemColor::Window)),
      selectedText_(GetSysColorRef(SystemColor::HighlightText)),
      selectedBack_(GetSysColorRef(SystemColor::Highlight)),
      selectedBackNoFocus_(GetSysColorRef(SystemColor::ButtonFace)) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setItemDelegate(new CellDelegate(this));
  header()->setStretchLastSection(true);
}

QTreeWidgetItem* CColorListCtrl::Row(int row) const {
  return row >= 0 && row < topLevelItemCount() ? topLevelItem(row) : nullptr;
}

int CColorListCtrl::InsertItem(int index, const QString& text) {
  // With three rows, index 10 becomes 3 and -1 becomes 0, so the answer may differ from the index
  // asked for.
  index = std::clamp(index, 0, topLevelItemCount());
  auto* item = new QTreeWidgetItem;
  item->setText(0, text);
  insertTopLevelItem(index, item);
  return index;
}

bool CColorListCtrl::SetItemText(int row, int column, const QString& text) {
  QTreeWidgetItem* item = Row(row);
  if (!item || column < 0 || column >= columnCount()) return false;
  item->setText(column, text);
  return true;
}

QString CColorListCtrl::GetItemText(int row, int column) const {
  QTreeWidgetItem* item = Row(row);
  return item ? item->text(column) : QString();
}

bool CColorListCtrl::SetItemTextColor(int row, COLORREF color) {
  QTreeWidgetItem* item = Row(row);
  if (!item) return false;
  item->setData(0, kTextColorRole, color);
  viewport()->update();
  return true;
}

bool CColorListCtrl::SetItemValue(int row, uint32_t value) {
  QTreeWidgetItem* item = Row(row);
  if (!item) return false;
  item->setData(0, kValueRole, value);
  return true;
}

uint32_t CColorListCtrl::GetItemValue(int row) const {
  QTreeWidgetItem* item = Row(row);
  return item ? item->data(0, kValueRole).toUInt() : 0;
}

bool CColorListCtrl::DeleteItem(int row) {
  QTreeWidgetItem* item = Row(row);
  if (!item) return false;
  // Taking the item out hands its ownership to the caller, so it has to be deleted here. The rows
  // below move up: after deleting row 2, the former row 3 is row 2.
  delete takeTopLevelItem(row);
  return true;
}

bool CColorListCtrl::DeleteAllItems() {
  clear();
  return true;
}

bool CColorListCtrl::GetCellRect(int row, int column, QRect* rect) const {
  QTreeWidgetItem* item = Row(row);
  if (!item || column < 0 || column >= columnCount()) return false;
  const QRect cell = visualItemRect(item);
  // A single column fills the viewport: a cell whose right edge is 79 in a viewport 200 wide gets
  // a width of 200. QRect's right edge is inclusive, hence the + 1.
  if (columnCount() == 1) {
    *rect = QRect(0, cell.top(), std::max(viewport()->width(), cell.right() + 1), cell.height());
    return true;
  }
  // The position takes horizontal scrolling into account, so it is negative for a column scrolled
  // partly out to the left.
  const int left = header()->sectionViewportPosition(column);
  *rect = QRect(left, cell.top(), header()->sectionSize(column), cell.height());
  return true;
}

void CColorListCtrl::GetRowColors(int row, COLORREF* text, COLORREF* back) const {
  QTreeWidgetItem* item = Row(row);
  COLORREF ownText = text_;
  COLORREF ownBack = back_;
  if (item) {
    const QVariant t = item->data(0, kTextColorRole);
    const QVariant b = item->data(0, kBackColorRole);
    // A stored 0 is black, so only an invalid variant means that the row has no colour of its own.
    if (t.isValid()) ownText = t.toUInt();
    if (b.isValid()) ownBack = b.toUInt();
  }
  const bool selected = item && item->isSelected();
  const ItemColors c = ListRowColors(selected, focused_);
  // System colours named by the rule come from the values kept at construction. Window and Item
  // reach the default and give the row's own colour, or the list's when it has none.
  auto pick = [&](ControlColor which, COLORREF own) {
    switch (which) {
      case ControlColor::Highlight: return selectedBack_;
      case ControlColor::HighlightText: return selectedText_;
      case ControlColor::ButtonFace: return selectedBackNoFocus_;
      case ControlColor::WindowText: return text_;
      default: return own;
    }
  };
  *text = pick(c.text, ownText);
  *back = pick(c.back, ownBack);
}

void CColorListCtrl::PaintCell(QPainter* p, int row, int column, const QRect& cell) {
  if (cell.isEmpty()) return;
  QRect r = cell;
  // For a first cell from 0 to 99 the fill covers 2 to 99 and the text 4 to 97; for a later one
  // from 100 to 149 the fill covers it all and the text 106 to 147.
  if (column == 0) r.setLeft(r.left() + 2);
  COLORREF text = 0;
  COLORREF back = 0;
  GetRowColors(row, &text, &back);
  p->fillRect(r, ColorRefToQColor(back));
  p->setPen(ColorRefToQColor(text));
  r.setRight(r.right() - 2);
  r.setLeft(r.left() + (column == 0 ? 2 : 6));
  const QString shown = p->fontMetrics().elidedText(GetItemText(row, column), Qt::ElideRight, r.width());
  p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip, shown);
}

void CColorListCtrl::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  focused_ = true;
  // The selected rows change colour with the focus, so the whole viewport is painted again.
  viewport()->update();
}

void CColorListCtrl::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  focused_ = false;
  viewport()->update();
}

}  // namespace dorvane

#include "moc_colorlistctrl.cpp"
