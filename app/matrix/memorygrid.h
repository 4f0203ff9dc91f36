// A matrix grid without a screen: header texts and item data per header cell, marks one byte a
// cell in an array per column, read-only cells as a set. Models build into it for exports and tests alike.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "matrix/griddata.h"

namespace dorvane {

class MemoryMatrixGrid : public MatrixGrid {
 public:
  // Rows with their header texts and handles; one column, the header column.
  void SetRows(const std::vector<std::pair<std::string, int64_t>>& rows);

  int GetRowCount() const override { return static_cast<int>(rowTexts_.size()); }
  int GetColumnCount() const override { return static_cast<int>(columnTexts_.size()); }
  int InsertColumn(const std::string& heading, int at) override;
  void SetTurnedHeader(int column) override { turned_.insert(column); }
  std::string GetItemText(int row, int column) const override;
  int64_t GetItemData(int row, int column) const override;
  void SetItemData(int row, int column, int64_t data) override;
  int GetItemImage(int row, int column) const override;
  void SetItemImage(int row, int column, int image) override;
  bool IsReadOnly(int row, int column) const override { return readOnly_.count(Key(row, column)) != 0; }
  void SetReadOnlyGrey(int row, int column) override { readOnly_.insert(Key(row, column)); }
  void RedrawCell(int row, int column) override { redrawn_.push_back({row, column}); }

  bool IsTurned(int column) const { return turned_.count(column) != 0; }
  const std::vector<std::pair<int, int>>& Redrawn() const { return redrawn_; }
  size_t MarkBytes() const;

 private:
  bool Inside(int row, int column) const {
    return row >= 0 && column >= 0 && row < GetRowCount() && column < GetColumnCount();
  }
  int64_t Key(int row, int column) const { return (int64_t{row} << 32) | static_cast<uint32_t>(column); }

  std::vector<std::string> rowTexts_{""};
  std::vector<int64_t> rowData_{0};
  std::vector<std::string> columnTexts_{""};
  std::vector<int64_t> columnData_{0};
  std::vector<std::vector<int8_t>> marks_{std::vector<int8_t>(1, -1)};  // by column, then row
  std::unordered_set<int> turned_;
  std::unordered_set<int64_t> readOnly_;
  std::vector<std::pair<int, int>> redrawn_;
};

}  // namespace dorvane
