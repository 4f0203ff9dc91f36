/*
 * Holds cell values in storage places and changes the shape by editing the orders and their
 * inverses. Growth and column insertion append storage places, and reordering rows only permutes
 * them, so keys stay valid; shrinking goes through Renumber, which packs the places again and
 * voids keys held outside. After each step the orders, the inverses, the dense images and the
 * sparse values must agree on the places.
 */
#include "gridstore.h"

#include <algorithm>
#include <numeric>

namespace valdo::ui {

// The one list of the sparse values: a member left out here would keep its old keys after Clear or
// Renumber.
template <class F>
void GridStore::ForEachValues(F f) {
  f(texts);
  f(itemData);
  f(backgrounds);
  f(formats);
  f(states);
  f(fonts);
}

void GridStore::Invert(const std::vector<int>& order, std::vector<int>* inverse) {
  inverse->resize(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) (*inverse)[order[i]] = static_cast<int>(i);
}

void GridStore::SetFixedRowCount(int rows) {
  fixedRows_ = std::max(rows, 0);
  if (RowCount() < fixedRows_) SetRowCount(fixedRows_);
}

void GridStore::SetFixedColumnCount(int columns) {
  fixedColumns_ = std::max(columns, 0);
  if (ColumnCount() < fixedColumns_) SetColumnCount(fixedColumns_);
}

void GridStore::SetRowCount(int rows) {
  rows = std::max(rows, 0);
  if (rows < RowCount()) {
    Renumber(rows, ColumnCount());
    fixedRows_ = std::min(fixedRows_, rows);
    return;
  }
  // Must run before rowOrder_ grows, since the copy inside takes RowCount() as the number of old
  // rows.
  ReserveRows(rows);
  ForEachValues([&](auto& values) { values.ReserveRows(std::size_t(rows)); });
  rowOrder_.reserve(std::size_t(rows));
  rowOf_.reserve(std::size_t(rows));
  // Storage rows are always 0 .. RowCount()-1, so new rows take the next places.
  for (int r = RowCount(); r < rows; ++r) {
    rowOrder_.push_back(r);
    rowOf_.push_back(r);
  }
}

void GridStore::ReserveRows(int rows) {
  if (std::size_t(rows) <= rowCapacity_) return;
  // Rows added one at a time to a grid with columns grow the room by halves.
  const std::size_t capacity =
      ColumnCount() == 0 ? std::size_t(rows) : std::max(std::size_t(rows), rowCapacity_ * 3 / 2);
  // With columns present, room for 4 rows and a need of 5 gives max(5, 6) = 6 slots a column. The
  // stride changes, so every column is copied to its new start, and the added slots hold -1.
  std::vector<std::int16_t> images(std::size_t(ColumnCount()) * capacity, -1);
  for (std::size_t c = 0; c < std::size_t(ColumnCount()); ++c) {
    std::copy_n(images_.begin() + c * rowCapacity_, RowCount(), images.begin() + c * capacity);
  }
  images_.swap(images);
  rowCapacity_ = capacity;
}

void GridStore::SetColumnCount(int columns) {
  columns = std::max(columns, 0);
  if (columns < ColumnCount()) {
    Renumber(RowCount(), columns);
    fixedColumns_ = std::min(fixedColumns_, columns);
    return;
  }
  for (int c = ColumnCount(); c < columns; ++c) {
    columnOrder_.push_back(c);
    columnOf_.push_back(c);
  }
  images_.resize(std::size_t(columns) * rowCapacity_, -1);
}

void GridStore::InsertColumn(int at) {
  at = std::clamp(at, 0, ColumnCount());
  const int storage = ColumnCount();
  images_.resize(images_.size() + rowCapacity_, -1);
  // The new column gets the last storage place and only its logical place is `at`: {0, 1, 2} with
  // at = 1 becomes {0, 3, 1, 2}, and no value moves.
  columnOrder_.insert(columnOrder_.begin() + at, storage);
  Invert(columnOrder_, &columnOf_);
}

void GridStore::Clear() {
  fixedRows_ = fixedColumns_ = 0;
  rowOrder_.clear();
  rowOf_.clear();
  columnOrder_.clear();
  columnOf_.clear();
  images_.clear();
  rowCapacity_ = 0;
  fontTable_.clear();
  ForEachValues([](auto& cells) { cells.Clear(); });
}

// Reads the old orders while it rebuilds: Image uses them, with the old rowCapacity_, for the
// pictures, and the keys go through rowOf_ and columnOf_. They may become 0, 1, 2 and so on only
// after both are done.
void GridStore::Renumber(int rows, int columns) {
  std::vector<std::int16_t> images(std::size_t(columns) * std::size_t(rows));
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) images[std::size_t(c) * rows + r] = Image(r, c);
  }
  images_.swap(images);
  rowCapacity_ = std::size_t(rows);
  ForEachValues([&](auto& cells) {
    cells.Rekey([&](std::uint64_t key) -> std::optional<std::uint64_t> {
      const int row = rowOf_[KeyRow(key)];
      const int column = columnOf_[KeyColumn(key)];
      if (row >= rows || column >= columns) return std::nullopt;
      return Key(row, column);
    });
  });
  rowOrder_.resize(rows);
  std::iota(rowOrder_.begin(), rowOrder_.end(), 0);
  rowOf_ = rowOrder_;
  columnOrder_.resize(columns);
  std::iota(columnOrder_.begin(), columnOrder_.end(), 0);
  columnOf_ = columnOrder_;
}

bool GridStore::ColumnHasImage(int column) const {
  const auto first = images_.begin() + std::size_t(columnOrder_[column]) * rowCapacity_;
  return std::any_of(first, first + RowCount(), [](std::int16_t i) { return i >= 0; });
}

std::vector<char> GridStore::RowsWithImage() const {
  std::vector<char> storageRows(RowCount(), 0);
  for (std::size_t c = 0; c < std::size_t(ColumnCount()); ++c) {
    const std::int16_t* column = images_.data() + c * rowCapacity_;
    for (int r = 0; r < RowCount(); ++r) storageRows[r] |= column[r] >= 0;
  }
  // The scan above runs along storage columns, in memory order; the flags are then put into
  // logical order.
  std::vector<char> rows(RowCount(), 0);
  for (int r = 0; r < RowCount(); ++r) rows[r] = storageRows[rowOrder_[r]];
  return rows;
}

int GridStore::FontIndex(const GridFont& font) {
  auto it = std::find(fontTable_.begin(), fontTable_.end(), font);
  if (it != fontTable_.end()) return static_cast<int>(it - fontTable_.begin());
  fontTable_.push_back(font);
  return static_cast<int>(fontTable_.size()) - 1;
}

// The fixed rows keep their places in front. `rows` are current logical rows, so they are read
// through the old order before the swap: order {0, 1, 2, 3}, one fixed row and rows {3, 1, 2} give
// {0, 3, 1, 2}.
void GridStore::ReorderRows(const std::vector<int>& rows) {
  std::vector<int> order(rowOrder_.begin(), rowOrder_.begin() + fixedRows_);
  order.reserve(rowOrder_.size());
  for (int row : rows) order.push_back(rowOrder_[row]);
  rowOrder_.swap(order);
  Invert(rowOrder_, &rowOf_);
}

}  // namespace valdo::ui
