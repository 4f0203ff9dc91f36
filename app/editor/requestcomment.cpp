/*
 * Lists a requirement's comments and edits one at a time in the entry above the list. InitData
 * only marks the page stale; InitDataAtSelect reads the comments again. rows_ runs parallel to the
 * list widget, index for index, so an insertion, removal or sort must change both. selectedRow_ is
 * one-based: 0 means the entry holds a new comment, n means row n - 1 is being edited, and
 * OnButtonUpdate chooses between adding and changing by it. showing_ keeps text set by code from
 * counting as a user edit in m_bEntryModified.
 */
#include "editor/requestcomment.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <array>

#include "controls/xeditbox.h"
#include "data/datetext.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/pagelist.h"
#include "platform/com/variant.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/attached.h"
#include "tessaly/types.h"
#include "editor/editorids.h"

namespace dorvane {

namespace {

namespace com = valdo::com;
using tessaly::_CommentItem;

constexpr uint32_t kEnterComment = 252;
constexpr uint32_t kEnterMember = 253;
using editorids::kUnexpected;
constexpr uint32_t kRemoveFailed = 407;

// The direction of each column, shared by every Comments page: true while the next click
// sorts ascending.
std::array<bool, 4>& Ascending() {
  static std::array<bool, 4> ascending{true, true, true, true};
  return ascending;
}

std::string SortText(_CommentItem& c, int column) {
  switch (column) {
    case 0: return std::to_string(c.get_StatusFlag());
    // Keys are compared as text, which follows time while the whole-day parts have equally many
    // digits: 45000.25 becomes "45000.250000" and sorts before "45000.500000".
    case 1: return FormatText("%lf", c.get_UpdatedDate());
    case 2: return c.get_User();
    default: return c.get_Detail();
  }
}

std::string NowText() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return DateText(com::OleDateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()));
}

}  // namespace

CRequestComment::CRequestComment(int templateId, EditorController& editor, QWidget* parent)
    : CRequestSheet(templateId, "Comments", editor, parent) {
  m_strPageName = "Comment";
  m_nSplitterMinTop = 130;
  m_nSplitterMinBottom = 100;
  auto* above = new QWidget(this);
  auto* below = new QWidget(this);
  auto* grid = new QGridLayout(above);
  grid->setContentsMargins(9, 9, 9, 3);
  date_ = new QLabel(this);
  date_->setObjectName("1084");
  member_ = new QLabel(this);
  member_->setObjectName("1085");
  public_ = new QCheckBox("Public", this);
  public_->setObjectName("1057");
  grid->addWidget(new QLabel("DateTime:", this), 0, 0);
  grid->addWidget(date_, 0, 1);
  grid->addWidget(new QLabel("Member:", this), 0, 2);
  grid->addWidget(member_, 0, 3);
  grid->addWidget(public_, 0, 4);
  grid->addWidget(new QLabel("Comment:", this), 1, 0, 1, 5);
  box_ = new CXEditBox(Session(), this);
  box_->setObjectName("1004");
  box_->SetNotifyID(1004);
  grid->addWidget(box_, 2, 0, 1, 5);
  grid->setRowStretch(2, 1);
  auto* lower = new QGridLayout(below);
  lower->setContentsMargins(9, 3, 9, 9);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  QPushButton* newButton = MakePageButton(this, "1065", "&New");
  QPushButton* update = MakePageButton(this, "1082", "&Update");
  QPushButton* remove = MakePageButton(this, "1083", "&Delete");
  buttons->addWidget(newButton);
  buttons->addWidget(update);
  buttons->addWidget(remove);
  lower->addLayout(buttons, 0, 0, 1, 5);
  auto* label = new QLabel("Comment list:", this);
  label->setObjectName("1225");
  lower->addWidget(label, 1, 0, 1, 5);
  list_ = MakePageList(this, "1002", {169, 170, 171, 172});
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  lower->addWidget(list_, 2, 0, 1, 5);
  lower->setRowStretch(2, 1);
  SplitInto(above, below, {480, 420}, 220);
  KeepColumnWidths(*this, *list_, "Comments", {23, 118, 71, 178});
  UpdateFont();

  connect(newButton, &QPushButton::clicked, this, &CRequestComment::OnButtonNew);
  connect(update, &QPushButton::clicked, this, &CRequestComment::OnButtonUpdate);
  connect(remove, &QPushButton::clicked, this, &CRequestComment::OnButtonDelete);
  connect(box_, &CXEditBox::editChanged, this, &CRequestComment::OnEntryChanged);
  connect(public_, &QCheckBox::clicked, this, &CRequestComment::OnEntryChanged);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &CRequestComment::OnListItemChanged);
  connect(list_, &QTreeWidget::itemClicked, this, &CRequestComment::OnListClick);
  list_->header()->setSectionsClickable(true);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &CRequestComment::OnListColumnClick);
  SetEntryButtons(0);
}

CRequestComment::~CRequestComment() = default;

QString CRequestComment::Member() const { return member_->text(); }

void CRequestComment::UpdateFont() {
  QFont font;
  if (CreateDetailFont(Session(), font, 1)) box_->SetFont(&font);
}

bool CRequestComment::ResetLoaded() {
  loaded_ = false;
  return true;
}

void CRequestComment::InitData() {
  ResetLoaded();
  m_bEntryModified = false;
}

void CRequestComment::SetInitialFocus() {
  CRequestSheet::SetInitialFocus();
  box_->setFocus();
}

// Takes a zero-based row, so callers pass selectedRow_ - 1. A row out of range gives null, and the
// pointer is borrowed from rows_.
_CommentItem* CRequestComment::RowComment(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)].Get() : nullptr;
}

// A negative row appends to the list and to rows_ together, which keeps their indexes equal. Any
// other row only rewrites the cell texts, since rows_ already holds that comment. The star stands
// for bit 0 of the status flag, the Public box.
void CRequestComment::SetListRow(int row, _CommentItem& c) {
  const QStringList texts{(c.get_StatusFlag() & 1) ? "*" : "", QString::fromStdString(DateText(c.get_UpdatedDate())),
                          QString::fromStdString(c.get_User()), QString::fromStdString(c.get_Detail())};
  if (row < 0) {
    new QTreeWidgetItem(list_, texts);
    rows_.emplace_back(&c);
    return;
  }
  QTreeWidgetItem* item = list_->topLevelItem(row);
  for (int i = 0; i < texts.size(); ++i) item->setText(i, texts[i]);
}

void CRequestComment::ShowNow() {
  date_->setText(QString::fromStdString(NowText()));
  member_->setText(QString::fromStdString(Session().m_strLoginUserName));
}

void CRequestComment::InitDataAtSelect() {
  if (loaded_) return;
  loaded_ = true;
  {
    const QSignalBlocker block(list_);
    list_->clear();
  }
  rows_.clear();
  comments_ = nullptr;
  selectedRow_ = 0;
  ShowNow();
  SetEntryButtons(0);
  if (!IsNewRequirement()) {
    if (com::ComPtr<tessaly::_Requirement> r = GetRequirement()) comments_ = r->GetCommentItemList();
    if (comments_) {
      const QSignalBlocker block(list_);
      for (int32_t i = 0, n = comments_->Count(); i < n; ++i)
        if (com::ComPtr<_CommentItem> c = comments_->GetAt(i)) SetListRow(-1, *c);
    }
  }
  // Entry needs a login name, which ShowNow has just put in the label, and a comment list. For a
  // new requirement comments_ stays null, so the controls below are disabled.
  const bool enabled = !member_->text().isEmpty() && comments_;
  public_->setEnabled(enabled);
  findChild<QPushButton*>("1065")->setEnabled(enabled);
  list_->setEnabled(enabled);
  box_->SetReadOnly(!enabled);
  // An unset option or "true" keeps the text left in the box; another value, such as "false",
  // starts an empty entry. selectedRow_ is 0 here, so OnButtonNew does not ask about discarding.
  const std::string keep = Session().Option("NotDeleteTextAtChange");
  if (!keep.empty() && keep != "true") OnButtonNew();
}

void CRequestComment::OnEntryChanged() {
  if (showing_) return;
  m_bEntryModified = !box_->GetText().isEmpty();
}

void CRequestComment::OnListItemChanged() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return;
  const int row = list_->indexOfTopLevelItem(selected.front());
  if (row + 1 == selectedRow_) return;
  // When the user keeps the entry, the list goes back to the row being edited with signals
  // blocked, so this handler does not run again. With selectedRow_ 3 and a click on index 5, index
  // 2 is selected again; with 0, nothing is.
  if (!ConfirmDiscardEntry()) {
    const QSignalBlocker block(list_);
    list_->clearSelection();
    if (QTreeWidgetItem* kept = selectedRow_ > 0 ? list_->topLevelItem(selectedRow_ - 1) : nullptr) kept->setSelected(true);
    return;
  }
  _CommentItem* c = RowComment(row);
  if (!c) return;
  selectedRow_ = row + 1;
  showing_ = true;
  date_->setText(QString::fromStdString(DateText(c->get_UpdatedDate())));
  public_->setChecked((c->get_StatusFlag() & 1) != 0);
  member_->setText(QString::fromStdString(c->get_User()));
  box_->SetText(QString::fromStdString(c->get_Detail()));
  showing_ = false;
  SetEntryButtons(1);
  m_bEntryModified = false;
}

// A click that leaves nothing selected ends the editing of the row: selectedRow_ becomes 0 while
// the box keeps its text, so a following OnButtonUpdate would add that text as a new comment.
// OnListItemChanged ignores an empty selection, hence this separate handler.
void CRequestComment::OnListClick() {
  if (!list_->selectedItems().isEmpty()) return;
  selectedRow_ = 0;
  SetEntryButtons(0);
}

void CRequestComment::OnButtonNew() {
  if (selectedRow_ > 0 && !ConfirmDiscardEntry()) return;
  m_bEntryModified = false;
  showing_ = true;
  ShowNow();
  box_->SetText(QString());
  public_->setChecked(false);
  showing_ = false;
  {
    const QSignalBlocker block(list_);
    list_->clearSelection();
  }
  selectedRow_ = 0;
  SetEntryButtons(0);
}

void CRequestComment::SendHint(int kind, _CommentItem& c) {
  Editor().NotifyUpdateSheet(kind, c.get_TLAID(), c.get_RequirementTlaid());
}

// Fills a fresh or the selected comment from the entry and stores it with Update. The row, the
// modified flag and the hint follow only after that succeeds, so a failure leaves the user's text
// in the box.
void CRequestComment::OnButtonUpdate() {
  if (box_->GetText().isEmpty()) {
    ShowMessageBox(ResourceString(kEnterComment));
    return;
  }
  if (member_->text().isEmpty()) {
    ShowMessageBox(ResourceString(kEnterMember));
    return;
  }
  if (!comments_) return;
  const bool adding = selectedRow_ == 0;
  com::ComPtr<_CommentItem> c = adding ? comments_->AddNew() : com::ComPtr<_CommentItem>(RowComment(selectedRow_ - 1));
  if (!c) {
    ShowMessageBox(ResourceString(kUnexpected));
    TraceLog("CRequestComment::OnButtonAdd NG2");
    return;
  }
  member_->setText(QString::fromStdString(Session().m_strLoginUserName));
  c->put_User(Session().m_strLoginUserName);
  c->put_StatusFlag(public_->isChecked() ? 1 : 0);
  c->put_Detail(box_->GetText().toStdString());
  if (!c->Update()) {
    const std::string error = c->GetLastError();
    // The new comment's note is already linked: an empty note must not stay behind.
    if (adding) comments_->DeleteByTLAID(c->get_TLAID());
    ShowMessageBox(FormatText("%s\n(%s)", ResourceString(kUnexpected).c_str(), error.c_str()));
    TraceLog("CRequestComment::OnButtonUpdate Update() ERROR [%s]", error.c_str());
    return;
  }
  // Must be cleared before the new row is selected below, because that selection runs
  // OnListItemChanged, which calls ConfirmDiscardEntry.
  m_bEntryModified = false;
  if (adding) {
    SetListRow(-1, *c);
    QTreeWidgetItem* item = list_->topLevelItem(list_->topLevelItemCount() - 1);
    // Selecting the row makes OnListItemChanged set selectedRow_ to it; without that, the next
    // Update would add a second comment. rows_ must already hold the comment by now.
    list_->setCurrentItem(item);
    list_->scrollToItem(item);
  } else {
    SetListRow(selectedRow_ - 1, *c);
  }
  SendHint(hint::kRefreshElement, *c);
  SetEntryButtons(1);
}

void CRequestComment::OnButtonDelete() {
  _CommentItem* c = selectedRow_ > 0 ? RowComment(selectedRow_ - 1) : nullptr;
  if (!c || !comments_) return;
  // Keeps the comment alive after rows_ drops its pointer, since SendHint still reads its ids.
  com::ComPtr<_CommentItem> removed(c);
  if (!comments_->DeleteByTLAID(removed->get_TLAID())) {
    ShowMessageBox(ResourceString(kRemoveFailed));
    return;
  }
  {
    // Taking out the selected row can move the selection to a neighbour; the block stops
    // OnListItemChanged from loading that row while the list and rows_ are out of step.
    const QSignalBlocker block(list_);
    delete list_->takeTopLevelItem(selectedRow_ - 1);
    rows_.erase(rows_.begin() + (selectedRow_ - 1));
    list_->clearSelection();
  }
  SetEntryButtons(0);
  SendHint(hint::kElementDeleted, *removed);
  selectedRow_ = 0;
}

// Sorts indexes over keys read once per row, then rebuilds the list and rows_ in that order. The
// sort is stable in both directions, so rows with equal keys keep their order. For keys b, a, c
// the ascending order is 1, 0, 2.
void CRequestComment::OnListColumnClick(int column) {
  if (column < 0 || column > 3) return;
  const bool ascending = Ascending()[static_cast<size_t>(column)];
  std::vector<size_t> order(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<std::string> keys;
  for (auto& c : rows_) keys.push_back(SortText(*c, column));
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
  std::vector<com::ComPtr<_CommentItem>> sorted;
  for (size_t i : order) sorted.push_back(rows_[i]);
  // Row numbers change with the sort, so the edited comment is remembered by its id. If b in that
  // example was being edited, selectedRow_ goes from 1 to 2. As signals are blocked, selecting it
  // does not reload the entry, and unsaved text stays.
  const int32_t shown = selectedRow_ > 0 ? RowComment(selectedRow_ - 1)->get_TLAID() : 0;
  {
    const QSignalBlocker block(list_);
    list_->clear();
    rows_.clear();
    selectedRow_ = 0;
    for (auto& c : sorted) {
      SetListRow(-1, *c);
      if (shown != 0 && c->get_TLAID() == shown) {
        selectedRow_ = list_->topLevelItemCount();
        list_->topLevelItem(selectedRow_ - 1)->setSelected(true);
      }
    }
  }
  Ascending()[static_cast<size_t>(column)] = !ascending;
}

// Making the row current runs OnListItemChanged, which also shows the comment in the entry. Only
// loaded rows are searched, and an unknown id changes nothing.
void CRequestComment::SelectItem(int32_t tlaid) {
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
    if (rows_[static_cast<size_t>(i)]->get_TLAID() == tlaid) {
      list_->setCurrentItem(list_->topLevelItem(i));
      list_->setFocus();
      return;
    }
}

// A hint whose type bits say comment marks the page stale and clears the modified flag; the list
// itself changes at the next InitDataAtSelect. A null hint or another type is ignored.
void CRequestComment::OnUpdateSheet(int /*kind*/, CDorvaneHint* hint) {
  if (hint && (static_cast<uint32_t>(hint->GetValue()) & tessaly::kObjectTypeMask) == tessaly::TypeComment) InitData();
}

}  // namespace dorvane

#include "moc_requestcomment.cpp"
