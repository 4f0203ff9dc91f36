// CListEntryPage: the widget side of an editor list page whose entries are the requirement's
// attached items (assignments, file links, tests): a list ("1002") of one item per row, entry
// fields above it and the New/Clear, Update/Add and Delete buttons. The entry's rules live in
// ListPageEntryState; this class routes the list's selection, clicks and header to it, reads
// the list when the tab is shown, keeps the column widths and the sort, and finishes a store
// or a removal the same way on every page (row written and selected, the host told with kind
// 4 or 2, the library's refusal shown and logged).
//
// A page supplies its fields: how its list is read, a row's texts and sort keys, how an item
// fills the fields and what the fields hold for a new entry. The items are written at once,
// never by the editor's save. Enter and Esc stop at the page, so that they never close the
// window around the editor. GUI thread only.
#pragma once

#include <QStringList>
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/listpageentrystate.h"
#include "editor/requestsheet.h"
#include "platform/com/dispatch.h"

class QHBoxLayout;
class QPushButton;
class QTreeWidget;

namespace dorvane {

class CXEditBox;

class CListEntryPage : public CRequestSheet {
  Q_OBJECT

 public:
  using Items = std::vector<valdo::com::ComPtr<valdo::com::IDispatch>>;

  CListEntryPage(int templateId, const QString& caption, EditorController& editor, ListSortFlags& sortFlags,
                 QWidget* parent = nullptr);
  ~CListEntryPage() override;

  bool ResetLoaded() override;
  void InitData() override;
  void InitDataAtSelect() override;
  bool IsEntrySaved() override { return entry_.IsEntrySaved(); }
  void SetEntriesReadOnly(bool readOnly) override;
  // The detail font for the entry's text box.
  void UpdateFont() override;
  void SetInitialFocus() override;
  // Members changed in the member tree (kind 10): the page's choices again (OnReloadLookups).
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;

  // New or Clear: after a Yes (or with nothing unsaved) the fields get their defaults.
  void OnButtonNew();
  virtual void OnButtonUpdate() = 0;
  virtual void OnButtonDelete() = 0;
  // Sorts by the column in its next direction.
  void OnListColumnClick(int column);

  QTreeWidget* List() const { return list_; }
  const ListPageEntryState& Entry() const { return entry_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  valdo::com::ComPtr<valdo::com::IDispatch> RowItem(int row) const;

 protected:
  // The page's list, built by its constructor; the widths are kept under widthKey.
  void SetList(QTreeWidget* list, const char* widthKey, std::initializer_list<int> widths);
  // The entry's text box (given the detail font) and the field that takes the focus.
  void SetEntryWidgets(CXEditBox* box, QWidget* firstField);
  // The row of the list caption ("1225") and the buttons: `extra` first, then New ("1065"),
  // Update ("1082") and Delete ("1083"), wired to their handlers.
  QHBoxLayout* MakeEntryButtons(const QString& caption, std::initializer_list<QPushButton*> extra = {});
  // A page whose list could not be read: the fields, New, Update and the list disabled and
  // the text box read-only.
  void DisableEntry(std::initializer_list<QWidget*> fields);

  // --- What each page supplies.
  // The stored requirement's items, in the list's order (requirement null: a requirement not
  // yet stored, whose page holds no list and answers true); false when the library gave no
  // list (the page has then done its own failure step and the load ends).
  virtual bool ReadItems(tessaly::_Requirement* requirement, Items& items) = 0;
  // The last step of a load that read a list (or of a requirement not yet stored).
  virtual void AfterLoad() {}
  virtual QStringList RowTexts(valdo::com::IDispatch& item) = 0;
  // After a row's texts are written (a colour of its own).
  virtual void DecorateRow(int /*row*/, valdo::com::IDispatch& /*item*/) {}
  virtual std::string SortKey(valdo::com::IDispatch& item, int column) = 0;
  virtual void LoadEntry(valdo::com::IDispatch& item) = 0;
  virtual void ResetEntry() = 0;

  // --- For the pages.
  template <class T>
  valdo::com::ComPtr<T> ItemAt(int row) const {
    valdo::com::ComPtr<valdo::com::IDispatch> item = RowItem(row);
    return item ? item.As<T>() : valdo::com::ComPtr<T>();
  }
  // A change notice of an entry field; the page's own filling never counts.
  bool IsFilling() const { return filling_ > 0; }
  void MarkEntryModified();
  // After the item's Update succeeded: the row written (appended in add mode), selected and
  // focused, the host told (kind 4 with tlaid) and edit mode.
  void StoreSucceeded(valdo::com::ComPtr<valdo::com::IDispatch> item, int32_t tlaid, bool scroll);
  // After the item's Update failed: the library's reason shown and logged with logFormat
  // ("...ERROR [%s]"); fields, list and mode stay.
  void StoreFailed(const std::string& lastError, const char* logFormat);
  // After the selected row's item was deleted: the row goes, add mode, the host told (kind 2).
  void RemoveSucceeded(int32_t tlaid);
  void ClearListSelection();
  // Runs fill with change notices ignored.
  template <class F>
  void Filling(F&& fill) {
    ++filling_;
    fill();
    --filling_;
  }

  void keyPressEvent(QKeyEvent* event) override;

  ListPageEntryState entry_;
  bool loaded_ = false;

 private:
  void SetRow(int row, valdo::com::IDispatch& item);
  void SelectRow(int row, bool scroll);
  void OnListItemChanged();
  void OnListClick();

  ListSortFlags& sortFlags_;
  QTreeWidget* list_ = nullptr;
  CXEditBox* entryBox_ = nullptr;
  QWidget* firstField_ = nullptr;
  Items rows_;
  int filling_ = 0;
};

}  // namespace dorvane
