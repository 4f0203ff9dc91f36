// TermRows: what the glossary window's list shows, apart from the list widget: the terms of the
// project's glossary list that pass the filter, in the order shown, the current row, the
// duplicate-name check over the shown rows and the direction of each column's next sort.
//
// The current row (0: none, else the row + 1) stays on its term: a sort moves it with the
// term, a refill finds the term again by its TermID and answers 0 when the term is no longer
// listed. The filter compares with letter case: the type exactly, the description as a
// substring; an empty filter text filters nothing. The term objects belong to the glossary
// list; rows only refer to them. The library's thread (the GUI thread) only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "tessaly/projectlists.h"

namespace dorvane {

struct TermFilter {
  std::string type;         // empty: every type
  std::string description;  // empty: every description
  bool Passes(tessaly::_Term& term) const;
};

class TermRows {
 public:
  using TermPtr = valdo::com::ComPtr<tessaly::_Term>;
  static constexpr int kColumnType = 0;
  static constexpr int kColumnTerm = 1;

  // Reads the glossary again (Initialize) and keeps, in glossary order, the terms that pass.
  void Fill(tessaly::_TermList& list, const TermFilter& filter);

  int Count() const { return static_cast<int>(rows_.size()); }
  tessaly::_Term& At(int row) const { return *rows_.at(static_cast<size_t>(row)); }
  int Current() const { return current_; }
  // The current row's term; null for none.
  tessaly::_Term* CurrentTerm() const;
  // current: 0 for none, else row + 1; out of range gives 0.
  void SetCurrent(int current);

  // The first row other than the current one whose term equals name without regard to case;
  // -1 for none.
  int FindOther(const std::string& name) const;
  // The new row's index.
  int Append(TermPtr term);
  void Remove(int row);

  // Sorts by the column (kColumnType, kColumnTerm; other columns change nothing) in its
  // direction, then flips that direction. Answers whether the sort was ascending.
  bool Sort(int column);
  bool NextSortAscending(int column) const;

 private:
  std::vector<TermPtr> rows_;
  int current_ = 0;
  std::array<bool, 10> ascending_{true, true, true, true, true, true, true, true, true, true};
};

}  // namespace dorvane
