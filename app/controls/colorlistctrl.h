// CColorListCtrl: a report list whose rows carry a text colour, a back colour and a 32-bit
// value, painted cell by cell by the control itself (the requirement files page).
//
// Rows are inserted with InsertItem (text of column 0) and given further columns with
// SetItemText. A row's record is made on first need with the window text, window colour and
// 0. A selected row paints in the highlight pair while the list has the focus and in the
// window text on the button face while it has not. A list with one column paints the whole
// row as its one cell; with several, the first cell ends where the second begins. Subclasses
// replace the painting of a cell through PaintCell. GUI thread only.
#pragma once

#include <QTreeWidget>
#include <cstdint>

#include "controls/colorref.h"

namespace dorvane {

class CColorListCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr int kTextColorRole = Qt::UserRole + 50;
  static constexpr int kBackColorRole = Qt::UserRole + 51;
  static constexpr int kValueRole = Qt::UserRole + 52;

  explicit CColorListCtrl(QWidget* parent = nullptr);

  int InsertItem(int index, const QString& text);
  bool SetItemText(int row, int column, const QString& text);
  QString GetItemText(int row, int column) const;
  int GetItemCount() const { return topLevelItemCount(); }
  bool SetItemTextColor(int row, COLORREF color);
  bool SetItemValue(int row, uint32_t value);
  uint32_t GetItemValue(int row) const;  // 0 without a record
  bool DeleteItem(int row);
  bool DeleteAllItems();

  // The cell's rectangle in viewport coordinates; false for a row or column out of range.
  bool GetCellRect(int row, int column, QRect* rect) const;
  // The colours the row paints in now.
  void GetRowColors(int row, COLORREF* text, COLORREF* back) const;
  bool HasListFocus() const { return focused_; }

 protected:
  // Paints one cell; the default fills the back colour and draws the text, elided.
  virtual void PaintCell(QPainter* painter, int row, int column, const QRect& rect);
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class CellDelegate;
  QTreeWidgetItem* Row(int row) const;

  bool focused_ = false;
  COLORREF text_;
  COLORREF back_;
  COLORREF selectedText_;
  COLORREF selectedBack_;
  COLORREF selectedBackNoFocus_;
};

}  // namespace dorvane
