// The grid control: the stand-in of the outside grid control kit, on a QTableView.
//
// A grid of cells with at most one fixed row and one fixed column (the header row and column),
// counted as the callers count them: (0, 0) is the corner, row 0 the header row, column 0 the
// header column. Every cell may hold a text, a 64-bit item data, a picture of the image list, a
// font (turned texts included), a drawing format, a background colour and a read-only state.
// Large grids stay fast: pictures are one small integer per cell, everything else is kept only
// for the cells that have it, sorting permutes an index and painting asks only for the cells in
// view. Setting a value repaints at the next turn of the event loop, not at once.
//
// The selection is a list of cells in the order the user chose them: a plain click selects one
// cell, Ctrl+click adds (or takes out) one, Shift+click adds the cells from the last clicked one
// in reading order; the arrow keys move a plain selection. Cells are never edited in place.
//
// A row or column outside the grid is ignored by the setters (they answer false) and answered
// with an empty value by the getters. GUI thread only.
#pragma once

#include <QTableView>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "ui/grid/gridcell.h"

namespace valdo::ui {

class GridModel;
class GridHeaderView;
class ImageList;

class GridControl : public QTableView {
  Q_OBJECT

 public:
  explicit GridControl(QWidget* parent = nullptr);
  ~GridControl() override;

  // --- Shape, the fixed row and column counted.
  bool SetRowCount(int rows);
  bool SetColumnCount(int columns);
  // 0 or 1; the grid grows to hold them.
  bool SetFixedRowCount(int rows = 1);
  bool SetFixedColumnCount(int columns = 1);
  int GetRowCount() const;
  int GetColumnCount() const;
  int GetFixedRowCount() const;
  int GetFixedColumnCount() const;
  // A new column before `at` (-1 or the column count: appended) with its header text; answers
  // the new column's index, or -1 when `at` lies outside the grid.
  int InsertColumn(const QString& heading, int at = -1);
  // No rows, no columns, no fixed ones, no values, no selection.
  void DeleteAllItems();

  // --- Cells.
  bool IsValid(int row, int column) const;
  bool SetItemText(int row, int column, const QString& text);
  QString GetItemText(int row, int column) const;
  bool SetItemData(int row, int column, qint64 data);
  qint64 GetItemData(int row, int column) const;  // 0 when none
  bool SetItemImage(int row, int column, int image);  // -1: none
  int GetItemImage(int row, int column) const;  // -1: none
  bool SetItemFont(int row, int column, const GridFont& font);
  GridFont GetItemFont(int row, int column) const;  // the control's font when the cell has none
  bool SetItemFormat(int row, int column, unsigned format);  // GridFormat bits
  unsigned GetItemFormat(int row, int column) const;
  bool SetItemBkColour(int row, int column, const QColor& colour);  // invalid: the default
  QColor GetItemBkColour(int row, int column) const;  // invalid: the default
  // GridState bits: ReadOnly, and Selected for a cell below and right of the fixed ones (added
  // at the end of the selection order, or taken out).
  bool SetItemState(int row, int column, unsigned state);
  unsigned GetItemState(int row, int column) const;

  // The pictures that image indexes name, copied from the list.
  void SetImageList(const ImageList& images);
  int GetImageCount() const;

  // --- Sizes in pixels. Column 0 is the fixed column, row 0 the fixed row.
  // Every row and column as large as its largest cell; a turned text counts by its turned box.
  void AutoSize();
  bool SetColumnWidth(int column, int width);
  int GetColumnWidth(int column) const;
  bool SetRowHeight(int row, int height);
  int GetRowHeight(int row) const;
  // The size that shows the fixed row and column and rows x columns cells of the default size,
  // with the frame and both scroll bars: what a window holding the grid shows at least. A
  // fixed row height given stands for the present one: a header that grows with its texts.
  QSize SizeForCells(int rows, int columns, int fixedRowHeight = -1) const;
  // Whether the user may drag row heights and column widths.
  void EnableResize(bool rows, bool columns);
  bool IsRowResizeEnabled() const { return rowResize_; }
  bool IsColumnResizeEnabled() const { return columnResize_; }

  // --- Sorting. `less` compares two rows by their numbers before the sort; the fixed row stays
  // first, equal rows keep their order. The column and direction are remembered for the caller
  // (-1: no sort column).
  template <class RowLess>  // bool(int rowA, int rowB)
  void SortRows(RowLess less, int column = -1, bool ascending = true) {
    std::vector<int> rows = RowsToSort();
    if (ascending) {
      std::stable_sort(rows.begin(), rows.end(), less);
    } else {
      std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return less(b, a); });
    }
    ApplyRowOrder(rows, column, ascending);
  }
  int GetSortColumn() const { return sortColumn_; }
  bool GetSortAscending() const { return sortAscending_; }
  void SetSortColumn(int column, bool ascending = true);

  // --- Painting and places, in this widget's coordinates.
  void RedrawCell(int row, int column);
  GridCell CellFromPoint(const QPoint& point) const;  // invalid outside every cell
  QRect CellRect(int row, int column) const;          // empty when not in view

  // The rows below the fixed one, in their order now; then a new order of them.
  std::vector<int> RowsToSort() const;
  void ApplyRowOrder(const std::vector<int>& rows, int column, bool ascending);

  // --- Selection.
  std::vector<GridCell> GetSelectedCellsInOrder() const;
  void SetSelectedCell(int row, int column);  // this cell alone
  void ClearCellSelection();

 signals:
  // A double click on a cell below the fixed row and right of the fixed column.
  void cellDoubleClicked(int row, int column);
  // A right click on any cell, the fixed ones and the corner included.
  void cellRightClicked(int row, int column, const QPoint& globalPos);
  // A click on a cell of the fixed row; the corner is column 0.
  void headerRowClicked(int column);
  void cellSelectionChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  GridCell CellOfIndex(const QModelIndex& index) const;
  QModelIndex IndexOfCell(int row, int column) const;
  bool IsBodyCell(int row, int column) const;
  // A click or a key on a body cell, by the selection rules above.
  void Choose(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
  void ScheduleRepaint();
  void ApplyHeaderSizes();
  bool Reshape(const std::function<void()>& change);
  bool SetSize(Qt::Orientation orientation, int index, int size);
  int Size(Qt::Orientation orientation, int index) const;

  GridModel* model_;
  GridHeaderView* columnHeader_;  // the fixed row
  GridHeaderView* rowHeader_;     // the fixed column
  QWidget* corner_ = nullptr;
  int fixedColumnWidth_;
  int fixedRowHeight_;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
  bool rowResize_ = true;
  bool columnResize_ = true;
  bool repaintPending_ = false;
};

}  // namespace valdo::ui
