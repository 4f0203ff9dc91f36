/*
 * Lets the user edit the assignments of one requirement: a list of rows below, one entry form
 * above, and the library's assignment objects behind both. ReadItems collects the objects;
 * RowTexts, SortKey and LoadEntry read them for the rows and the form, and OnButtonUpdate and
 * OnButtonDelete carry changes back. The choice boxes are filled before any row is loaded, because
 * loading looks a name up among the choices. Results are reported to the base class through
 * StoreFailed, StoreSucceeded and RemoveSucceeded.
 */
#include "editor/requestman.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "controls/dorvanecolorcombobox.h"
#include "controls/dorvanecombobox.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "data/attributevalues.h"
#include "data/datetext.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/pagelist.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/attached.h"

namespace dorvane {

namespace {

namespace com = valdo::com;
using tessaly::_MemberItem;

// String 198 serves twice: as the caption of the list's first column and as the role offered by
// default. Changing it changes both.
constexpr uint32_t kManAssignedMember = 198;
constexpr uint32_t kManRoleCaption = 191;
constexpr uint32_t kManEnterMember = 199;
constexpr uint32_t kManEnterRole = 200;
constexpr uint32_t kManUnexpected = 502;
constexpr uint32_t kManRemoveFailed = 407;

// One set of flags for the whole process, made on the first call. Each page constructed is handed
// the same object, which outlives the pages.
ListSortFlags& ManSortFlags() {
  static ListSortFlags flags(2);
  return flags;
}

CXEdit* NumberEdit(QWidget* parent, const char* id) {
  auto* edit = new CXEdit(parent);
  edit->setObjectName(id);
  edit->SetNumberOnly(true);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

// Starts at the current moment. The system's short date format has no time part, so the user sees
// and edits the day only.
QDateTimeEdit* DatePicker(QWidget* parent, const char* id) {
  auto* picker = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
  picker->setObjectName(id);
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
  return picker;
}

QString ManText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CRequestMan::CRequestMan(int templateId, EditorController& editor, QWidget* parent)
    : CListEntryPage(templateId, "Members", editor, ManSortFlags(), parent) {
  m_nSplitterMinTop = 160;
  m_nSplitterMinBottom = 80;
  m_nSplitterAnchor = 0;
  m_strPageName = "Man";

  auto* above = new QWidget(this);
  auto* below = new QWidget(this);
  auto* grid = new QGridLayout(above);
  grid->setContentsMargins(9, 9, 9, 3);
  member_ = new CDorvaneColorComboBox(this);
  member_->setObjectName("1010");
  role_ = new CDorvaneComboBox(this);
  role_->setObjectName("1023");
  role_->setEditable(true);
  role_->setInsertPolicy(QComboBox::NoInsert);
  start_ = DatePicker(this, "1106");
  end_ = DatePicker(this, "1109");
  grid->addWidget(new QLabel("Member:", this), 0, 0);
  grid->addWidget(member_, 0, 1, 1, 3);
  grid->addWidget(new QLabel("Start Date:", this), 0, 4);
  grid->addWidget(start_, 0, 5, 1, 3);
  grid->addWidget(new QLabel("Role:", this), 1, 0);
  grid->addWidget(role_, 1, 1, 1, 3);
  grid->addWidget(new QLabel("End Date:", this), 1, 4);
  grid->addWidget(end_, 1, 5, 1, 3);
  complete_ = NumberEdit(this, "1013");
  expected_ = NumberEdit(this, "1003");
  allocated_ = NumberEdit(this, "1007");
  expended_ = NumberEdit(this, "1022");
  const std::pair<const char*, CXEdit*> numbers[] = {
      {"Complete%:", complete_}, {"Expected:", expected_}, {"Allocated:", allocated_}, {"Expended:", expended_}};
  // Label i goes to column 2i and its field to 2i + 1, so Expended (i = 3) lands in columns 6 and
  // 7. That makes the grid eight columns wide, which is why the description spans 8 and the
  // member, role and date fields span 3 each.
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(numbers[i].first, this), 2, 2 * i);
    grid->addWidget(numbers[i].second, 2, 2 * i + 1);
  }
  grid->addWidget(new QLabel("Description:", this), 3, 0, 1, 8);
  box_ = new CXEditBox(Session(), this);
  box_->setObjectName("1264");
  box_->SetNotifyID(1264);
  grid->addWidget(box_, 4, 0, 1, 8);
  grid->setRowStretch(4, 1);
  auto* lower = new QGridLayout(below);
  lower->setContentsMargins(9, 3, 9, 9);
  lower->addLayout(MakeEntryButtons("Assigned Members:"), 0, 0);
  QTreeWidget* list = MakePageList(this, "1002", {kManAssignedMember, kManRoleCaption});
  lower->addWidget(list, 1, 0);
  lower->setRowStretch(1, 1);
  SplitInto(above, below, {480, 420}, 250);
  SetList(list, "Man", {134, 260});
  SetEntryWidgets(box_, member_);
  // Filled before the signals are connected below, so the first filling cannot reach
  // OnEntryChanged.
  FillLookups();

  connect(member_, &QComboBox::currentIndexChanged, this, &CRequestMan::OnEntryChanged);
  connect(role_, &QComboBox::currentIndexChanged, this, &CRequestMan::OnEntryChanged);
  // The role box accepts free text, and typing need not change the index, so both signals are
  // needed.
  connect(role_, &QComboBox::editTextChanged, this, &CRequestMan::OnEntryChanged);
  // Expected and Expended count too: typing only there must not be lost without a question.
  for (CXEdit* edit : {complete_, expected_, allocated_, expended_})
    connect(edit, &QLineEdit::textChanged, this, &CRequestMan::OnEntryChanged);
  connect(box_, &CXEditBox::editChanged, this, &CRequestMan::OnEntryChanged);
  connect(start_, &QDateTimeEdit::dateTimeChanged, this, &CRequestMan::OnEntryChanged);
  connect(end_, &QDateTimeEdit::dateTimeChanged, this, &CRequestMan::OnEntryChanged);
  SetEntryButtons(0);
}

CRequestMan::~CRequestMan() = default;

// Picks the logged-in user by exact, case-sensitive text. findText gives -1 for a name that is not
// among the choices, and an empty login name is turned into -1 as well, so neither case picks
// another member.
void CRequestMan::SelectLoginUser() {
  const int index = member_->findText(ManText(Session().m_strLoginUserName), Qt::MatchExactly | Qt::MatchCaseSensitive);
  member_->SetCurSel(Session().m_strLoginUserName.empty() ? -1 : index);
}

// Refills both boxes inside Filling. The member names must be in place before SelectLoginUser
// searches them, and the default role is appended before it is selected. Without a memberNames
// callback the member box stays without choices.
void CRequestMan::FillLookups() {
  Filling([&] {
    member_->ResetContent();
    if (Editor().Context().memberNames)
      for (const std::string& name : Editor().Context().memberNames()) member_->addItem(ManText(name));
    SelectLoginUser();
    role_->clear();
    for (const std::string& r : Data().m_aRoleNames) role_->addItem(ManText(r));
    role_->addItem(ManText(ResourceString(kManAssignedMember)));
    role_->SelectOrSetText(ManText(ResourceString(kManAssignedMember)));
  });
}

// New choices come first, then the rows: LoadEntry matches stored names and roles against whatever
// the boxes hold at that moment.
void CRequestMan::OnReloadLookups() {
  FillLookups();
  ResetLoaded();
  InitDataAtSelect();
}

// Returns true with no items for a missing requirement, which is an ordinary empty page, and false
// only when the library gives no list. members_ is dropped first, so a failed read never leaves
// the list of the previous requirement behind.
bool CRequestMan::ReadItems(tessaly::_Requirement* requirement, Items& items) {
  members_ = nullptr;
  if (!requirement) return true;
  members_ = requirement->GetMemberItemList();
  if (!members_) {
    TraceLog("CRequestMan::InitDataAtSelect ERROR GetMemberItemList function return NULL");
    DisableEntry({member_, role_, allocated_, expected_, expended_, complete_, start_, end_});
    return false;
  }
  for (int32_t i = 0, n = members_->Count(); i < n; ++i) items.emplace_back(members_->GetAt(i));
  return true;
}

// Items must be _MemberItem objects, since the converted pointer is used without a check;
// ReadItems puts in no other kind.
QStringList CRequestMan::RowTexts(com::IDispatch& item) {
  com::ComPtr<_MemberItem> m = com::ComPtr<com::IDispatch>(&item).As<_MemberItem>();
  return {ManText(m->get_Name()), ManText(m->get_Role())};
}

// Column numbers follow RowTexts: 0 is the member, 1 the role. Any other column gives an empty
// key.
std::string CRequestMan::SortKey(com::IDispatch& item, int column) {
  com::ComPtr<_MemberItem> m = com::ComPtr<com::IDispatch>(&item).As<_MemberItem>();
  if (column == 0) return m->get_Name();
  if (column == 1) return m->get_Role();
  return {};
}

void CRequestMan::LoadEntry(com::IDispatch& item) {
  com::ComPtr<_MemberItem> m = com::ComPtr<com::IDispatch>(&item).As<_MemberItem>();
  member_->SelectOrSetText(ManText(m->get_Name()));
  role_->SelectOrSetText(ManText(m->get_Role()));
  allocated_->SetText(QString::number(m->get_Time()));
  expected_->SetText(QString::number(m->get_ExpectedHours()));
  expended_->SetText(QString::number(m->get_ActualHours()));
  complete_->SetText(QString::number(m->get_PercentComplete()));
  start_->setDateTime(DateTimeFromOle(m->get_DateStart()));
  end_->setDateTime(DateTimeFromOle(m->get_DateEnd()));
  box_->SetText(ManText(m->get_Notes()));
}

// Empties the entry for a new assignment. The member text is cleared before the login user is
// looked up, so a free-text name from the row shown before is removed first, whether or not that
// user is among the choices.
void CRequestMan::ResetEntry() {
  member_->SetText(QString());
  SelectLoginUser();
  for (CXEdit* edit : {complete_, allocated_, expected_, expended_}) edit->SetText(QString());
  box_->SetText(QString());
  start_->setDateTime(QDateTime::currentDateTime());
  end_->setDateTime(QDateTime::currentDateTime());
  role_->SelectOrSetText(ManText(ResourceString(kManAssignedMember)));
}

// Typing 50 into Complete% with an empty member box marks nothing. ResetEntry preselects the login
// user where possible, and then the same typing counts at once.
void CRequestMan::OnEntryChanged() {
  if (!member_->GetText().isEmpty()) MarkEntryModified();
}

// Stores the entry as a new assignment or over the selected row. Both texts are checked before the
// library is touched, so a refused entry creates no object and the typed values stay in the form.
void CRequestMan::OnButtonUpdate() {
  const std::string name = member_->GetText().toStdString();
  const std::string role = role_->currentText().toStdString();
  if (name.empty()) {
    ShowMessageBox(ResourceString(kManEnterMember));
    return;
  }
  if (role.empty()) {
    ShowMessageBox(ResourceString(kManEnterRole));
    return;
  }
  // A requirement not yet stored has no assignments to add to.
  com::ComPtr<tessaly::_Requirement> requirement = IsNewRequirement() ? nullptr : GetRequirement();
  if (!requirement) return;
  // Add mode asks the list for a new object under the typed name; otherwise the object behind the
  // current row is changed. Either way may yield null, which the check below reports.
  const bool adding = entry_.IsAddMode();
  com::ComPtr<_MemberItem> m;
  if (adding) {
    if (com::ComPtr<tessaly::_MemberItemList> list = requirement->GetMemberItemList()) m = list->AddNew(name);
  } else {
    m = ItemAt<_MemberItem>(entry_.Row());
  }
  if (!m) {
    ShowMessageBox(ResourceString(kManUnexpected));
    TraceLog("CRequestMan::OnButtonAdd NG2");
    return;
  }
  m->put_Name(name);
  m->put_Role(role);
  m->put_Time(ReadInteger32(allocated_->GetText().toStdString()));
  m->put_ExpectedHours(ReadInteger32(expected_->GetText().toStdString()));
  m->put_ActualHours(ReadInteger32(expended_->GetText().toStdString()));
  m->put_PercentComplete(ReadInteger32(complete_->GetText().toStdString()));
  m->put_DateStart(OleDateFromDateTime(start_->dateTime()));
  m->put_DateEnd(OleDateFromDateTime(end_->dateTime()));
  m->put_Notes(box_->GetText().toStdString());
  // The setters above only fill the object; Update decides success. On failure the object's own
  // error text goes to StoreFailed and the method stops before the list is told of a new row.
  if (!m->Update()) {
    StoreFailed(m->GetLastError(), "CRequestMan::OnButtonUpdate Update() ERROR [%s]");
    return;
  }
  StoreSucceeded(m, m->get_TLAID(), true);
}

void CRequestMan::OnButtonDelete() {
  if (entry_.IsAddMode()) return;
  com::ComPtr<_MemberItem> m = ItemAt<_MemberItem>(entry_.Row());
  com::ComPtr<tessaly::_Requirement> requirement = IsNewRequirement() ? nullptr : GetRequirement();
  if (!m || !requirement) return;
  com::ComPtr<tessaly::_MemberItemList> list = requirement->GetMemberItemList();
  // An assignment is found by member and role together. Both come from the row's object, not from
  // the boxes, so text merely typed there does not select another assignment for removal.
  if (!list || !list->DeleteByName(m->get_Name(), m->get_Role())) {
    ShowMessageBox(ResourceString(kManRemoveFailed));
    return;
  }
  // m still holds a reference to the removed object, so its ID can be read here to tell the base
  // class which row has gone.
  RemoveSucceeded(m->get_TLAID());
}

}  // namespace dorvane

#include "moc_requestman.cpp"
