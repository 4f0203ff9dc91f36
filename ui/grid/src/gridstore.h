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
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ui/grid/gridcell.h"

namespace valdo::ui {

// One value per cell that has one.
template <class T>
class SparseCells {
 public:
  const T* Find(std::uint64_t key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  void Set(std::uint64_t key, T value) { map_[key] = std::move(value); }
  void Erase(std::uint64_t key) { map_.erase(key); }
  void Clear() { map_.clear(); }
  std::size_t Size() const { return map_.size(); }
  const std::unordered_map<std::uint64_t, T>& Entries() const { return map_; }

  // Moves every value to the key that newKey gives it; values given no key are dropped.
  template <class NewKey>
  void Rekey(NewKey newKey) {
    std::unordered_map<std::uint64_t, T> moved;
    moved.reserve(map_.size());
    for (auto& [key, value] : map_) {
      if (std::optional<std::uint64_t> to = newKey(key)) moved.emplace(*to, std::move(value));
    }
    map_.swap(moved);
  }

 private:
  std::unordered_map<std::uint64_t, T> map_;
};

class GridStore {
 public:
  static std::uint64_t Key(int physicalRow, int physicalColumn) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(physicalRow)) << 32) |
           static_cast<std::uint32_t>(physicalColumn);
  }
  static int KeyRow(std::uint64_t key) { return static_cast<int>(key >> 32); }
  static int KeyColumn(std::uint64_t key) { return static_cast<int>(key & 0xFFFFFFFFu); }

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
  int Image(int row, int column) const {
    return images_[columnOrder_[column]][rowOrder_[row]];
  }
  void SetImage(int row, int column, int image) {
    images_[columnOrder_[column]][rowOrder_[row]] = static_cast<std::int16_t>(image);
  }
  bool ColumnHasImage(int column) const;
  // One flag per logical row: whether any of its cells shows an image.
  std::vector<char> RowsWithImage() const;

  // --- Fonts are shared: a cell holds the index of its font in one table.
  int FontIndex(const GridFont& font);
  const GridFont& FontAt(int index) const { return fontTable_[index]; }

  SparseCells<QString> texts;
  SparseCells<qint64> itemData;
  SparseCells<QRgb> backgrounds;
  SparseCells<unsigned> formats;
  SparseCells<unsigned> states;  // GridState bits but Selected
  SparseCells<std::uint16_t> fonts;

  // --- Rows below the fixed ones in a new order, stable; `less` compares two logical rows as
  // they are numbered before the sort.
  void SortRows(const std::function<bool(int, int)>& less, bool ascending);

 private:
  // Makes storage places equal to the logical ones, keeping the first rows and columns.
  void Renumber(int rows, int columns);
  static void Invert(const std::vector<int>& order, std::vector<int>* inverse);
  template <class F>
  void ForEachSparse(F f);

  int fixedRows_ = 0;
  int fixedColumns_ = 0;
  std::vector<int> rowOrder_;     // logical row -> storage row
  std::vector<int> rowOf_;        // storage row -> logical row
  std::vector<int> columnOrder_;  // logical column -> storage column
  std::vector<int> columnOf_;     // storage column -> logical column
  std::vector<std::vector<std::int16_t>> images_;  // by storage column, then storage row
  std::vector<GridFont> fontTable_;
};

}  // namespace valdo::ui
