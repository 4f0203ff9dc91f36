/*
 * Shows the main attributes of a requirement and carries the user's edits back to it. InitData
 * fills the choice lists and then the fields, from the rules' starting values for a new
 * requirement or from the stored one. User signals end in NotifyModified, and OnApply collects the
 * widgets into an OutlineFields value that the shared rules_ object first checks and then writes.
 * The m_b and m_str members mirror what ShowMembers displays, so they have to be set before it is
 * called. The loaded lock state lives in rules_ and is the reference for showing the lock as
 * changed.
 */
#include "editor/requestoutline.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <cstdlib>
#include <strings.h>

#include "controls/colordatetimectrl.h"
#include "controls/dorvanecolorcheckbox.h"
#include "controls/dorvanecolorcombobox.h"
#include "controls/xedit.h"
#include "data/datetext.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "options/optionboolstr.h"
#include "platform/com/variant.h"
#include "shell/tracelog.h"
#include "resources/qtext.h"

namespace dorvane {

namespace {


CXEdit* Edit(QWidget* parent, const char* id) {
  auto* edit = new CXEdit(parent);
  edit->setObjectName(id);
  return edit;
}

QLabel* Static(QWidget* parent, const char* id) {
  auto* label = new QLabel(parent);
  label->setObjectName(id);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

CDorvaneColorCheckBox* Box(QWidget* parent, const char* id, const char* text) {
  auto* box = new CDorvaneColorCheckBox(text, parent);
  box->setObjectName(id);
  return box;
}

CDorvaneColorComboBox* List(QWidget* parent, const char* id) {
  auto* list = new CDorvaneColorComboBox(parent);
  list->setObjectName(id);
  list->setEditable(false);
  return list;
}

// Day only: 1 January 2024 becomes 45292 with no fraction, whatever time the picker holds.
double OleDateOf(const QDate& d) { return valdo::com::OleDateFromParts(d.year(), d.month(), d.day()); }

// An OLE date of 0 stands for no date and gives an empty text. InitStored relies on this to tell
// whether a due date exists.
QString DateOnlyText(double oleDate) {
  if (oleDate == 0) return QString();
  return QLocale::system().toString(DateTimeFromOle(oleDate).date(), QLocale::ShortFormat);
}

}  // namespace

// Builds the grid from top to bottom. row is raised by the last widget placed on each line, so a
// new line must do the same or the next one will overlap it.
CRequestOutline::CRequestOutline(int templateId, EditorController& editor, QWidget* parent)
    : CRequestSheet(templateId, "Summary", editor, parent), rules_(editor.Session()) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(9, 9, 9, 9);
  int row = 0;
  auto label = [this, grid](const char* text, int r, int column) {
    grid->addWidget(new QLabel(text, this), r, column);
  };
  summary_ = Edit(this, "1068");
  label("Summary:", row, 0);
  grid->addWidget(summary_, row++, 1, 1, 5);
  // alias_ stays null for other templates, and each use of it has to test for that. With the field
  // the ID line falls on row 2, without it on row 1.
  if (templateId == 377) {
    alias_ = Edit(this, "1469");
    label("Alias:", row, 0);
    grid->addWidget(alias_, row++, 1, 1, 5);
  }
  id_ = Edit(this, "1062");
  revision_ = Static(this, "1257");
  label("ID:", row, 0);
  grid->addWidget(id_, row, 1, 1, 3);
  label("Revision:", row, 4);
  grid->addWidget(revision_, row++, 5);
  version_ = Edit(this, "1064");
  phase_ = Edit(this, "1254");
  label("Version:", row, 0);
  grid->addWidget(version_, row, 1);
  label("Phase:", row, 2);
  grid->addWidget(phase_, row++, 3);
  type_ = List(this, "1198");
  status_ = List(this, "1067");
  label("Type:", row, 0);
  grid->addWidget(type_, row, 1);
  label("Status:", row, 2);
  grid->addWidget(status_, row++, 3);
  dueDate_ = Box(this, "1123", "Due Date");
  duePicker_ = new CColorDateTimeCtrl(this);
  duePicker_->setObjectName("1072");
  duePicker_->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
  duePicker_->setCalendarPopup(true);
  grid->addWidget(dueDate_, row, 0);
  grid->addWidget(duePicker_, row++, 1);
  lock_ = Box(this, "1079", "Lock Requirement");
  review_ = Box(this, "1164", "Review Required");
  approved_ = Box(this, "1135", "Approved");
  // Disabled once here and left out of the list in SetReadOnly, which would otherwise enable it
  // when the page becomes editable.
  approved_->setEnabled(false);
  grid->addWidget(lock_, row, 0, 1, 2);
  grid->addWidget(review_, row, 2, 1, 2);
  grid->addWidget(approved_, row++, 4, 1, 2);
  created_ = Static(this, "1073");
  updated_ = Static(this, "1074");
  createdBy_ = Static(this, "1080");
  updatedBy_ = Static(this, "1076");
  approvedBy_ = Static(this, "1078");
  label("Created:", row, 0);
  grid->addWidget(created_, row, 1);
  label("Created by:", row, 2);
  grid->addWidget(createdBy_, row++, 3);
  label("Last Updated:", row, 0);
  grid->addWidget(updated_, row, 1);
  label("Updated by:", row, 2);
  grid->addWidget(updatedBy_, row++, 3);
  label("Approved by:", row, 2);
  grid->addWidget(approvedBy_, row++, 3);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  // textEdited, activated and clicked are raised by the user's actions, not by setting values from
  // code, so loading does not pass through these connections.
  for (CXEdit* edit : {summary_, id_, version_, phase_}) connect(edit, &QLineEdit::textEdited, this, &CRequestOutline::OnChanged);
  if (alias_) connect(alias_, &QLineEdit::textEdited, this, &CRequestOutline::OnChanged);
  connect(type_, &QComboBox::activated, this, &CRequestOutline::OnChanged);
  connect(status_, &QComboBox::activated, this, &CRequestOutline::OnStatusPicked);
  // dateTimeChanged is also raised when code sets the date, so this signal alone needs the
  // loading_ test.
  connect(duePicker_, &QDateTimeEdit::dateTimeChanged, this, [this] {
    if (!loading_) OnChanged();
  });
  connect(dueDate_, &QCheckBox::clicked, this, &CRequestOutline::OnDueDateClicked);
  connect(review_, &QCheckBox::clicked, this, &CRequestOutline::OnReviewClicked);
  connect(lock_, &QCheckBox::clicked, this, &CRequestOutline::OnLockClicked);
}

CRequestOutline::~CRequestOutline() = default;

void CRequestOutline::InitDialog() {
  CRequestSheet::InitDialog();
  // The option is read as a decimal number. Empty or non-numeric text gives 0, which keeps the
  // default colours, so black cannot be chosen this way; 255 is 0x0000FF, red in COLORREF order.
  const COLORREF changed = static_cast<COLORREF>(std::strtoul(Session().Option("ModifiedBkColor").c_str(), nullptr, 10));
  if (changed == 0) return;
  for (CXEdit* edit : {id_, summary_, alias_, version_, phase_})
    if (edit) edit->SetModifiedBkColor(changed);
  type_->SetHighlightColor(changed);
  status_->SetHighlightColor(changed);
  for (CDorvaneColorCheckBox* box : {review_, lock_, dueDate_}) box->SetChangedColor(changed);
  duePicker_->SetHighlightColor(changed);
}

// No counter at all counts as manual numbering.
bool CRequestOutline::AutoID() const {
  valdo::com::ComPtr<tessaly::_AutoIDCounter> counter = GetAutoIDCounter();
  return counter && counter->get_Enabled();
}

// Rebuilds the choices, which discards the current selection, so a caller has to select type and
// status again afterwards as InitData does.
void CRequestOutline::InitDataValue() {
  type_->ResetContent();
  status_->ResetContent();
  for (const std::string& name : Data().m_aTypeNames) type_->addItem(Q(name));
  const bool toolColors = COptionBoolStr::IsTrue(Session().Option("UseTLColor"));
  const std::string colored = Session().Option("ColoredStatus");
  // Only the word false, in any case, turns colouring off; an empty or unknown option value leaves
  // it on.
  const bool coloring = strcasecmp(colored.c_str(), "false") != 0;
  TraceLog("CRequestOutline::InitDataValue ColoredStatus = %d (%s)", coloring ? 1 : 0, colored.c_str());
  const std::map<std::string, uint32_t>& colors = toolColors ? Data().m_mapStatusColor : Data().m_mapSpecialStatusColor;
  for (const std::string& name : Data().m_aStatusNames) {
    status_->addItem(Q(name));
    if (!coloring) continue;
    auto found = colors.find(name);
    // The item just added is the last one, hence count() - 1. The colour lookup is case-sensitive,
    // and a status without an entry gets 0, which is black.
    status_->SetItemTextColor(status_->count() - 1, found == colors.end() ? 0 : found->second);
  }
}

// Loads the page under loading_, so setting the picker does not report a change. The choices come
// first because the type and status are then selected among them. If a stored requirement cannot
// be fetched, the other fields keep what they showed.
void CRequestOutline::InitData() {
  loading_ = true;
  InitDataValue();
  // Without a counter the ID field's read-only state is left as it was.
  if (GetAutoIDCounter()) id_->SetReadOnly(AutoID());
  if (IsNewRequirement()) {
    InitNew();
  } else if (valdo::com::ComPtr<tessaly::_Requirement> r = GetRequirement()) {
    InitStored(*r);
  }
  loading_ = false;
}

// Prepares the page for a requirement that is not stored yet. BeginNew comes before the rules are
// asked for their initial version, phase, status and type.
void CRequestOutline::InitNew() {
  summary_->SetText(QString());
  if (alias_) alias_->SetText(QString());
  rules_.BeginNew();
  m_bDueDate = false;
  duePicker_->setEnabled(false);
  created_->clear();
  updated_->clear();
  duePicker_->SetTime(QDateTime::currentDateTime());
  m_strCreatedBy = Q(Session().m_strLoginUserName);
  m_strUpdatedBy.clear();
  if (AutoID()) {
    // The number depends on the parent and the category of the new requirement. It is joined to
    // the package prefix, so a prefix of R- and a counter of 12 show as R-12.
    const std::string next =
        GetAutoIDCounter()->GetNewCounter(Editor().GetParentTLAID(), Editor().GetNewRequirementCategory());
    id_->SetText(Q(GetPackageIDPrefix(nullptr) + next));
  } else {
    id_->SetText(QString());
  }
  version_->SetText(Q(rules_.InitialVersion()));
  phase_->SetText(Q(rules_.InitialPhase()));
  m_bReviewRequired = false;
  m_bApproved = false;
  m_strApprovedBy.clear();
  ShowMembers();
  revision_->setText("1");
  status_->SelectOrSetText(Q(rules_.InitialStatus()));
  type_->SelectOrSetText(Q(rules_.InitialType()));
}

// Copies a stored requirement into the widgets and the mirrored members. ShowMembers comes last
// because it shows those members.
void CRequestOutline::InitStored(tessaly::_Requirement& r) {
  id_->SetText(Q(GetPackageIDPrefix(&r) + r.GetRequirementID()));
  summary_->SetText(Q(r.get_Name()));
  if (alias_) alias_->SetText(Q(r.get_Alias()));
  version_->SetText(Q(r.get_Version()));
  phase_->SetText(Q(r.get_Phase()));
  revision_->setText(Q(r.get_Revision()));
  m_strUpdatedBy = Q(r.get_LastModifiedUser());
  type_->SelectOrSetText(Q(r.get_RequirementType()));
  status_->SelectOrSetText(Q(r.get_Status()));
  created_->setText(Q(DateText(r.get_RegisteredDate())));
  updated_->setText(Q(DateText(r.get_ModifiedDate())));
  const double due = r.get_TimeLimit();
  m_bDueDate = !DateOnlyText(due).isEmpty();
  duePicker_->setEnabled(m_bDueDate);
  // The time of day is cut off: 45292.75, six in the evening of 1 January 2024, sets the picker to
  // midnight of that day. Without a due date the disabled picker shows the current date.
  duePicker_->SetTime(m_bDueDate ? QDateTime(DateTimeFromOle(due).date(), QTime(0, 0)) : QDateTime::currentDateTime());
  m_bReviewRequired = r.get_IsReconsider();
  m_bApproved = r.get_IsApproved();
  m_strApprovedBy = Q(r.get_ApprovedUser());
  m_strCreatedBy = Q(r.get_CreateUser());
  // Must run before the next line, which reads the lock state that the rules keep for the loaded
  // requirement.
  rules_.Loaded(r);
  lock_->SetInitialCheck(rules_.m_bLoadedLock ? 1 : 0);
  ShowMembers();
}

// Pushes the mirrored members into the widgets. The lock is left out because its loaded state
// belongs to rules_.
void CRequestOutline::ShowMembers() {
  dueDate_->SetInitialCheck(m_bDueDate ? 1 : 0);
  approved_->SetInitialCheck(m_bApproved ? 1 : 0);
  approvedBy_->setText(m_strApprovedBy);
  review_->SetInitialCheck(m_bReviewRequired ? 1 : 0);
  createdBy_->setText(m_strCreatedBy);
  updatedBy_->setText(m_strUpdatedBy);
}

void CRequestOutline::UpdateStatusLockState() {
  if (valdo::com::ComPtr<tessaly::_Requirement> r = GetRequirement()) rules_.UpdateStatusLockState(*r);
}

// Takes a snapshot of the widgets. The date value is filled even when the due date box is clear,
// so dueDate must be consulted before it. hasAlias tells a page without the field from an alias
// the user left empty.
OutlineFields CRequestOutline::ReadFields() const {
  OutlineFields f;
  f.id = id_->GetText().toStdString();
  f.summary = summary_->GetText().toStdString();
  f.hasAlias = alias_ != nullptr;
  if (alias_) f.alias = alias_->GetText().toStdString();
  f.version = version_->GetText().toStdString();
  f.phase = phase_->GetText().toStdString();
  f.type = type_->GetText().toStdString();
  f.status = status_->GetText().toStdString();
  f.dueDate = dueDate_->GetCheck() == 1;
  f.dueDateValue = OleDateOf(duePicker_->date());
  f.reviewRequired = review_->GetCheck() == 1;
  f.lockTicked = lock_->GetCheck() == 1;
  return f;
}

// Returns false when there is no requirement or the rules refuse, in both cases before Write is
// reached. The callback lets the rules bring this page to the front.
bool CRequestOutline::OnApply(bool quiet) {
  valdo::com::ComPtr<tessaly::_Requirement> r = GetRequirement();
  if (!r) return false;
  OutlineFields fields = ReadFields();
  OutlineRules::ApplyPlan plan;
  if (!rules_.CheckApply(quiet, *r, IsNewRequirement(), fields, plan, [this] { ActivatePage(); })) return false;
  // The plan may end the review and lock the requirement. Only the widgets change here; Write
  // below still works from fields and plan, not from the boxes just set.
  if (plan.finishLocks) {
    review_->SetInitialCheck(0);
    lock_->SetInitialCheck(1);
    SetReadOnly(true);
  }
  m_bDueDate = fields.dueDate;
  m_bReviewRequired = fields.reviewRequired;
  const bool autoID = AutoID();
  // With automatic numbering an empty prefix is passed, otherwise the package prefix that goes
  // with the shown ID.
  rules_.Write(*r, fields, plan, autoID, autoID ? std::string() : GetPackageIDPrefix(nullptr));
  return true;
}

// Text fields become read-only while lists, boxes and picker are disabled. The lock box mirrors
// the state but is not disabled, so the user can still clear it. Automatic numbering keeps the ID
// read-only even on an editable page.
void CRequestOutline::SetReadOnly(bool readOnly) {
  lock_->SetInitialCheck(readOnly ? 1 : 0);
  summary_->SetReadOnly(readOnly);
  if (alias_) alias_->SetReadOnly(readOnly);
  id_->SetReadOnly(readOnly || AutoID());
  version_->SetReadOnly(readOnly);
  phase_->SetReadOnly(readOnly);
  for (QWidget* w : std::initializer_list<QWidget*>{dueDate_, type_, status_, review_, duePicker_}) w->setEnabled(!readOnly);
  // The loop has just enabled the picker along with the rest; without a ticked due date it has to
  // be disabled again.
  if (!readOnly && dueDate_->GetCheck() != 1) duePicker_->setEnabled(false);
}

// When the lock may not be changed, the box returns to the loaded state, dropping a click that was
// not saved.
void CRequestOutline::SetLockReadOnly(bool readOnly) {
  lock_->setEnabled(!readOnly);
  if (readOnly) lock_->SetInitialCheck(rules_.m_bLoadedLock ? 1 : 0);
}

void CRequestOutline::SetReviewRequired(bool required) { review_->SetInitialCheck(required ? 1 : 0); }

void CRequestOutline::SetInitialFocus() {
  CRequestSheet::SetInitialFocus();
  summary_->setFocus();
}

void CRequestOutline::OnChanged() { NotifyModified(); }

void CRequestOutline::OnStatusPicked() {
  // The rules decide whether this pick counts as a change. The temporary pointer from
  // GetRequirement lives until the call ends, so Get() stays valid throughout it.
  if (OutlineRules::StatusPickModifies(status_->GetText().toStdString(), GetRequirement().Get())) NotifyModified();
}

void CRequestOutline::OnDueDateClicked() {
  m_bDueDate = dueDate_->GetCheck() == 1;
  duePicker_->setEnabled(m_bDueDate);
  NotifyModified();
}

// Ticking is accepted at once, and so is clearing on a new requirement. Clearing on a stored one
// must be confirmed; a refusal restores both member and box and reports no change.
void CRequestOutline::OnReviewClicked() {
  m_bReviewRequired = review_->GetCheck() == 1;
  if (!m_bReviewRequired && !IsNewRequirement() && !OutlineRules::ConfirmReviewCleared(GetRequirement().Get())) {
    m_bReviewRequired = true;
    review_->SetInitialCheck(1);
    return;
  }
  NotifyModified();
}

// Ticking goes straight to the common end. Clearing is first put to the rules, which may keep the
// lock, reset status and approval and save, or simply let the page be unlocked.
void CRequestOutline::OnLockClicked() {
  const bool ticked = lock_->GetCheck() == 1;
  if (!ticked) {
    switch (rules_.OnLockCleared(Editor().IsLockHeld())) {
      case LockClearing::Keep:
        lock_->SetInitialCheck(1);
        // The box is ticked again, so it differs from the loaded state only if the requirement was
        // loaded unlocked.
        lock_->ShowChanged(!rules_.m_bLoadedLock);
        return;
      case LockClearing::ResetStatus:
        // This path leaves without NotifyModified because it queues a save itself. Propagation is
        // requested before that save is queued.
        Editor().SetUnlockPropagation();
        status_->SelectOrSetText(Q(rules_.InitialStatus()));
        m_bApproved = false;
        m_strApprovedBy.clear();
        ShowMembers();
        // The save reloads the pages and this box with them: not while the box is still
        // delivering its click.
        QTimer::singleShot(0, this, [this] { Editor().Update(true); });
        return;
      case LockClearing::Unlock: break;
    }
  }
  SetEditorReadOnly(ticked);
  NotifyModified();
  // For a requirement loaded locked, clearing gives false != true and shows a change; ticking
  // again gives true != true and removes the mark.
  lock_->ShowChanged(ticked != rules_.m_bLoadedLock);
}

}  // namespace dorvane

#include "moc_requestoutline.cpp"
