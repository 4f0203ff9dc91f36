/*
 * Edits which columns a list shows, in which order and with which marks, either per kind of list
 * (local options) or per named set (project options). OnSelectionChange loads the chosen kind or
 * set into the two lists, the buttons move items between and within them, and Store writes the
 * result to the session's option map. The members kindIndex_ and shownName_ tell what the lists
 * show now, which can differ from what the boxes have just been set to. Unsaved column edits are
 * flagged in changed_, deleted sets wait in deletedKeys_ until Store runs, and filling_ keeps the
 * page's own item changes from counting as edits.
 */
#include "options/optionlistitem.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/entername.h"
#include "controls/xchecklistbox.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optiontexts.h"
#include "shell/messagebox.h"

namespace dorvane {

namespace win = valdo::win;

namespace {
constexpr int kHintColumnsChanged = 2;
constexpr uint32_t kMsgApplyChange = 308, kMsgDuplicateSet = 285, kLocalSettingName = 455;
constexpr uint32_t kNewSetTitle = 460, kNewSetPrompt = 461;
// Both lists keep the attribute id on each item; Store saves these ids, not the captions.
constexpr int kIdRole = Qt::UserRole;
// Tells OnItemChanged whether the user may change the item's check mark.
constexpr int kMarkableRole = Qt::UserRole + 1;

int32_t IdOf(const QListWidgetItem* item) { return item->data(kIdRole).toInt(); }

// The selected items of a list in list order (Qt gives them in the order they were selected).
std::vector<QListWidgetItem*> SelectedInOrder(QListWidget* list) {
  std::vector<QListWidgetItem*> items;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) items.push_back(list->item(i));
  return items;
}
}  // namespace

COptionListitem::COptionListitem(const OptionContext& context, QWidget* parent)
    : OptionPage(tr("List Fields"), parent), context_(context) {
  setObjectName("ListFields");
}

COptionListitem::~COptionListitem() = default;

void COptionListitem::MakeWidgets() {
  auto* grid = new QGridLayout(this);
  kind_ = new QComboBox(this);
  kind_->setObjectName("1010");
  name_ = new QComboBox(this);
  name_->setObjectName("1023");
  name_->setEditable(true);
  // Enter in the edit field must not add an item by itself: names go in through InsertName, which
  // keeps the list sorted.
  name_->setInsertPolicy(QComboBox::NoInsert);
  new_ = new QPushButton(tr("New"), this);
  new_->setObjectName("1200");
  deleteSet_ = new QPushButton(tr("Del."), this);
  deleteSet_->setObjectName("1291");
  available_ = new QListWidget(this);
  available_->setObjectName("1002");
  available_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  selected_ = new CXCheckListBox(this);
  selected_->setObjectName("1182");
  selected_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto arrow = [this](const char* text, const char* id, QStyle::StandardPixmap icon) {
    auto* button = new QPushButton(style()->standardIcon(icon), tr(text), this);
    button->setObjectName(id);
    return button;
  };
  up_ = arrow("Up", "1183", QStyle::SP_ArrowUp);
  down_ = arrow("Down", "1184", QStyle::SP_ArrowDown);
  add_ = arrow("Add", "1046", QStyle::SP_ArrowRight);
  remove_ = arrow("Del", "1051", QStyle::SP_ArrowLeft);

  grid->addWidget(new QLabel(tr("Kind:"), this), 0, 0);
  grid->addWidget(kind_, 0, 1, 1, 3);
  grid->addWidget(new QLabel(tr("Name:"), this), 1, 0);
  grid->addWidget(name_, 1, 1);
  grid->addWidget(new_, 1, 2);
  grid->addWidget(deleteSet_, 1, 3);
  grid->addWidget(new QLabel(tr("Available:"), this), 2, 0, 1, 2);
  grid->addWidget(new QLabel(tr("Selected:"), this), 2, 2, 1, 2);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  middle->addWidget(add_);
  middle->addWidget(remove_);
  middle->addStretch();
  middle->addWidget(up_);
  middle->addWidget(down_);
  middle->addStretch();
  grid->addWidget(available_, 3, 0, 1, 2);
  grid->addLayout(middle, 3, 2);
  grid->addWidget(selected_, 3, 3);
  grid->setRowStretch(3, 1);
  // The two lists end 7 pixels above the page's bottom edge whatever its size.
  grid->setContentsMargins(grid->contentsMargins().left(), grid->contentsMargins().top(),
                           grid->contentsMargins().right(), 7);

  // Both boxes share one handler, which compares them with what is shown and returns when nothing
  // differs.
  connect(kind_, &QComboBox::currentIndexChanged, this, [this] { OnSelectionChange(); });
  connect(name_, &QComboBox::currentIndexChanged, this, [this] { OnSelectionChange(); });
  // The signal textEdited comes from typing only, not from text set by the program.
  connect(name_->lineEdit(), &QLineEdit::textEdited, this, [this] { SetModified(); });
  connect(new_, &QPushButton::clicked, this, &COptionListitem::OnNew);
  connect(deleteSet_, &QPushButton::clicked, this, &COptionListitem::OnDeleteSet);
  connect(add_, &QPushButton::clicked, this, &COptionListitem::OnAdd);
  connect(remove_, &QPushButton::clicked, this, &COptionListitem::OnRemove);
  connect(up_, &QPushButton::clicked, this, [this] { OnMove(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { OnMove(1); });
  // A double click acts on the whole selection, just as the button does, and the handler itself
  // turns it down on a read-only page.
  connect(available_, &QListWidget::itemDoubleClicked, this, &COptionListitem::OnAdd);
  connect(selected_, &QListWidget::itemDoubleClicked, this, &COptionListitem::OnRemove);
  connect(available_, &QListWidget::itemSelectionChanged, this,
          [this] { add_->setEnabled(!IsReadOnly() && !available_->selectedItems().empty()); });
  connect(selected_, &QListWidget::itemSelectionChanged, this, &COptionListitem::UpdateSelectedButtons);
  connect(selected_, &QListWidget::itemChanged, this, &COptionListitem::OnItemChanged);
}

void COptionListitem::OnInitPage() {
  // Static, so that a reference to the empty map stays valid after this call.
  static const ColumnOptionMap kNoOptions;
  const ColumnOptionMap& options = context_.session ? context_.session->OptionMap : kNoOptions;
  rules_ = std::make_unique<ListFieldRules>(
      options, context_.data ? context_.data->m_pRequirementAttributeFactory.get() : nullptr);

  // Filling the boxes changes their current index; unblocked, that would run OnSelectionChange on
  // half-filled boxes.
  QSignalBlocker blockKind(kind_), blockName(name_);
  // Local mode offers every kind under one fixed name; project mode offers only the requirement
  // kind, with its named sets.
  if (mode_ == COptionDialog::kLocalOptions) {
    for (int kind = 0; kind < ListFieldRules::kKindCount; ++kind)
      kind_->addItem(Q(OptionText(ListFieldRules::KindCaptionId(kind))));
    name_->addItem(Q(OptionText(kLocalSettingName)));
    name_->setEnabled(false);
  } else {
    kind_->addItem(Q(OptionText(ListFieldRules::KindCaptionId(ListFieldRules::kRequirementKind))));
    kind_->setEnabled(false);
    for (const std::string& name : ListFieldRules::NamedSets(options)) InsertName(name);
  }
  kind_->setCurrentIndex(0);
  name_->setCurrentIndex(name_->count() > 0 ? 0 : -1);
  // These values match no real choice, so the call of OnSelectionChange below loads the lists even
  // when the chosen name is empty.
  kindIndex_ = -1;
  shownNameKnown_ = false;
  changed_ = false;
  blockKind.unblock();
  blockName.unblock();
  OnSelectionChange();
}

void COptionListitem::ApplyReadOnly() {
  // "Name:" stays usable so that each set can still be looked at.
  for (QWidget* w : std::initializer_list<QWidget*>{available_, selected_, kind_, new_, deleteSet_, add_, remove_})
    w->setEnabled(false);
}

// Gives the name of the chosen set, or an empty string in local mode, with no choice, or when the
// text was edited away from the item. With "Basic" chosen and "Basic2" typed, the index still
// points at "Basic" but the texts differ, so the result is empty and OnApply treats the text as a
// new name.
std::string COptionListitem::ChosenName() const {
  if (mode_ != COptionDialog::kProjectOptions) return {};
  int index = name_->currentIndex();
  if (index < 0 || name_->currentText() != name_->itemText(index)) return {};
  return S(name_->itemText(index));
}

// Reads the columns for kindIndex_ and shownName_, so both must be set before the call. It also
// enables or disables the two lists: in project mode they stay disabled while no named set is
// shown, since edits would have no set to belong to.
std::unique_ptr<CAttributeList> COptionListitem::GetCurrentItems() {
  const int kind = std::max(kindIndex_, 0);
  const bool named = mode_ == COptionDialog::kProjectOptions && kind == ListFieldRules::kRequirementKind;
  const std::string name = named ? shownName_ : std::string();
  const bool editable = !IsReadOnly() && (!named || !name.empty());
  selected_->setEnabled(editable);
  available_->setEnabled(editable);
  return rules_->Factory(kind).GetVisibleItems(ListName(name));
}

// An item that cannot be marked shows the partial state, whatever `marked` says. Setting the state
// raises itemChanged, so callers hold filling_ true around this call.
void COptionListitem::SetMarkable(QListWidgetItem* item, bool markable, bool marked) {
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setData(kMarkableRole, markable);
  item->setCheckState(!markable ? Qt::PartiallyChecked : marked ? Qt::Checked : Qt::Unchecked);
}

// Returns false only for Cancel, when the caller must stop and leave the lists as they are. After
// Yes or No the edits are settled and other columns may be loaded.
bool COptionListitem::AskToKeepEdits() {
  int answer = ShowMessageBox(OptionText(kMsgApplyChange), win::MB_YESNOCANCEL | win::MB_ICONQUESTION);
  if (answer == win::IDCANCEL) return false;
  // The edits belong to the kind and set they were made on, not to the one just chosen.
  if (answer == win::IDYES) Store(kindIndex_, shownName_, false);
  // Needed for the answer No, where Store has not run and the dropped edits would still count as
  // changes.
  SetModified(false);
  changed_ = false;
  return true;
}

void COptionListitem::OnSelectionChange() {
  const int kind = kind_->currentIndex();
  const std::string name = kind == ListFieldRules::kRequirementKind ? ChosenName() : std::string();
  // An empty shownName_ can also mean that a list without a name is shown; shownNameKnown_ tells
  // this apart from nothing loaded yet.
  const bool nameDiffers = kind == ListFieldRules::kRequirementKind && (!shownNameKnown_ || name != shownName_);
  // Loading the same choice again would throw away the user's edits.
  if (kind == kindIndex_ && !nameDiffers) return;
  if (changed_ && !AskToKeepEdits()) {
    // After Cancel the boxes go back to what the lists still show. The signals are blocked because
    // this would otherwise enter the handler again.
    QSignalBlocker blockKind(kind_), blockName(name_);
    kind_->setCurrentIndex(kindIndex_);
    // An empty name means the single fixed entry in local mode, and no choice in project mode.
    name_->setCurrentIndex(shownName_.empty() ? (mode_ == COptionDialog::kLocalOptions ? 0 : -1)
                                              : name_->findText(Q(shownName_), Qt::MatchFixedString | Qt::MatchCaseSensitive));
    return;
  }
  // Must come before GetCurrentItems, which reads these members.
  kindIndex_ = kind;
  shownName_ = name;
  shownNameKnown_ = true;

  // The freshly filled lists have no selection, so none of these buttons has anything to act on.
  for (QPushButton* b : {up_, down_, remove_, add_}) b->setEnabled(false);
  if (mode_ == COptionDialog::kLocalOptions) {
    for (QWidget* w : std::initializer_list<QWidget*>{name_, deleteSet_, new_}) w->setEnabled(false);
  } else if (!IsReadOnly()) {
    name_->setEnabled(!name.empty());
    deleteSet_->setEnabled(!name.empty());
    // New stays usable without any set, as the way to make the first one.
    new_->setEnabled(true);
  }

  std::unique_ptr<CAttributeList> shown = GetCurrentItems();
  // Kept for OnAdd, which must decide whether an added column can be marked.
  useMarks_ = shown->GetUseColumnMarks();
  // Creating items and setting their marks raises itemChanged, which would flag a mere load as an
  // edit.
  filling_ = true;
  selected_->clear();
  available_->clear();
  for (CAttributeItem* attribute : shown->Items()) {
    auto* item = new QListWidgetItem(Q(attribute->GetCaption()), selected_);
    item->setData(kIdRole, attribute->GetId());
    SetMarkable(item, ListFieldRules::CanMark(useMarks_, *attribute), shown->IsColumnMarked(attribute->GetId()));
  }
  std::unique_ptr<CAttributeList> hidden = rules_->Factory(kindIndex_).GetHiddenItems(*shown, false);
  for (CAttributeItem* attribute : hidden->Items()) {
    auto* item = new QListWidgetItem(Q(attribute->GetCaption()), available_);
    item->setData(kIdRole, attribute->GetId());
  }
  filling_ = false;
}

// Removing works on any number of items, moving on exactly one. With three items, row 0 can only
// go down and row 2 only up; with two selected, row is -1 and both arrows are off.
void COptionListitem::UpdateSelectedButtons() {
  if (IsReadOnly()) return;
  const std::vector<QListWidgetItem*> chosen = SelectedInOrder(selected_);
  remove_->setEnabled(!chosen.empty());
  const int row = chosen.size() == 1 ? selected_->row(chosen.front()) : -1;
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row < selected_->count() - 1);
}

// The flag changed_ stands for column edits and makes Store write them. SetModified alone, as
// after a deleted set, does not.
void COptionListitem::MarkChanged() {
  changed_ = true;
  SetModified();
}

// Appends the chosen columns to the end of the selected list in list order and marks those that
// can be marked. An id without an attribute is added as not markable.
void COptionListitem::OnAdd() {
  if (IsReadOnly()) return;
  const std::vector<QListWidgetItem*> chosen = SelectedInOrder(available_);
  if (chosen.empty()) return;
  const CAttributeList& all = rules_->Factory(kindIndex_).AllItems();
  filling_ = true;
  for (QListWidgetItem* from : chosen) {
    auto* item = new QListWidgetItem(from->text(), selected_);
    item->setData(kIdRole, IdOf(from));
    const CAttributeItem* attribute = all.GetAttrByID(IdOf(from));
    SetMarkable(item, attribute && ListFieldRules::CanMark(useMarks_, *attribute), true);
    // Deleting the item also takes it out of its list. The loop runs over a copy of the selection,
    // so the shrinking list does not disturb it.
    delete from;
  }
  filling_ = false;
  add_->setEnabled(false);
  MarkChanged();
}

// Appends the chosen columns to the end of the available list. Their marks are not kept: an
// unmarked column removed and added again comes back marked, if it can be marked.
void COptionListitem::OnRemove() {
  if (IsReadOnly()) return;
  const std::vector<QListWidgetItem*> chosen = SelectedInOrder(selected_);
  if (chosen.empty()) return;
  filling_ = true;
  for (QListWidgetItem* from : chosen) {
    auto* item = new QListWidgetItem(from->text(), available_);
    item->setData(kIdRole, IdOf(from));
    delete from;
  }
  filling_ = false;
  for (QPushButton* b : {remove_, up_, down_}) b->setEnabled(false);
  MarkChanged();
}

void COptionListitem::OnMove(int step) {
  const std::vector<QListWidgetItem*> chosen = SelectedInOrder(selected_);
  if (chosen.size() != 1) return;
  const int row = selected_->row(chosen.front());
  const int target = row + step;
  if (target < 0 || target >= selected_->count()) return;
  filling_ = true;
  // The item leaves the list before it is inserted, and `target` is right for both directions: in
  // A, B, C, moving B down leaves A, C and inserts at 2, giving A, C, B; moving it up inserts at
  // 0, giving B, A, C. Between the two calls no list owns the item.
  QListWidgetItem* item = selected_->takeItem(row);
  selected_->insertItem(target, item);
  filling_ = false;
  // Only the moved item may end up selected, so that the arrow can be pressed again to move it
  // further.
  selected_->clearSelection();
  selected_->setCurrentItem(item);
  item->setSelected(true);
  UpdateSelectedButtons();
  MarkChanged();
}

void COptionListitem::OnItemChanged(QListWidgetItem* item) {
  if (filling_) return;
  // A click can change the state of an item that cannot be marked. The partial state is put back,
  // with filling_ set so that this does not call the handler again, and the click is no edit.
  if (!item->data(kMarkableRole).toBool()) {
    if (item->checkState() != Qt::PartiallyChecked) {
      filling_ = true;
      item->setCheckState(Qt::PartiallyChecked);
      filling_ = false;
    }
    return;
  }
  MarkChanged();
}

void COptionListitem::InsertName(const std::string& name) {
  const QString text = Q(name);
  // Finds the place that keeps the names sorted without regard to case: "Beta" goes between
  // "alpha" and "Gamma". A name equal but for case goes after the one already there.
  int at = 0;
  while (at < name_->count() && name_->itemText(at).compare(text, Qt::CaseInsensitive) <= 0) ++at;
  // An insertion can select the first item or shift the current index, which would run
  // OnSelectionChange too early.
  QSignalBlocker block(name_);
  name_->insertItem(at, text);
}

void COptionListitem::OnNew() {
  // Asked before the dialog, because the edits belong to the set still shown and would be lost
  // when the new one loads.
  if (changed_ && !AskToKeepEdits()) return;
  CEnterName dialog(this);
  dialog.m_strTitle = OptionText(kNewSetTitle);
  dialog.m_strPrompt = OptionText(kNewSetPrompt);
  if (dialog.DoModal() != win::IDOK) return;
  std::vector<std::string> existing;
  for (int i = 0; i < name_->count(); ++i) existing.push_back(S(name_->itemText(i)));
  if (ListFieldRules::IsRefusedName(dialog.m_strName, existing)) {
    ShowMessageBox(OptionText(kMsgDuplicateSet), win::MB_OK | win::MB_ICONEXCLAMATION);
    return;
  }
  InsertName(dialog.m_strName);
  {
    QSignalBlocker block(name_);
    // The case must match, since two names may differ in nothing else.
    name_->setCurrentIndex(name_->findText(Q(dialog.m_strName), Qt::MatchFixedString | Qt::MatchCaseSensitive));
  }
  OnSelectionChange();
  // The new set is not in the option map yet, and Store writes it only when changed_ is set. It
  // must be set after OnSelectionChange, which would otherwise ask about unsaved edits.
  MarkChanged();
}

void COptionListitem::OnDeleteSet() {
  const std::string name = ChosenName();
  if (name.empty()) return;
  // The key is only noted here; Store erases it from the options later.
  deletedKeys_.push_back(ListFieldRules::kNamedSetPrefix + name);
  {
    QSignalBlocker block(name_);
    name_->removeItem(name_->currentIndex());
    name_->setCurrentIndex(name_->count() > 0 ? 0 : -1);
  }
  // Edits of the deleted set go with it, so OnSelectionChange loads the next set without asking.
  changed_ = false;
  OnSelectionChange();
  SetModified();
}

// Writes the shown columns if they were edited, then carries out the noted deletions. With
// `nameTyped`, the name comes from the edit field and may be new; if it is empty, the columns are
// not written and changed_ stays set. No path returns false, so the page never keeps the sheet
// from applying.
bool COptionListitem::Store(int kind, const std::string& name, bool nameTyped) {
  if (!context_.session || !rules_) return true;
  auto& map = context_.session->OptionMap;
  bool stored = false;
  if (changed_ && kind >= 0 && !(nameTyped && name.empty())) {
    // Each entry is a column id and its mark, in list order. Only a full check counts as marked;
    // the partial state of an item that cannot be marked is saved as false.
    std::vector<std::pair<int32_t, bool>> columns;
    for (int i = 0; i < selected_->count(); ++i)
      columns.emplace_back(IdOf(selected_->item(i)), selected_->item(i)->checkState() == Qt::Checked);
    const std::string key = rules_->SettingKey(kind, name);
    map[key] = ListFieldRules::SavedItemList(columns);
    // A set deleted and made again under its old name keeps what was just stored.
    deletedKeys_.erase(std::remove(deletedKeys_.begin(), deletedKeys_.end(), key), deletedKeys_.end());
    if (nameTyped) {
      // The typed text can also be the exact name of an existing set, which must not be listed
      // twice.
      if (name_->findText(Q(name), Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) InsertName(name);
      QSignalBlocker block(name_);
      name_->setCurrentIndex(name_->findText(Q(name), Qt::MatchFixedString | Qt::MatchCaseSensitive));
      // The lists already show these columns, so the name is recorded by hand; the next
      // OnSelectionChange then compares with the right set.
      shownName_ = name;
    }
    changed_ = false;
    stored = true;
  }
  const bool deleted = !deletedKeys_.empty();
  for (const std::string& key : deletedKeys_) {
    map.erase(key);
    // The option is also deleted through the data object, but only while a project is open.
    if (context_.data && context_.projectOpen) context_.data->DelOption(key);
  }
  deletedKeys_.clear();
  // With nothing written or erased, no update is sent and no settings are saved.
  if (!stored && !deleted) return true;
  SendOptionsHint(context_, kHintColumnsChanged);
  if (context_.data) context_.data->SaveAppSettings();
  SetModified(false);
  return true;
}

// In project mode, text that matches no chosen set is taken as a new name: if "Basic" is edited to
// "Basic2", changed columns are stored under "Basic2" and "Basic" keeps its own. In local mode the
// name stays empty and the kind alone selects the key.
bool COptionListitem::OnApply() {
  // The rules are made in OnInitPage; before that there is nothing to store.
  if (!rules_) return true;
  std::string name = mode_ == COptionDialog::kProjectOptions && kindIndex_ == ListFieldRules::kRequirementKind
                         ? ChosenName() : std::string();
  const bool typed = mode_ == COptionDialog::kProjectOptions && kindIndex_ == ListFieldRules::kRequirementKind &&
                     name.empty();
  if (typed) name = S(name_->currentText());
  return Store(kindIndex_, name, typed);
}

bool COptionListitem::OnQueryCancel() { return QuerySiblings(sibling::kMayCancel) == 0; }

}  // namespace dorvane

#include "moc_optionlistitem.cpp"
