// The cells of a grid control, apart from any widget.
//
// Every value is kept at its storage place (physical row, physical column), which stays the same
// when rows sort or columns are inserted; the row and column orders map the places a caller sees
// (logical rows and columns, the fixed ones included) onto storage places. Sorting therefore
// permutes one index and never moves a cell value.
//
// Images are dense, one small integer per cell in one array per storage column, so a large
// matrix of marks costs two bytes a cell; texts, item data, colours, formats, states and fonts
// are sparse, keyed by the storage place. Shrinking the grid renumbers the storage places.
#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "cellvalues.h"
#include "ui/grid/gridcell.h"

namespace valdo::ui {

class GridStore {
 public:
  static std::uint64_t Key(int storageRow, int storageColumn) {
    return CellKeyOf(storageRow, storageColumn);
  }

  // --- Shape, fixed row and column included.
  int RowCount() const { return static_cast<int>(rowOrder_.size()); }
  int ColumnCount() const { return static_cast<int>(columnOrder_.size()); }
  int FixedRowCount() const { return fixedRows_; }
  int FixedColumnCount() const { return fixedColumns_; }
  // Grows the grid when it has fewer rows (columns) than fixed ones.
  void SetFixedRowCount(int rows);
  void SetFixedColumnCount(int columns);
  // Growing keeps every value; shrinking drops the last rows (columns) as they are shown now.
  void SetRowCount(int rows);
  void SetColumnCount(int columns);
  // An empty column before the logical column `at` (ColumnCount() appends).
  void InsertColumn(int at);
  void Clear();

  bool Contains(int row, int column) const {
    return row >= 0 && column >= 0 && row < RowCount() && column < ColumnCount();
  }
  // Contains(row, column) must hold.
  std::uint64_t CellKey(int row, int column) const {
    return Key(rowOrder_[row], columnOrder_[column]);
  }
  GridCell LogicalCell(std::uint64_t key) const {
    return {rowOf_[KeyRow(key)], columnOf_[KeyColumn(key)]};
  }
  bool IsFixed(int row, int column) const { return row < fixedRows_ || column < fixedColumns_; }

  // --- Images: -1 is none.
  static constexpr int kMaxImage = INT16_MAX;
  int Image(int row, int column) const { return images_[ImageSlot(row, column)]; }
  void SetImage(int row, int column, int image) {
    images_[ImageSlot(row, column)] = static_cast<std::int16_t>(image);
  }
  bool ColumnHasImage(int column) const;
  // One flag per logical row: whether any of its cells shows an image.
  std::vector<char> RowsWithImage() const;

  // --- Fonts are shared: a cell holds the index of its font in one table.
  int FontIndex(const GridFont& font);
  const GridFont& FontAt(int index) const { return fontTable_[index]; }

  CellValues<QString> texts;
  CellValues<qint64> itemData;
  CellValues<QRgb> backgrounds;
  CellValues<unsigned> formats;
  CellValues<unsigned> states;  // GridState bits but Selected
  CellValues<std::uint16_t> fonts;

  // The rows below the fixed ones in a new order: `rows` names every one of them once, by the
  // logical row it has now, in the order they are to take.
  void ReorderRows(const std::vector<int>& rows);

 private:
  // Makes storage places equal to the logical ones, keeping the first rows and columns.
  void Renumber(int rows, int columns);
  static void Invert(const std::vector<int>& order, std::vector<int>* inverse);
  template <class F>
  void ForEachValues(F f);
  std::size_t ImageSlot(int row, int column) const {
    return std::size_t(columnOrder_[column]) * rowCapacity_ + std::size_t(rowOrder_[row]);
  }
  // Room for `rows` storage rows in every storage column.
  void ReserveRows(int rows);

  int fixedRows_ = 0;
  int fixedColumns_ = 0;
  std::vector<int> rowOrder_;     // logical row -> storage row
  std::vector<int> rowOf_;        // storage row -> logical row
  std::vector<int> columnOrder_;  // logical column -> storage column
  std::vector<int> columnOf_;     // storage column -> logical column
  // One array: storage column after storage column, each rowCapacity_ long; slots past the
  // last row hold -1.
  std::vector<std::int16_t> images_;
  std::size_t rowCapacity_ = 0;
  std::vector<GridFont> fontTable_;
};

}  // namespace valdo::ui
