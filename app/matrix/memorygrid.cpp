/*
 * Keeps the matrix in parallel arrays in which row 0 and column 0 are the headers. Each column of
 * marks is as long as the row arrays, and there is one such column per heading. SetRows starts a
 * new matrix and drops the columns, so it comes before the InsertColumn calls.
 */
#include "matrix/memorygrid.h"

#include <algorithm>

namespace dorvane {

void MemoryMatrixGrid::SetRows(const std::vector<std::pair<std::string, int64_t>>& rows) {
  rowTexts_.assign(1, "");
  rowData_.assign(1, 0);
  columnTexts_.assign(1, "");
  columnData_.assign(1, 0);
  for (const auto& [text, data] : rows) {
    rowTexts_.push_back(text);
    rowData_.push_back(data);
  }
  marks_.assign(1, std::vector<int8_t>(rowTexts_.size(), static_cast<int8_t>(kMarkNone)));
  turned_.clear();
  readOnly_.clear();
}

int MemoryMatrixGrid::InsertColumn(const std::string& heading, int at) {
  const int count = GetColumnCount();
  if (at < 0 || at > count) at = count;
  // The header column stays at 0, so nothing can be inserted before it; a negative or too large
  // place has already become an append.
  if (at == 0) return -1;
  // A column of its own: a new one, wherever it goes, copies no other column's marks.
  marks_.insert(marks_.begin() + at, std::vector<int8_t>(rowTexts_.size(), static_cast<int8_t>(kMarkNone)));
  columnTexts_.insert(columnTexts_.begin() + at, heading);
  columnData_.insert(columnData_.begin() + at, 0);
  // Turned headers and read-only cells are stored by column number, so those at or after the new
  // column move up by one. Inserting at 2 makes turned columns 1 and 3 into 1 and 4. An append
  // moves none.
  if (at < count) {
    std::unordered_set<int> turned;
    for (int c : turned_) turned.insert(c >= at ? c + 1 : c);
    turned_.swap(turned);
    std::unordered_set<int64_t> readOnly;
    for (int64_t k : readOnly_) {
      // Undoes Key: the row is in the upper 32 bits, the column in the lower 32.
      int row = static_cast<int>(k >> 32);
      int column = static_cast<int>(static_cast<uint32_t>(k));
      readOnly.insert(Key(row, column >= at ? column + 1 : column));
    }
    readOnly_.swap(readOnly);
  }
  return at;
}

std::string MemoryMatrixGrid::GetItemText(int row, int column) const {
  if (!Inside(row, column)) return {};
  if (row == 0) return columnTexts_[column];
  if (column == 0) return rowTexts_[row];
  return {};
}

int64_t MemoryMatrixGrid::GetItemData(int row, int column) const {
  if (!Inside(row, column)) return 0;
  if (row == 0) return columnData_[column];
  if (column == 0) return rowData_[row];
  return 0;
}

void MemoryMatrixGrid::SetItemData(int row, int column, int64_t data) {
  if (!Inside(row, column)) return;
  // The corner counts as a column header here and in GetItemData; data for a cell outside the
  // headers is dropped.
  if (row == 0) columnData_[column] = data;
  else if (column == 0) rowData_[row] = data;
}

int MemoryMatrixGrid::GetItemImage(int row, int column) const {
  return Inside(row, column) ? marks_[static_cast<size_t>(column)][static_cast<size_t>(row)] : kMarkNone;
}

void MemoryMatrixGrid::SetItemImage(int row, int column, int image) {
  if (Inside(row, column)) marks_[static_cast<size_t>(column)][static_cast<size_t>(row)] = static_cast<int8_t>(image);
}

size_t MemoryMatrixGrid::MarkBytes() const {
  size_t bytes = 0;
  for (const std::vector<int8_t>& column : marks_) bytes += column.capacity();
  return bytes;
}

}  // namespace dorvane
