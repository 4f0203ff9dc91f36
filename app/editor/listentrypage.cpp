/*
 * Runs a page made of a list and the entry fields for one of its rows. rows_ holds the item behind
 * each list row at the same index, so adding, removing and sorting must change both together.
 * InitData only marks the page stale; InitDataAtSelect reads the items when the tab is shown,
 * through the hooks a derived page supplies. A selection or New first asks entry_, which can
 * refuse. The derived page stores or deletes the item itself and then calls StoreSucceeded,
 * StoreFailed or RemoveSucceeded. Row and selection changes made by the code run with the list's
 * signals blocked, so they are not taken for clicks.
 */
#include "editor/listentrypage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "controls/xeditbox.h"

#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/pagelist.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace com = valdo::com;

// sortFlags is kept by reference and must outlive the page.
CListEntryPage::CListEntryPage(int templateId, const QString& caption, EditorController& editor,
                               ListSortFlags& sortFlags, QWidget* parent)
    : CRequestSheet(templateId, caption, editor, parent),
      entry_([] { return CRequestSheet::AskDiscardEntry(); }),
      sortFlags_(sortFlags) {}

CListEntryPage::~CListEntryPage() = default;

// Must run before the page is loaded, since the other methods use list_ without a null check.
// Single selection is what lets OnListItemChanged look at the first selected item alone.
void CListEntryPage::SetList(QTreeWidget* list, const char* widthKey, std::initializer_list<int> widths) {
  list_ = list;
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setAllColumnsShowFocus(true);
  KeepColumnWidths(*this, *list_, widthKey, widths);
  list_->header()->setSectionsClickable(true);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CListEntryPage::OnListItemChanged);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &CListEntryPage::OnListColumnClick);
}

void CListEntryPage::SetEntryWidgets(CXEditBox* box, QWidget* firstField) {
  entryBox_ = box;
  firstField_ = firstField;
  UpdateFont();
}

QHBoxLayout* CListEntryPage::MakeEntryButtons(const QString& caption, std::initializer_list<QPushButton*> extra) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(caption, this);
  label->setObjectName("1225");
  row->addWidget(label);
  row->addStretch(1);
  for (QPushButton* b : extra) row->addWidget(b);
  QPushButton* newButton = MakePageButton(this, "1065", "&New");
  QPushButton* update = MakePageButton(this, "1082", "&Update");
  QPushButton* remove = MakePageButton(this, "1083", "&Delete");
  for (QPushButton* b : {newButton, update, remove}) row->addWidget(b);
  connect(newButton, &QPushButton::clicked, this, &CListEntryPage::OnButtonNew);
  connect(update, &QPushButton::clicked, this, [this] { OnButtonUpdate(); });
  connect(remove, &QPushButton::clicked, this, [this] { OnButtonDelete(); });
  return row;
}

void CListEntryPage::DisableEntry(std::initializer_list<QWidget*> fields) {
  for (QWidget* w : fields) w->setEnabled(false);
  // The buttons are found by object name, so this has an effect only after MakeEntryButtons has
  // built them.
  for (const char* id : {"1065", "1082"})
    if (auto* b = findChild<QPushButton*>(id)) b->setEnabled(false);
  list_->setEnabled(false);
  if (entryBox_) entryBox_->SetReadOnly(true);
}

void CListEntryPage::UpdateFont() {
  QFont font;
  // When CreateDetailFont yields no font, the box keeps the one it has.
  if (entryBox_ && CreateDetailFont(Session(), font, 1)) entryBox_->SetFont(&font);
}

void CListEntryPage::SetInitialFocus() {
  CRequestSheet::SetInitialFocus();
  // Comes after the base class's choice, so that the entry field ends up with the focus.
  if (firstField_) firstField_->setFocus();
}

// Any index outside the list, such as -1 for no row, gives a null pointer.
com::ComPtr<com::IDispatch> CListEntryPage::RowItem(int row) const {
  return row >= 0 && row < RowCount() ? rows_[static_cast<size_t>(row)] : com::ComPtr<com::IDispatch>();
}

void CListEntryPage::OnUpdateSheet(int kind, CDorvaneHint*) {
  if (kind == hint::kMembersChanged) OnReloadLookups();
}

bool CListEntryPage::ResetLoaded() {
  loaded_ = false;
  return true;
}

void CListEntryPage::InitData() {
  ResetLoaded();
  entry_.ClearModified();
}

void CListEntryPage::SetEntriesReadOnly(bool readOnly) {
  CRequestSheet::SetEntriesReadOnly(readOnly);
  entry_.SetReadOnly(readOnly);
}

void CListEntryPage::InitDataAtSelect() {
  if (loaded_) return;
  // Set before reading, so a failed read is not tried again at each tab change but only after
  // ResetLoaded.
  loaded_ = true;
  {
    const QSignalBlocker block(list_);
    list_->clear();
  }
  rows_.clear();
  entry_.Loaded();
  SetEntryButtons(0);
  Items items;
  com::ComPtr<tessaly::_Requirement> requirement = IsNewRequirement() ? nullptr : GetRequirement();
  // On failure the list stays empty, and neither the defaults nor AfterLoad are applied.
  if (!ReadItems(requirement.Get(), items)) return;
  {
    const QSignalBlocker block(list_);
    for (com::ComPtr<com::IDispatch>& item : items) {
      // An emptied slot of the library's list answers no object.
      if (!item) continue;
      rows_.push_back(item);
      SetRow(-1, *item);
    }
  }
  // present tells a missing option apart from one stored with an empty text.
  const auto option = Session().OptionMap.find("NotDeleteTextAtChange");
  const bool present = option != Session().OptionMap.end();
  if (!KeepsEntryAtLoad(present ? option->second : std::string(), present)) OnButtonNew();
  AfterLoad();
}

// A negative row appends a new line, which the list owns; row then becomes its real index for
// DecorateRow. Any other row must already exist.
void CListEntryPage::SetRow(int row, com::IDispatch& item) {
  const QStringList texts = RowTexts(item);
  QTreeWidgetItem* cells = row < 0 ? new QTreeWidgetItem(list_) : list_->topLevelItem(row);
  if (row < 0) row = list_->topLevelItemCount() - 1;
  for (int i = 0; i < texts.size(); ++i) cells->setText(i, texts[i]);
  DecorateRow(row, item);
}

// A row that does not exist, such as -1, is ignored. With signals blocked, the entry fields are
// not loaded again.
void CListEntryPage::SelectRow(int row, bool scroll) {
  QTreeWidgetItem* cells = list_->topLevelItem(row);
  if (!cells) return;
  const QSignalBlocker block(list_);
  list_->setCurrentItem(cells);
  cells->setSelected(true);
  if (scroll) list_->scrollToItem(cells);
}

void CListEntryPage::ClearListSelection() {
  const QSignalBlocker block(list_);
  list_->clearSelection();
  list_->setCurrentItem(nullptr);
}

void CListEntryPage::OnListItemChanged() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) {
    OnListClick();
    return;
  }
  const int row = list_->indexOfTopLevelItem(selected.front());
  // Selecting the row already shown must not reload it, as that would overwrite what has been
  // typed.
  if (row == entry_.Row()) return;
  if (!entry_.SelectRow(row)) {
    // The list shows the row the fields describe, so that a second click on the other row
    // asks again.
    if (entry_.IsAddMode()) ClearListSelection();
    else SelectRow(entry_.Row(), false);
    return;
  }
  com::ComPtr<com::IDispatch> item = RowItem(row);
  if (item) Filling([&] { LoadEntry(*item); });
  SetEntryButtons(1);
}

void CListEntryPage::OnListClick() {
  entry_.ClickEmpty();
  SetEntryButtons(0);
}

void CListEntryPage::OnButtonNew() {
  if (!entry_.New()) return;
  // Filling keeps the defaults written here from marking the entry as modified.
  Filling([&] { ResetEntry(); });
  ClearListSelection();
  SetEntryButtons(0);
}

void CListEntryPage::MarkEntryModified() {
  if (!IsFilling()) entry_.MarkModified();
}

// Row and mode are read before entry_.Stored changes them. With three rows in add mode, the item
// is appended as the fourth and row becomes 3; in edit mode the item replaces the one at the
// entry's row.
void CListEntryPage::StoreSucceeded(com::ComPtr<com::IDispatch> item, int32_t tlaid, bool scroll) {
  int row = entry_.Row();
  {
    const QSignalBlocker block(list_);
    if (entry_.IsAddMode()) {
      rows_.push_back(item);
      SetRow(-1, *item);
      row = RowCount() - 1;
    } else {
      rows_[static_cast<size_t>(row)] = item;
      SetRow(row, *item);
    }
  }
  entry_.Stored(row);
  SelectRow(row, scroll);
  Editor().NotifyUpdateSheet(hint::kRefreshElement, tlaid);
  SetEntryButtons(1);
}

// logFormat must hold exactly one %s, because the error text is the only argument passed.
void CListEntryPage::StoreFailed(const std::string& lastError, const char* logFormat) {
  ShowMessageBox(StoreFailureText(lastError));
  TraceLog(logFormat, lastError.c_str());
}

// Needs the entry to be on an existing row, since erase has no range check. The row number is
// taken first because entry_.Deleted ends that state.
void CListEntryPage::RemoveSucceeded(int32_t tlaid) {
  const int row = entry_.Row();
  {
    const QSignalBlocker block(list_);
    // takeTopLevelItem gives up ownership, so the line has to be deleted here.
    delete list_->takeTopLevelItem(row);
  }
  rows_.erase(rows_.begin() + row);
  SetEntryButtons(0);
  ClearListSelection();
  entry_.Deleted();
  Editor().NotifyUpdateSheet(hint::kElementDeleted, tlaid);
}

// order[i] is the old index of the row that moves to position i. If order is 2, 0, 1, the old row
// 2 comes first, and an entry showing old row 1 moves to row 2.
void CListEntryPage::OnListColumnClick(int column) {
  std::vector<std::string> keys;
  keys.reserve(rows_.size());
  for (com::ComPtr<com::IDispatch>& item : rows_) keys.push_back(SortKey(*item, column));
  const std::vector<size_t> order = SortedRowOrder(keys, sortFlags_.Take(column));
  const int shown = entry_.Row();
  Items sorted;
  QList<QTreeWidgetItem*> cells;
  {
    const QSignalBlocker block(list_);
    // The lines are moved, not rebuilt, so their texts and decoration survive. Taking them out
    // drops the selection, which SelectRow restores below.
    QList<QTreeWidgetItem*> taken = list_->invisibleRootItem()->takeChildren();
    for (size_t i : order) {
      sorted.push_back(rows_[i]);
      cells.push_back(taken[static_cast<qsizetype>(i)]);
    }
    list_->addTopLevelItems(cells);
  }
  rows_ = std::move(sorted);
  // The entry follows its item, so that Update writes the row it was loaded from.
  if (shown >= 0) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == static_cast<size_t>(shown)) entry_.Moved(static_cast<int>(i));
    SelectRow(entry_.Row(), false);
  }
}

void CListEntryPage::keyPressEvent(QKeyEvent* event) {
  if (!SwallowDialogKeys(*event)) CRequestSheet::keyPressEvent(event);
}

}  // namespace dorvane

#include "moc_listentrypage.cpp"
