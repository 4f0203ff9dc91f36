// ListPageEntryState: the entry of an editor list page (assignments, file links, tests, and the
// review rows without fields): which list row the entry fields describe, whether they hold
// typed text not yet added or updated, when the unsaved-entry question (string 668) is asked,
// and what the entry buttons show. A page keeps one, routes its change notices, row changes,
// clicks and button results through it and shows what it answers; no widget here.
//
// Entry modes: add mode (no row; the fields describe a new entry) and edit mode (row n).
// Read-only entries never ask and never count as unsaved. Beside it: the column sort
// directions a page class shares across all its pages, the byte-wise row order, the
// "NotDeleteTextAtChange" rule and the text shown for a refused store. GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dorvane {

// What the three entry buttons (New "1065", Update "1082", Delete "1083") show.
struct EntryButtonState {
  uint32_t newText = 0;     // string 530 "&Clear" or 528 "&New"
  uint32_t updateText = 0;  // string 531 "&Add" or 529 "&Update"
  bool deleteEnabled = false;
  bool operator==(const EntryButtonState&) const = default;
};
// Mode 0: add mode; 1: edit mode.
EntryButtonState EntryButtonsFor(int mode, bool entriesReadOnly);

class ListPageEntryState {
 public:
  // Asks string 668 with Yes and No (No the default); true for Yes.
  using AskDiscard = std::function<bool()>;
  explicit ListPageEntryState(AskDiscard ask);

  // The row the fields describe, plus one; 0 in add mode.
  int SelectedRow() const { return selected_; }
  // The list row in edit mode; -1 in add mode.
  int Row() const { return selected_ - 1; }
  bool IsAddMode() const { return selected_ == 0; }
  int Mode() const { return selected_ == 0 ? 0 : 1; }
  bool IsModified() const { return modified_; }
  bool IsReadOnly() const { return readOnly_; }
  // What the page answers the editor before it drops the requirement.
  bool IsEntrySaved() const { return readOnly_ || !modified_; }
  EntryButtonState Buttons() const { return EntryButtonsFor(Mode(), readOnly_); }

  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  // A change notice of an entry field.
  void MarkModified() { modified_ = true; }
  // A new requirement in the editor: nothing typed yet.
  void ClearModified() { modified_ = false; }

  // True when the fields may be replaced: nothing unsaved, read-only, or Yes to 668.
  bool ConfirmDiscard();

  // The list was read again: add mode; what was typed stays typed.
  void Loaded() { selected_ = 0; }
  // The user selected list row `row`: true when the page must now load that row into the
  // fields (edit mode, nothing unsaved); false keeps the fields and the row number.
  bool SelectRow(int row);
  // A click that left no row selected: add mode with the fields kept, so that Add stores them
  // as a new entry.
  void ClickEmpty() { selected_ = 0; }
  // New or Clear: true when the page must reset the fields (add mode, nothing unsaved).
  bool New();
  // A successful add or update of list row `row`.
  void Stored(int row);
  // A successful delete: add mode; the fields keep their text.
  void Deleted() { selected_ = 0; }
  // The rows were reordered: the selected entry is now at `row` (-1: no longer listed).
  void Moved(int row) { selected_ = row + 1; }

 private:
  AskDiscard ask_;
  int selected_ = 0;
  bool modified_ = false;
  bool readOnly_ = false;
};

// The sort direction of each column of one page class, shared by every page of that class in
// the process: each click sorts the way the flag says and then turns it round. All start
// ascending.
class ListSortFlags {
 public:
  explicit ListSortFlags(size_t columns) : ascending_(columns, true) {}
  // The direction of this click (true ascending), and the flag turned for the next; a column
  // out of range answers ascending and changes nothing.
  bool Take(int column);
  bool IsAscending(int column) const;

 private:
  std::vector<bool> ascending_;
};

// The row order that sorts `keys` code unit by code unit (case-sensitive, no locale), stable,
// turned round for descending: order[i] is the old index of the new row i.
std::vector<size_t> SortedRowOrder(const std::vector<std::string>& keys, bool ascending);

// Whether a load keeps the entry fields: the option "NotDeleteTextAtChange" missing or "true"
// in any case.
bool KeepsEntryAtLoad(const std::string& optionValue, bool present);

// The message for a store the library refused: "MSG:<n>" gives string n, an empty reason
// string 502 with it in "%s\n(%s)", any other reason itself.
std::string StoreFailureText(const std::string& lastError);

}  // namespace dorvane
