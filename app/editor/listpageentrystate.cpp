/*
 * Guards the unsaved text of a list page's entry and holds the small list rules beside it.
 * SelectRow and New pass through ConfirmDiscard and change the row number and modified flag only
 * after it agrees; Stored sets both without a question. The free functions keep no state:
 * ListSortFlags::Take yields a direction of the kind SortedRowOrder accepts.
 */
#include "editor/listpageentrystate.h"

#include <algorithm>
#include <numeric>
#include <strings.h>
#include <utility>

#include "resources/stringtable.h"

namespace dorvane {

namespace {

constexpr uint32_t kEntryNewText = 528;
constexpr uint32_t kEntryUpdateText = 529;
constexpr uint32_t kEntryClearText = 530;
constexpr uint32_t kEntryAddText = 531;
constexpr uint32_t kStoreUnexpected = 502;

}  // namespace

EntryButtonState EntryButtonsFor(int mode, bool entriesReadOnly) {
  if (mode == 0) return {kEntryClearText, kEntryAddText, false};
  return {kEntryNewText, kEntryUpdateText, !entriesReadOnly};
}

ListPageEntryState::ListPageEntryState(AskDiscard ask) : ask_(std::move(ask)) {}

bool ListPageEntryState::ConfirmDiscard() {
  if (readOnly_ || !modified_) return true;
  // Without a callback, unsaved text cannot be given up and the caller is refused.
  return ask_ && ask_();
}

bool ListPageEntryState::SelectRow(int row) {
  if (!ConfirmDiscard()) return false;
  // Rows count from 0 but are kept plus one: row 2 becomes 3, which leaves 0 free for add mode.
  selected_ = row + 1;
  modified_ = false;
  return true;
}

bool ListPageEntryState::New() {
  if (!ConfirmDiscard()) return false;
  modified_ = false;
  selected_ = 0;
  return true;
}

void ListPageEntryState::Stored(int row) {
  modified_ = false;
  selected_ = row + 1;
}

bool ListSortFlags::Take(int column) {
  if (column < 0 || static_cast<size_t>(column) >= ascending_.size()) return true;
  const bool ascending = ascending_[static_cast<size_t>(column)];
  ascending_[static_cast<size_t>(column)] = !ascending;
  return ascending;
}

bool ListSortFlags::IsAscending(int column) const {
  return column < 0 || static_cast<size_t>(column) >= ascending_.size() || ascending_[static_cast<size_t>(column)];
}

// Descending swaps the operands and does not reverse the result, so equal keys keep their old
// order both ways: b, a, b gives 1, 0, 2 ascending and 0, 2, 1 descending.
std::vector<size_t> SortedRowOrder(const std::vector<std::string>& keys, bool ascending) {
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // std::string compares its bytes unsigned, so UTF-8 keeps the code points' order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
  return order;
}

bool KeepsEntryAtLoad(const std::string& optionValue, bool present) {
  return !present || strcasecmp(optionValue.c_str(), "true") == 0;
}

std::string StoreFailureText(const std::string& lastError) {
  if (lastError.rfind("MSG:", 0) == 0) return ResolveMessageKey(lastError);
  if (lastError.empty()) return FormatText("%s\n(%s)", ResourceString(kStoreUnexpected).c_str(), lastError.c_str());
  return lastError;
}

}  // namespace dorvane
