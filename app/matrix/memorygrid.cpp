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
  stride_ = 0;
  marks_.clear();
  turned_.clear();
  readOnly_.clear();
}

void MemoryMatrixGrid::Restride(size_t stride) {
  // Columns grow by doubling, so appending 2,000 of them copies the marks a few times only.
  std::vector<int8_t> marks(static_cast<size_t>(GetRowCount()) * stride, static_cast<int8_t>(kMarkNone));
  const size_t kept = std::min(stride_, stride);
  for (size_t r = 0; r < rowTexts_.size() && kept > 0; ++r)
    std::copy_n(marks_.data() + r * stride_, kept, marks.data() + r * stride);
  marks_.swap(marks);
  stride_ = stride;
}

int MemoryMatrixGrid::InsertColumn(const std::string& heading, int at) {
  const int count = GetColumnCount();
  if (at < 0 || at > count) at = count;
  if (at == 0) return -1;
  if (static_cast<size_t>(count) + 1 > stride_) Restride(std::max<size_t>(16, stride_ * 2));
  columnTexts_.insert(columnTexts_.begin() + at, heading);
  columnData_.insert(columnData_.begin() + at, 0);
  if (at < count) {
    for (size_t r = 0; r < rowTexts_.size(); ++r) {
      int8_t* row = marks_.data() + r * stride_;
      for (int c = count; c > at; --c) row[c] = row[c - 1];
      row[at] = static_cast<int8_t>(kMarkNone);
    }
    std::unordered_set<int> turned;
    for (int c : turned_) turned.insert(c >= at ? c + 1 : c);
    turned_.swap(turned);
    std::unordered_set<int64_t> readOnly;
    for (int64_t k : readOnly_) {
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
  if (row == 0) columnData_[column] = data;
  else if (column == 0) rowData_[row] = data;
}

int MemoryMatrixGrid::GetItemImage(int row, int column) const {
  return Inside(row, column) && stride_ ? marks_[Cell(row, column)] : kMarkNone;
}

void MemoryMatrixGrid::SetItemImage(int row, int column, int image) {
  if (Inside(row, column) && stride_) marks_[Cell(row, column)] = static_cast<int8_t>(image);
}

}  // namespace dorvane
