/*
 * Builds the find dialog's widgets once and carries the conditions between them and m_set, from
 * which the matcher is made. At an opening InitControls must have filled the lists before
 * WriteControls selects entries in them. A click on a condition reads most controls back into
 * m_set and then renews the enabled states, while the remaining values are read only in OnEnd,
 * after ReadControls. Presets write to m_set directly and leave the widgets alone. Matching never
 * looks at the widgets, so a change to m_set counts only once RemakeMatcher has run.
 */
#include "search/searchreqdialog.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/dorvanecombobox.h"
#include "data/columns/userattributes.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "resources/stringtable.h"
#include "search/searchhistory.h"
#include "search/searchrecord.h"
#include "search/userdatetime.h"

namespace dorvane {

namespace {

// String table ids, indexed by the dialog mode.
constexpr uint32_t kCaptionByMode[] = {395, 396, 397, 665};
// The labels between the rows: the text rows after the first, the user attribute, review,
// lock, the date rows and the check-box row.
constexpr int kLabelIds[] = {1215, 1216, 1217, 1218, 1219, 1220, 1221, 1222, 1223, 1231,
                             1232, 1233, 1234, 1235, 1236, 1238, 1240, 1242, 1244, 1246};
constexpr int kCheckBoxLabel = 1246;

// NoInsert keeps Enter from adding typed text to the list, so the list holds only the entries that
// code has put there.
CDorvaneComboBox* NewCombo(int id, bool editable, QWidget* parent) {
  auto* box = Named(new CDorvaneComboBox(parent), id);
  box->setEditable(editable);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMinimumContentsLength(24);
  return box;
}

QDateTimeEdit* NewPicker(int id, QWidget* parent) {
  auto* p = Named(new QDateTimeEdit(parent), id);
  p->setCalendarPopup(true);
  p->setDisplayFormat(QLocale::system().dateTimeFormat(QLocale::ShortFormat));
  return p;
}

// The order of the two entries carries meaning: OnEnd takes index 0 as the wanted state and
// anything else as its opposite.
void FillFixed(QComboBox* box, const char* first, const char* second) {
  box->clear();
  box->addItem(first);
  box->addItem(second);
}

// Index -1 (never chosen) shows the first entry.
void ShowChoice(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0); }

}  // namespace

// The session is held by reference and read at each opening, so it must outlive the dialog.
CSearchReqDialog::CSearchReqDialog(int mode, DorvaneSession& session, QWidget* parent)
    : CSearchDialog(search::kFindSection, parent), m_mode(mode), m_session(session) {
  setObjectName("147");
  Build();
}

CSearchReqDialog::~CSearchReqDialog() = default;

// Runs once, from the constructor. It creates widgets and connections only; texts, lists and
// visibility that depend on the mode or the session are set in InitControls at each opening.
void CSearchReqDialog::Build() {
  // Each connective stands at the left of the condition it joins, so the conditions take one
  // row each and the dialog fits a small screen.
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(2);
  int row = 0;
  size_t label = 0;
  // Each call takes the next id, so the order of calls decides which label gets which number. The
  // build uses one id per text row after the first and five more, so the twenty ids serve at most
  // sixteen text fields; a further row needs a further id.
  auto addLabel = [&](int at) {
    QLabel* l = MakeConnectiveLabel(kLabelIds[label++]);
    grid->addWidget(l, at, 0);
    return l;
  };
  // The first row has nothing before it to be joined to and gets no label. A value without a
  // second control spans both value columns.
  auto addCondition = [&](QCheckBox* check, QWidget* value, QWidget* extra = nullptr) {
    if (row > 0) addLabel(row);
    grid->addWidget(check, row, 1);
    if (extra) {
      grid->addWidget(value, row, 2);
      grid->addWidget(extra, row, 3);
    } else {
      grid->addWidget(value, row, 2, 1, 2);
    }
    ++row;
    // The signal is clicked, not toggled, because setChecked does not emit it. Otherwise
    // WriteControls would trigger ReadControls halfway through and overwrite m_set with controls
    // not yet written.
    connect(check, &QCheckBox::clicked, this, &CSearchReqDialog::OnConditionClicked);
  };
  // One index ties together kReqTextFields, m_text and m_set.text, so the three must keep the same
  // order.
  for (int i = 0; i < kReqTextFieldCount; ++i) {
    const ReqTextFieldInfo& f = kReqTextFields[static_cast<size_t>(i)];
    m_text[static_cast<size_t>(i)] = {Named(new QCheckBox(f.label, this), f.checkBox), NewCombo(f.valueControl, true, this)};
    addCondition(m_text[static_cast<size_t>(i)].check, m_text[static_cast<size_t>(i)].value);
    AddHistoryField(m_text[static_cast<size_t>(i)].value, f.historyKey);
  }
  m_pUserAttr = Named(new QCheckBox("User Attr.", this), 1119);
  m_pUserAttrList = NewCombo(1029, false, this);
  m_pUserAttrValue = NewCombo(1020, true, this);
  addCondition(m_pUserAttr, m_pUserAttrList, m_pUserAttrValue);
  // Only the value has a history; the attribute list is filled from the session instead.
  AddHistoryField(m_pUserAttrValue, "UserAttr");
  m_review = {Named(new QCheckBox("Review Req.", this), 1128), NewCombo(1037, false, this)};
  addCondition(m_review.check, m_review.value);
  m_lock = {Named(new QCheckBox("Lock", this), 1408), NewCombo(1079, false, this)};
  addCondition(m_lock.check, m_lock.value);

  // The date range on one of three dates.
  addLabel(row);
  auto* dates = new QHBoxLayout;
  m_pCreated = Named(new QRadioButton("Created", this), 1093);
  m_pUpdated = Named(new QRadioButton("Updated", this), 1096);
  m_pDue = Named(new QRadioButton("Due", this), 1099);
  for (QRadioButton* r : {m_pCreated, m_pUpdated, m_pDue}) {
    r->setAutoExclusive(false);  // "none" is a state of its own
    dates->addWidget(r);
    // With automatic exclusion off, the handler has to clear the other two buttons itself. The
    // choice reaches m_set only in OnEnd.
    connect(r, &QRadioButton::clicked, this, [this, r] {
      for (QRadioButton* other : {m_pCreated, m_pUpdated, m_pDue})
        if (other != r) other->setChecked(false);
      // A click on the button already chosen would switch it off, so it is set again; the user can
      // change the date kind but not return to none.
      r->setChecked(true);
    });
  }
  grid->addLayout(dates, row++, 1, 1, 3);
  // The two limits get no connective label of their own; the label beside the date buttons stands
  // for the whole range.
  m_pBefore = Named(new QCheckBox("before", this), 1103);
  m_pBeforeDate = NewPicker(1107, this);
  grid->addWidget(m_pBefore, row, 1);
  grid->addWidget(m_pBeforeDate, row++, 2, 1, 2);
  connect(m_pBefore, &QCheckBox::clicked, this, &CSearchReqDialog::OnConditionClicked);
  m_pAfter = Named(new QCheckBox("after", this), 1105);
  m_pAfterDate = NewPicker(1110, this);
  grid->addWidget(m_pAfter, row, 1);
  grid->addWidget(m_pAfterDate, row++, 2, 1, 2);
  connect(m_pAfter, &QCheckBox::clicked, this, &CSearchReqDialog::OnConditionClicked);

  // This row is laid out by hand because InitControls needs the label to hide it along with the
  // check box and its value.
  m_pCheckBoxLabel = addLabel(row);
  m_checkBox = {Named(new QCheckBox("CheckBox", this), 1409), NewCombo(1039, false, this)};
  grid->addWidget(m_checkBox.check, row, 1);
  grid->addWidget(m_checkBox.value, row++, 2, 1, 2);
  connect(m_checkBox.check, &QCheckBox::clicked, this, &CSearchReqDialog::OnConditionClicked);

  // Options, connective, direction, buttons.
  auto* side = new QVBoxLayout;
  m_pIgnoreCase = Named(new QCheckBox("Ignore Case", this), 1212);
  m_pExactMatch = Named(new QCheckBox("Exact &Match", this), 1449);
  m_pExclude = Named(new QCheckBox("E&xclude", this), 1258);
  m_pSubPackages = Named(new QCheckBox("Search Subpackages", this), 1214);
  m_pWholeWord = Named(new QCheckBox("Match whole word only", this), 1213);
  m_pWholeWord->setEnabled(false);
  for (QCheckBox* c : {m_pIgnoreCase, m_pExactMatch, m_pWholeWord, m_pExclude, m_pSubPackages}) side->addWidget(c);
  side->addWidget(MakeConnective());
  m_pDirection = Named(new QGroupBox("Direction", this), 1224);
  auto* directionLayout = new QHBoxLayout(m_pDirection);
  // Up and Down have the group box as parent, which limits their automatic exclusion to the two of
  // them.
  m_pUp = Named(new QRadioButton("Up", m_pDirection), 1442);
  m_pDown = Named(new QRadioButton("Down", m_pDirection), 1443);
  directionLayout->addWidget(m_pUp);
  directionLayout->addWidget(m_pDown);
  side->addWidget(m_pDirection);
  m_pRun = Named(new QPushButton("&Run", this), 1);
  m_pRun->setDefault(true);
  m_pRunNewTab = Named(new QPushButton("Run (New &Tab)", this), 1306);
  m_pAddCheck = Named(new QPushButton("Add Check", this), 1410);
  m_pCancel = Named(new QPushButton("&Cancel", this), 2);
  for (QPushButton* b : {m_pRun, m_pRunNewTab, m_pAddCheck, m_pCancel}) side->addWidget(b);
  side->addStretch();
  connect(m_pRun, &QPushButton::clicked, this, &CSearchReqDialog::accept);
  connect(m_pRunNewTab, &QPushButton::clicked, this, &CSearchReqDialog::EndWithNewTab);
  connect(m_pAddCheck, &QPushButton::clicked, this, &CSearchReqDialog::EndWithAddCheck);
  connect(m_pCancel, &QPushButton::clicked, this, &CSearchReqDialog::reject);

  auto* top = new QHBoxLayout(this);
  top->addLayout(grid, 1);
  top->addLayout(side);
}

// Must run before WriteControls, which looks up saved choices in the lists filled here.
void CSearchReqDialog::InitControls() {
  // A mode outside 0 to 3 gets the caption of mode 0; mode 3 gets string 665.
  setWindowTitle(QString::fromStdString(ResourceString(kCaptionByMode[m_mode >= 0 && m_mode <= 3 ? m_mode : 0])));
  const bool listMode = m_mode == kListFilterMode;
  m_pSubPackages->setEnabled(m_mode == kSearchTreeMode);
  const bool direction = m_mode == kFindMode;
  m_pDirection->setEnabled(m_mode != kSearchTreeMode);
  for (QWidget* w : {static_cast<QWidget*>(m_pDirection), static_cast<QWidget*>(m_pUp), static_cast<QWidget*>(m_pDown)})
    w->setVisible(direction);
  m_pRunNewTab->setVisible(listMode);
  // The check-box condition is offered only for Find and the list filter.
  const bool checkColumn = m_mode == kFindMode || listMode;
  for (QWidget* w : {static_cast<QWidget*>(m_checkBox.check), static_cast<QWidget*>(m_checkBox.value),
                     static_cast<QWidget*>(m_pCheckBoxLabel)})
    w->setVisible(checkColumn);
  m_pRun->setText(m_mode == kMatrixFilterMode ? "OK" : "&Run");
  const bool listCheckBox = COptionBoolStr::IsTrue(m_session.Option("ListCheckBox"));
  m_pAddCheck->setVisible(listMode && listCheckBox);

  // The list is rebuilt at each opening, with the attribute's id as item data, so that a choice
  // can be found again after the order has changed. Without attributes it stays empty and the
  // condition cannot be ticked.
  m_pUserAttrList->clear();
  if (const CUserAttributes* attributes = m_session.m_pUserAttributes.get())
    for (int i = 0; i < attributes->GetCount(); ++i)
      m_pUserAttrList->addItem(QString::fromStdString(attributes->GetAt(i)->GetName()), attributes->GetAt(i)->GetId());
  m_pUserAttr->setEnabled(m_pUserAttrList->count() > 0);
  FillFixed(m_review.value, "True", "False");
  FillFixed(m_lock.value, "Locked", "Unlock");
  FillFixed(m_checkBox.value, "Checked", "Uncheck");
  // The pickers start at the present moment at each opening.
  const QDateTime now = QDateTime::currentDateTime();
  m_pBeforeDate->setDateTime(now);
  m_pAfterDate->setDateTime(now);
}

// Copies m_set into the widgets without emitting clicked, so m_set stays intact while they are
// being filled.
void CSearchReqDialog::WriteControls() {
  for (size_t i = 0; i < m_text.size(); ++i) {
    m_text[i].check->setChecked(m_set.text[i].on);
    SetComboText(m_text[i].value, m_set.text[i].text);
  }
  m_pUserAttr->setChecked(m_set.userAttr.on);
  // The attribute is looked up by id first. If attribute 7 has moved from index 2 to 4, findData
  // gives 4; if it is gone, the old index 2 is tried, and ShowChoice falls back to the first entry
  // when the list is too short.
  int attrIndex = m_pUserAttrList->findData(m_set.userAttr.number);
  ShowChoice(m_pUserAttrList, attrIndex >= 0 ? attrIndex : m_set.userAttr.index);
  SetComboText(m_pUserAttrValue, m_set.userAttr.text);
  m_review.check->setChecked(m_set.review.on);
  ShowChoice(m_review.value, m_set.review.index);
  m_lock.check->setChecked(m_set.lock.on);
  ShowChoice(m_lock.value, m_set.lock.index);
  m_checkBox.check->setChecked(m_set.checkBox.on);
  ShowChoice(m_checkBox.value, m_set.checkBox.index);
  m_pBefore->setChecked(m_set.before.on);
  m_pAfter->setChecked(m_set.after.on);
  // With kDateNone all three stay unchecked.
  m_pCreated->setChecked(m_set.dateKind == kDateRegistered);
  m_pUpdated->setChecked(m_set.dateKind == kDateModified);
  m_pDue->setChecked(m_set.dateKind == kDateDue);
  m_pIgnoreCase->setChecked(m_set.ignoreCase);
  m_pExactMatch->setChecked(m_set.exactMatch);
  m_pExclude->setChecked(m_set.exclude);
  m_pWholeWord->setChecked(m_set.wholeWord);
  (m_bSearchUpward ? m_pUp : m_pDown)->setChecked(true);
  ShowConnective(m_set.useAnd);
  // Ticked at each opening whatever m_bIncludeSubPackages holds. Outside the tree mode the box is
  // disabled, so ReadControls then sets the member to true.
  m_pSubPackages->setChecked(true);
  // No click handler has run for the values just written, so both updates are called here.
  UpdateEnables();
  UpdateButtons();
  m_text[0].check->setFocus();
  // The flags tell how the dialog last ended and must not carry over into this opening.
  m_bNewTab = false;
  m_bAddCheck = false;
}

// Runs on clicks as well as at the end. The connective, direction, date kind, date limits,
// attribute id and wanted flags are not read here and keep their earlier values until OnEnd.
// Values of unticked conditions are read too, so their text is not lost.
void CSearchReqDialog::ReadControls() {
  for (size_t i = 0; i < m_text.size(); ++i) {
    m_set.text[i].on = m_text[i].check->isChecked();
    m_set.text[i].text = ComboText(m_text[i].value);
  }
  m_set.userAttr.on = m_pUserAttr->isChecked();
  m_set.userAttr.index = m_pUserAttrList->currentIndex();
  m_set.userAttr.text = ComboText(m_pUserAttrValue);
  m_set.review.on = m_review.check->isChecked();
  m_set.review.index = m_review.value->currentIndex();
  m_set.lock.on = m_lock.check->isChecked();
  m_set.lock.index = m_lock.value->currentIndex();
  m_set.checkBox.on = m_checkBox.check->isChecked();
  m_set.checkBox.index = m_checkBox.value->currentIndex();
  m_set.before.on = m_pBefore->isChecked();
  m_set.after.on = m_pAfter->isChecked();
  m_set.ignoreCase = m_pIgnoreCase->isChecked();
  m_set.exactMatch = m_pExactMatch->isChecked();
  m_set.exclude = m_pExclude->isChecked();
  m_set.wholeWord = m_pWholeWord->isChecked();
  m_bIncludeSubPackages = m_pSubPackages->isChecked();
  RemakeMatcher();
}

// Completes m_set with what ReadControls leaves out, and relies on the indexes it has just stored.
// The result is ignored, so Cancel keeps these values as well.
void CSearchReqDialog::OnEnd(bool) {
  m_set.useAnd = IsAndChosen();
  m_bSearchUpward = m_pUp->isChecked();
  m_set.dateKind = m_pCreated->isChecked() ? kDateRegistered
                   : m_pUpdated->isChecked() ? kDateModified
                   : m_pDue->isChecked()     ? kDateDue
                                             : kDateNone;
  // Both limits are taken even when their boxes are unticked. As the pickers restart at the
  // present moment, a limit from an earlier opening is replaced unless the user enters it again.
  // An invalid picker value is marked so, and DateAfter and DateBefore then answer false.
  m_set.after.date = {search::DateTimeToOle(m_pAfterDate->dateTime()), m_pAfterDate->dateTime().isValid()};
  m_set.before.date = {search::DateTimeToOle(m_pBeforeDate->dateTime()), m_pBeforeDate->dateTime().isValid()};
  // An empty list has index -1 and no data, which would turn the remembered id into 0.
  if (m_pUserAttrList->currentIndex() >= 0) m_set.userAttr.number = m_pUserAttrList->currentData().toInt();
  // Choosing "False" gives index 1 and so wanted = false; "Unlock" and "Uncheck" work the same way
  // below.
  m_set.review.wanted = m_set.review.index == 0;
  m_set.lock.wanted = m_set.lock.index == 0;
  m_set.checkBox.wanted = m_set.checkBox.index == 0;
  // Needed again, since the matcher made in ReadControls was built before the values above were
  // set.
  RemakeMatcher();
}

// Reading comes first because UpdateButtons asks HasCondition, which looks at m_set and not at the
// check boxes.
void CSearchReqDialog::OnConditionClicked() {
  ReadControls();
  UpdateEnables();
  UpdateButtons();
}

// A value can be edited only while its condition is ticked; disabling it leaves its text and
// selection in place.
void CSearchReqDialog::UpdateEnables() {
  for (Row& r : m_text) r.value->setEnabled(r.check->isChecked());
  const bool attr = m_pUserAttr->isChecked();
  m_pUserAttrList->setEnabled(attr);
  m_pUserAttrValue->setEnabled(attr);
  for (Row* r : {&m_review, &m_lock, &m_checkBox}) r->value->setEnabled(r->check->isChecked());
  m_pBeforeDate->setEnabled(m_pBefore->isChecked());
  m_pAfterDate->setEnabled(m_pAfter->isChecked());
}

// Without a condition the dialog can only be cancelled. The new-tab button needs the list filter
// mode as well.
void CSearchReqDialog::UpdateButtons() {
  const bool any = HasCondition();
  m_pRun->setEnabled(any);
  m_pAddCheck->setEnabled(any);
  m_pRunNewTab->setEnabled(any && m_mode == kListFilterMode);
}

// Changes m_set only, so the preset shows in the widgets at the next opening. While the dialog is
// open, the next ReadControls would replace it. The matcher is remade even when the attribute is
// refused.
bool CSearchReqDialog::SetCondition(int attributeNumber, const std::string& value) {
  const bool known = m_set.SetCondition(attributeNumber, value);
  RemakeMatcher();
  return known;
}

// The subpackage choice given here lasts for searches run without the dialog, since an opening
// ticks that box afresh.
void CSearchReqDialog::SetSearchOptions(bool useAnd, bool includeSubPackages, bool exclude, bool exactMatch) {
  m_set.useAnd = useAnd;
  m_bIncludeSubPackages = includeSubPackages;
  m_set.exclude = exclude;
  m_set.exactMatch = exactMatch;
  RemakeMatcher();
}

bool CSearchReqDialog::MatchRecord(const valdo::ui::ReportRecord* record, const valdo::ui::ReportColumn* checkColumn) {
  const CSearchRecord* row = SearchRecordOf(record);
  // A row without a requirement is still passed to the matcher, as null and with its check state.
  // The local pointer keeps the reference alive during the call.
  valdo::com::ComPtr<tessaly::_Requirement> requirement = row ? row->GetRequirement() : nullptr;
  return m_matcher.Matches(requirement.Get(), IsRecordChecked(record, checkColumn));
}

bool CSearchReqDialog::MatchRequirement(valdo::com::ComPtr<tessaly::_Requirement> requirement) {
  // The qualification is needed: inside the class the plain name finds this member, which hides
  // the free function.
  return dorvane::MatchRequirement(m_matcher, requirement);
}

std::string CSearchReqDialog::BuildConditionText() const {
  // The attributes may be null, as InitControls also allows for.
  return m_set.BuildConditionText(m_session.m_pUserAttributes.get());
}

}  // namespace dorvane

#include "moc_searchreqdialog.cpp"
