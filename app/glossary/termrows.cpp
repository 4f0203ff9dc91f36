/*
 * Holds the terms a glossary form lists and tracks which one is being edited. Fill reads the
 * shared list through the filter, Sort reorders the rows in memory, and Append and Remove follow
 * single changes. Fill, Sort and Remove carry the current position along, so a caller that mirrors
 * the rows must keep the same order for its indexes to fit.
 */
#include "glossary/termrows.h"

#include <QString>
#include <algorithm>

namespace dorvane {

namespace {

std::string ColumnText(tessaly::_Term& term, int column) {
  return column == TermRows::kColumnType ? term.get_TermType() : term.get_Term();
}

}  // namespace

bool TermFilter::Passes(tessaly::_Term& term) const {
  if (!type.empty() && term.get_TermType() != type) return false;
  return description.empty() || term.get_Meaning().find(description) != std::string::npos;
}

void TermRows::Fill(tessaly::_TermList& list, const TermFilter& filter) {
  // The ID is read before Initialize and clear, after which the pointer may be stale. The separate
  // flag keeps a TermID of 0 apart from having no current term.
  tessaly::_Term* shown = CurrentTerm();
  const int32_t currentId = shown ? shown->get_TermID() : 0;
  const bool hadCurrent = shown != nullptr;
  list.Initialize();
  rows_.clear();
  current_ = 0;
  // The count is asked on every step: the list is the library's, not ours.
  for (int32_t i = 0; i < list.Count(); ++i) {
    TermPtr term = list.GetAt(i);
    if (!term || !filter.Passes(*term)) continue;
    rows_.push_back(term);
    if (hadCurrent && current_ == 0 && term->get_TermID() == currentId) current_ = Count();
  }
}

tessaly::_Term* TermRows::CurrentTerm() const {
  return current_ > 0 && current_ <= Count() ? rows_[static_cast<size_t>(current_ - 1)].Get() : nullptr;
}

void TermRows::SetCurrent(int current) { current_ = current > 0 && current <= Count() ? current : 0; }

int TermRows::FindOther(const std::string& name) const {
  const QString wanted = QString::fromStdString(name);
  for (int i = 0; i < Count(); ++i) {
    // Skipping the current row lets a term be saved under its own name, or with only its case
    // changed.
    if (i + 1 == current_) continue;
    if (QString::fromStdString(rows_[static_cast<size_t>(i)]->get_Term()).compare(wanted, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

int TermRows::Append(TermPtr term) {
  rows_.push_back(std::move(term));
  return Count() - 1;
}

void TermRows::Remove(int row) {
  if (row < 0 || row >= Count()) return;
  rows_.erase(rows_.begin() + row);
  // With current_ at 3, removing row 0 gives 2, removing row 2 gives 0 and removing row 4 leaves
  // 3.
  if (current_ == row + 1)
    current_ = 0;
  else if (current_ > row + 1)
    --current_;
}

bool TermRows::Sort(int column) {
  if (column != kColumnType && column != kColumnTerm) return true;
  const bool ascending = ascending_[static_cast<size_t>(column)];
  tessaly::_Term* shown = CurrentTerm();
  // UTF-16 code units, as the texts compare in the list.
  std::vector<std::pair<QString, TermPtr>> keyed;
  for (const TermPtr& t : rows_) keyed.emplace_back(QString::fromStdString(ColumnText(*t, column)), t);
  // Stable, with the operands swapped for descending, so ties keep their earlier order both ways:
  // sorting by term and then by type leaves the terms ordered within each type.
  std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
    return ascending ? a.first < b.first : b.first < a.first;
  });
  // The references in keyed keep the terms alive while rows_ is empty, so shown stays valid.
  rows_.clear();
  current_ = 0;
  for (auto& [key, term] : keyed) {
    rows_.push_back(term);
    if (shown && term.Get() == shown) current_ = Count();
  }
  ascending_[static_cast<size_t>(column)] = !ascending;
  return ascending;
}

bool TermRows::NextSortAscending(int column) const {
  return column >= 0 && column < static_cast<int>(ascending_.size()) ? ascending_[static_cast<size_t>(column)] : true;
}

}  // namespace dorvane
