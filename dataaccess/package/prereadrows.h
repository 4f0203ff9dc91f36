// The rows of a pre-read result set, kept compact: the tool's answer is parsed in place, each
// column's text is decoded where it stands and ended by a NUL, and a row is the offsets of its
// columns in that one text. The open's largest sets hold a million rows; a node tree of them
// took ten times the memory of their text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class PreReadRowSet;

// One row: its column texts by position, valid while the row set lives.
class PreReadRow {
 public:
  PreReadRow(const PreReadRowSet* set, size_t index) : set_(set), index_(index) {}
  int Count() const;
  // The text of a column; nullptr when the row has no such column.
  const char* Text(int column) const;

 private:
  const PreReadRowSet* set_;
  size_t index_;
};

class PreReadRowSet {
 public:
  PreReadRowSet() = default;
  // Parses an answer of the tool's query call; raises error 1 "XML parse Error (<sql>)" when
  // it is not one.
  PreReadRowSet(std::string answer, std::string_view sql);

  // The answer had a Data element (at least one row).
  explicit operator bool() const { return hasData_; }
  size_t size() const { return rowStart_.empty() ? 0 : rowStart_.size() - 1; }
  PreReadRow operator[](size_t index) const { return PreReadRow(this, index); }
  // Gives the memory of the rows before this one back to the system: a caller that reads the
  // rows in order and never again keeps only what is still to be read. Reading a row given
  // back is undefined.
  void ReleaseBefore(size_t row);

 private:
  friend class PreReadRow;
  static constexpr uint32_t kEmpty = UINT32_MAX;
  std::string text_;
  std::vector<uint32_t> cells_;     // every row's column offsets in text_, row after row
  std::vector<uint32_t> rowStart_;  // the first cell of each row, and the end
  bool hasData_ = false;
  // Where the pages not given back yet begin (0: none given back).
  uintptr_t textKept_ = 0;
  uintptr_t cellsKept_ = 0;
};

inline int PreReadRow::Count() const {
  return static_cast<int>(set_->rowStart_[index_ + 1] - set_->rowStart_[index_]);
}

inline const char* PreReadRow::Text(int column) const {
  if (column < 0 || column >= Count()) return nullptr;
  uint32_t at = set_->cells_[set_->rowStart_[index_] + static_cast<uint32_t>(column)];
  return at == PreReadRowSet::kEmpty ? "" : set_->text_.data() + at;
}

}  // namespace tessaly
