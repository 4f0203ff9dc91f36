/*
 * Loads the project's status roles, defaults and ID numbering into widgets, records in a set of
 * flags what the user touches, and writes the settings back on apply. OnApply finishes its checks
 * and the renumbering question before WriteSettings runs, so a refusal returns before an option or
 * counter is written. WriteSettings stores the options, then the scheme and counters, and
 * renumbers last, when the new scheme is already in place. The flags are cleared after a
 * successful apply, so a second apply without edits writes nothing.
 */
#include "options/optionstatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "controls/confirmrenumbering.h"
#include "controls/dorvanecombobox.h"
#include "controls/progresswindow.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optiontexts.h"
#include "options/requirementlocks.h"
#include "options/statussettingsrules.h"
#include "shell/messagebox.h"
#include "shell/waitcursor.h"
#include "tessaly/elementlist.h"
#include "tessaly/idcounter.h"
#include "tessaly/package.h"
#include "tessaly/refinfo.h"

namespace dorvane {

namespace win = valdo::win;

namespace {
constexpr int kHintIdScheme = 3;
constexpr int kHintStatusRoles = 10;
constexpr int kMsgLocksRefused = 625;
constexpr int kMsgInternalError = 448;
constexpr int kCounterChars = 9;
constexpr int kRefTypeRequirementCategory = 7;

// Option keys of the page: part of the project's stored options.
constexpr const char* kInitialStatus = "InitialStatus";
// Holds the status shown in the "Reviewed Status" box; key and label use different words.
constexpr const char* kFinishStatus = "FinishStatus";
constexpr const char* kApproveStatus = "ApproveStatus";
constexpr const char* kInitialType = "InitialType";
constexpr const char* kInitialVersion = "InitialVersion";
constexpr const char* kInitialPhase = "InitialPhase";


// The selected entry's text; "" without a selection.
std::string SelectedText(const CDorvaneComboBox* box) {
  return box->currentIndex() >= 0 ? S(box->currentText()) : std::string();
}

void ShowMessage(uint32_t id) { ShowMessageBox(OptionText(id), win::MB_OK | win::MB_ICONEXCLAMATION); }

// Returns the button pressed and reports through fromCurrentValue whether numbering goes on from
// the present counters. A callback set in the context takes the place of the dialog.
int AskRenumbering(const OptionContext& context, QWidget* parent, bool& fromCurrentValue) {
  if (context.confirmRenumbering) return context.confirmRenumbering(parent, fromCurrentValue);
  CConfirmRenumbering dialog(parent);
  int answer = dialog.DoModal();
  fromCurrentValue = dialog.IsFromCurrentValue() != 0;
  return answer;
}
}  // namespace

COptionStatus::COptionStatus(const OptionContext& context, QWidget* parent)
    : OptionPage(tr("Status and Initial Values"), parent), context_(context) {
  setObjectName("StatusAndInitialValues");
}

// Numbers outside 1 to 4, including the 0 that stands for numbering switched off, give nullptr, so
// callers that use the result directly must stay in range.
QRadioButton* COptionStatus::SchemeButton(int scheme) const {
  switch (scheme) {
    case 1: return all_;
    case 2: return byCategory_;
    case 3: return byPackage_;
    case 4: return byHierarchy_;
    default: return nullptr;
  }
}

void COptionStatus::MakeWidgets() {
  auto combo = [this](const char* id) {
    auto* box = new CDorvaneComboBox(this);
    box->setObjectName(id);
    return box;
  };
  auto edit = [this](const char* id, int length, bool digits) {
    auto* e = new QLineEdit(this);
    e->setObjectName(id);
    e->setMaxLength(length);
    if (digits) {
      // The pattern accepts the empty text as well, so a number field can be cleared and its text
      // may reach the apply as "".
      e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
      e->setAlignment(Qt::AlignRight);
    }
    return e;
  };
  initial_ = combo("1144");
  reviewed_ = combo("1149");
  approved_ = combo("1151");
  type_ = combo("1154");
  version_ = edit("1147", 32767, false);
  phase_ = edit("1255", 32767, false);
  numbering_ = new QCheckBox(tr("ID Numbering"), this);
  numbering_->setObjectName("1129");
  // The four radio buttons exclude each other only because they share this page as parent; moving
  // some into another parent would split the group.
  all_ = new QRadioButton(tr("All"), this);
  all_->setObjectName("1092");
  byCategory_ = new QRadioButton(tr("by Requirement Category"), this);
  byCategory_->setObjectName("1095");
  byPackage_ = new QRadioButton(tr("by Package"), this);
  byPackage_->setObjectName("1466");
  byHierarchy_ = new QRadioButton(tr("by Hierarchy style"), this);
  byHierarchy_->setObjectName("1467");
  tlCounter_ = edit("1139", kCounterChars, true);
  masterCounter_ = edit("1464", kCounterChars, true);
  separator_ = edit("1463", 1, false);
  childFormat_ = edit("1465", 4, true);

  auto* roles = new QGridLayout;
  const struct {
    const char* label;
    QWidget* field;
  } rows[] = {{"Initial Status:", initial_},   {"Reviewed Status:", reviewed_}, {"Approved Status:", approved_},
              {"Default Type:", type_},        {"Default Version:", version_},  {"Default Phase:", phase_}};
  int r = 0;
  for (const auto& row : rows) {
    roles->addWidget(new QLabel(tr(row.label), this), r, 0);
    roles->addWidget(row.field, r++, 1);
  }
  auto* ids = new QGridLayout;
  ids->addWidget(numbering_, 0, 0, 1, 4);
  ids->addWidget(all_, 1, 0);
  ids->addWidget(tlCounter_, 1, 1);
  ids->addWidget(byCategory_, 2, 0);
  ids->addWidget(byPackage_, 3, 0);
  ids->addWidget(byHierarchy_, 4, 0);
  ids->addWidget(masterCounter_, 4, 1);
  ids->addWidget(separator_, 4, 2);
  ids->addWidget(childFormat_, 4, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(roles);
  layout->addLayout(ids);
  layout->addStretch();

  // The signals connected here come from user action, not from setText, setChecked or
  // setCurrentIndex, so loading values into the widgets does not mark the page as changed.
  for (CDorvaneComboBox* box : {initial_, reviewed_, approved_})
    connect(box, &QComboBox::activated, this, [this] {
      statusesChanged_ = true;
      MarkChanged();
    });
  connect(type_, &QComboBox::activated, this, &COptionStatus::MarkChanged);
  for (QLineEdit* e : {version_, phase_}) connect(e, &QLineEdit::textEdited, this, &COptionStatus::MarkChanged);
  for (QLineEdit* e : {tlCounter_, masterCounter_, separator_, childFormat_})
    connect(e, &QLineEdit::textEdited, this, [this, e] {
      // An edit in one of these four fields can raise the renumbering question on apply. The two
      // Typed flags record in addition which running counter may be overwritten.
      counterEdited_ = true;
      if (e == tlCounter_) tlCounterTyped_ = true;
      if (e == masterCounter_) masterCounterTyped_ = true;
      MarkChanged();
    });
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{numbering_, all_, byCategory_, byPackage_, byHierarchy_})
    connect(b, &QAbstractButton::clicked, this, &COptionStatus::OnIDSchemeClicked);
}

void COptionStatus::MarkChanged() {
  // OnApply tests this flag before it writes; SetModified only informs the sheet.
  changed_ = true;
  SetModified();
}

void COptionStatus::OnInitPage() {
  changed_ = counterEdited_ = statusesChanged_ = schemeChanged_ = renumberNeeded_ = false;
  // Without an open project the page turns read-only and shows fixed sample values in the ID
  // fields; neither session nor counter is read.
  if (!context_.projectOpen || !context_.data) {
    SetReadOnly();
    tlCounter_->setText("001");
    masterCounter_->setText("001");
    separator_->setText("-");
    childFormat_->setText("0");
    ApplyReadOnly();
    return;
  }
  ApplyReadOnly();
  auto counter = context_.data->GetAutoIDCounter();
  bool numbering = counter->get_Enabled();
  storedScheme_ = counter->get_AutoIDType();
  numbering_->setChecked(numbering);
  // Types 2 to 4 check their own button. Any other value checks "All" and is remembered as 1 with
  // numbering on or 0 with it off, so a stored 0 with numbering off stays 0 for the later
  // comparison in OnIDSchemeClicked.
  if (storedScheme_ >= 2 && storedScheme_ <= 4) {
    SchemeButton(storedScheme_)->setChecked(true);
  } else {
    all_->setChecked(true);
    storedScheme_ = numbering ? 1 : 0;
  }
  tlCounter_->setText(Q(counter->get_TLIDCounter()));
  masterCounter_->setText(Q(counter->get_HierarchyMasterCounter()));
  separator_->setText(Q(counter->get_HierarchySeparator()));
  childFormat_->setText(Q(counter->get_HierarchyChildFormat()));
  if (context_.session) {
    version_->setText(Q(context_.session->Option(kInitialVersion)));
    phase_->setText(Q(context_.session->Option(kInitialPhase)));
  }
  // The boxes need their entries before a stored name can be selected in them.
  FillStatusAndTypeLists();
  SelectStored(initial_, kInitialStatus);
  SelectStored(approved_, kApproveStatus);
  SelectStored(reviewed_, kFinishStatus);
  SelectStored(type_, kInitialType);
  UpdateControlStates();
}

void COptionStatus::SelectStored(CDorvaneComboBox* box, const char* key) {
  if (!context_.session) return;
  // Searched directly rather than read through Option, so a key that is not stored leaves the
  // box's selection as it is.
  auto it = context_.session->OptionMap.find(key);
  if (it != context_.session->OptionMap.end()) box->SelectExact(-1, Q(it->second));
}

// Rebuilds the entries from the project's present names and restores each selection by its text,
// not its index, because names may have been added, removed or moved.
void COptionStatus::FillStatusAndTypeLists() {
  if (!context_.data) return;
  auto refill = [](CDorvaneComboBox* box, const std::vector<std::string>& names) {
    QString shown = box->currentIndex() >= 0 ? box->currentText() : QString();
    box->clear();
    for (const std::string& n : names) box->addItem(Q(n));
    if (shown.isEmpty()) {
      // QComboBox selects the first item added to an empty box; without this reset a box with no
      // choice would seem to hold the first name.
      box->setCurrentIndex(-1);
    } else {
      box->SelectExact(-1, shown);
    }
  };
  for (CDorvaneComboBox* box : {initial_, reviewed_, approved_}) refill(box, context_.data->m_aStatusNames);
  refill(type_, context_.data->m_aTypeNames);
}

int COptionStatus::CheckedScheme() const {
  for (int scheme = 1; scheme <= 4; ++scheme)
    if (SchemeButton(scheme)->isChecked()) return scheme;
  // Falls back to "All" if no button is checked, so the result stays within 1 to 4; whether
  // numbering is on must be tested separately.
  return 1;
}

void COptionStatus::UpdateControlStates() {
  // A read-only page must stop here, or the lines below would enable buttons that ApplyReadOnly
  // has disabled.
  if (IsReadOnly()) return;
  bool numbering = numbering_->isChecked();
  for (int scheme = 1; scheme <= 4; ++scheme) SchemeButton(scheme)->setEnabled(numbering);
  // With "by Hierarchy style" checked, this counter is disabled and the three hierarchy fields are
  // enabled; with "All" it is the reverse, and with category or package all four are off.
  tlCounter_->setEnabled(numbering && all_->isChecked());
  for (QLineEdit* e : {masterCounter_, separator_, childFormat_}) e->setEnabled(numbering && byHierarchy_->isChecked());
}

void COptionStatus::OnIDSchemeClicked() {
  UpdateControlStates();
  MarkChanged();
  schemeChanged_ = true;
  // A scheme click drops the mark of earlier counter edits, so the renumbering question now
  // depends on the scheme alone until a counter field is edited again. The Typed flags stay set.
  counterEdited_ = false;
  // Compares with the scheme last loaded or applied, not with the button checked before this
  // click, so clicking away and back is judged by the final choice.
  renumberNeeded_ = StatusSettingsRules::RenumberNeeded(numbering_->isChecked(), storedScheme_, CheckedScheme());
}

void COptionStatus::ApplyReadOnly() {
  // Does nothing on an editable page, so callers need not test first. The null check covers a call
  // before MakeWidgets has run.
  if (!IsReadOnly() || !initial_) return;
  for (QWidget* w : std::initializer_list<QWidget*>{initial_, reviewed_, approved_, type_, version_, phase_, numbering_,
                                                    all_, byCategory_, byPackage_, byHierarchy_})
    w->setEnabled(false);
  for (QLineEdit* e : {tlCounter_, masterCounter_, separator_, childFormat_}) e->setReadOnly(true);
}

bool COptionStatus::CheckStatusValues(const std::string& initial, const std::string& reviewed,
                                      const std::string& approved, const std::string& type) {
  // The rules return 0 or the number of the message to show. Through the callback they can
  // question the other pages, such as Types, which answers from its list being edited.
  uint32_t refusal = StatusSettingsRules::CheckStatusValues(
      initial, reviewed, approved, type, [this](int code, const std::string& name) { return QuerySiblings(code, name); });
  if (refusal == 0) return true;
  ShowMessage(refusal);
  return false;
}

bool COptionStatus::CheckStoredStatusValues() {
  const DorvaneSession* s = context_.session;
  // No session counts as a failed check.
  if (!s) return false;
  // Takes the stored values, not the boxes: Cancel drops the edits, and these are the settings
  // that remain.
  return CheckStatusValues(s->Option(kInitialStatus), s->Option(kFinishStatus), s->Option(kApproveStatus),
                           s->Option(kInitialType));
}

bool COptionStatus::OnQueryCancel() { return QuerySiblings(sibling::kMayCancel) == 0; }

intptr_t COptionStatus::OnQuerySiblings(int code, const std::string& name) {
  const DorvaneSession* s = context_.session;
  switch (code) {
    case sibling::kMayCancel:
      // Unsaved lists on another page refuse the close first, before the stored statuses are
      // checked.
      if (QuerySiblings(sibling::kUnsavedLists) == 1) return 1;
      // Without a project there are no stored settings to hold the sheet open for.
      if (!context_.projectOpen) return 0;
      return CheckStoredStatusValues() ? 0 : 1;
    case sibling::kTypeInUse:
      // Both the stored default and the current selection count. With "A" stored and "B" selected
      // but not applied, each of the two is reported as in use.
      return (s && name == s->Option(kInitialType)) || name == SelectedText(type_) ? 1 : 0;
    case sibling::kStatusInUse:
      if (s && (name == s->Option(kInitialStatus) || name == s->Option(kFinishStatus) ||
                name == s->Option(kApproveStatus)))
        return 1;
      return name == SelectedText(initial_) || name == SelectedText(reviewed_) || name == SelectedText(approved_) ? 1 : 0;
    case sibling::kReloadLists:
      FillStatusAndTypeLists();
      // The default type is selected again from the stored option, while the three status boxes
      // keep what they showed before the refill.
      SelectStored(type_, kInitialType);
      return 0;
    default:
      return 0;
  }
}

bool COptionStatus::OnApply() {
  const bool numbering = numbering_->isChecked();
  if (uint32_t refusal = StatusSettingsRules::CheckSeparator(numbering, byHierarchy_->isChecked(), S(separator_->text()))) {
    ShowMessage(refusal);
    return false;
  }
  if (!context_.projectOpen || !context_.data) return true;
  CDorvaneData& data = *context_.data;

  // Declared at function level so that locks taken below are still held while WriteSettings saves
  // the requirements.
  RequirementLocks locks(data);
  Renumber answer = Renumber::NotAsked;
  bool asked = false;
  // Asks only with numbering on, after a scheme change that calls for it or an edited counter
  // field, and when the data reports a requirement concerned. Switching numbering off therefore
  // never asks.
  if (numbering && (renumberNeeded_ || counterEdited_) && data.HasRequirementWithoutPackageAutoID()) {
    bool fromCurrent = false;
    int button = AskRenumbering(context_, this, fromCurrent);
    // Cancel ends the apply with nothing written. No goes on with the new settings but leaves
    // existing IDs alone.
    if (button == win::IDCANCEL) return false;
    asked = true;
    if (button == win::IDYES) {
      // Locks are taken only in a project with user security, and before any write, so a refusal
      // here changes no setting.
      if (data.m_bUserSecurity && !locks.Take(data.m_pRootPackage)) {
        ShowMessage(kMsgLocksRefused);
        return false;
      }
      answer = fromCurrent ? Renumber::FromCurrentValue : Renumber::FromOne;
    } else {
      answer = Renumber::No;
    }
  }

  // The Types page reloads the project's type names when it commits, so the lists are refreshed
  // before the selections are read and checked.
  FillStatusAndTypeLists();
  if (!CheckStatusValues(SelectedText(initial_), SelectedText(reviewed_), SelectedText(approved_), SelectedText(type_))) return false;
  // An untouched page is still checked above but writes nothing. Whatever raises the renumbering
  // question also sets changed_, so a Yes cannot be lost here.
  if (!changed_) return true;
  WriteSettings(answer, asked);
  locks.Release();
  changed_ = counterEdited_ = renumberNeeded_ = schemeChanged_ = false;
  tlCounterTyped_ = masterCounterTyped_ = false;
  return true;
}

void COptionStatus::WriteSettings(Renumber answer, bool asked) {
  CDorvaneData& data = *context_.data;
  DorvaneSession& session = *context_.session;
  session.OptionMap[kInitialStatus] = SelectedText(initial_);
  session.OptionMap[kFinishStatus] = SelectedText(reviewed_);
  session.OptionMap[kApproveStatus] = SelectedText(approved_);
  session.OptionMap[kInitialType] = SelectedText(type_);
  session.OptionMap[kInitialVersion] = S(version_->text());
  session.OptionMap[kInitialPhase] = S(phase_->text());
  if (data.m_pRequirementAttributeFactory)
    data.m_pRequirementAttributeFactory->ApplyProjectDefaults(
        {session.m_strLoginUserName, data.m_aPriorityNames, data.m_aStatusNames, data.m_aTypeNames});

  auto counter = data.GetAutoIDCounter();
  // From here on 0 means numbering off, and it is stored as the ID type in that form.
  int scheme = numbering_->isChecked() ? CheckedScheme() : 0;
  // An untouched field must not be written. If the sheet opened showing 007 and other users have
  // since moved the counter to 012, writing the field would hand out 007 to 011 again.
  if (scheme == 1 && tlCounterTyped_) counter->put_TLIDCounter(S(tlCounter_->text()));
  if (scheme == 4) {
    if (masterCounterTyped_) counter->put_HierarchyMasterCounter(S(masterCounter_->text()));
    // Separator and child format are settings, not running counters, so they are written for this
    // scheme whether edited or not.
    counter->put_HierarchySeparator(S(separator_->text()));
    counter->put_HierarchyChildFormat(S(childFormat_->text()));
  }
  // Later clicks are now compared with the scheme just applied.
  storedScheme_ = scheme;
  counter->put_AutoIDType(static_cast<int16_t>(scheme));
  counter->Update();

  data.ApplyStatusSettings(statusesChanged_);
  data.LoadStatusColors();
  if (statusesChanged_) {
    // Sent after the settings and colours are loaded, so views that respond find the new roles.
    // The flag is cleared here, since OnApply does not reset it.
    SendOptionsHint(context_, kHintStatusRoles);
    statusesChanged_ = false;
  }
  {
    WaitCursor wait;
    if (answer == Renumber::FromOne || answer == Renumber::FromCurrentValue)
      RenumberRequirements(scheme, answer == Renumber::FromCurrentValue);
  }
  // Comes after the renumbering, so views refresh once the new IDs exist. It is also sent when the
  // question was answered No.
  if (schemeChanged_ || asked) SendOptionsHint(context_, kHintIdScheme);
}

void COptionStatus::RenumberRequirements(int scheme, bool fromCurrentValue) {
  CDorvaneData& data = *context_.data;
  auto counter = data.GetAutoIDCounter();
  // Numbering from 1 first resets the counters the scheme draws from: one for "All", one per
  // category, one per package, or the hierarchy master. Otherwise they go on from where they
  // stand.
  if (!fromCurrentValue) {
    switch (scheme) {
      case 1:
        counter->put_TLIDCounter(StatusSettingsRules::ResetCounter(S(tlCounter_->text())));
        counter->Update();
        break;
      case 2:
        if (auto refInfo = data.m_pRefInfo) {
          // The call with the type starts the walk, and calls with 0 fetch the next object until a
          // null one ends it. The position is kept in refInfo, so the loop body must not start
          // another walk.
          for (auto o = refInfo->GetReferenceInfoObject(kRefTypeRequirementCategory); o;
               o = refInfo->GetReferenceInfoObject(0))
            if (auto category = o.As<tessaly::_RequirementCategory>())
              category->put_IDCounter(StatusSettingsRules::ResetCounter(category->get_IDCounter()));
          refInfo->Update(kRefTypeRequirementCategory);
        }
        break;
      case 3:
        data.ClearEachPackageAutoIDCounter();
        break;
      case 4:
        counter->put_HierarchyMasterCounter(StatusSettingsRules::ResetCounter(S(masterCounter_->text())));
        counter->Update();
        break;
      default:
        break;
    }
  }
  // Stays true without a root package: there is nothing to renumber, and no error is shown.
  bool reassigned = true;
  if (data.m_pRootPackage) {
    // Every requirement is saved again: the window counts them and repaints between them.
    CProgressWindow progress(this, QStringLiteral("ID reassign"), 0);
    // The inner block ends the progress window before an error message can appear.
    reassigned = data.m_pRootPackage->ReAssignID();
  }
  if (!reassigned) ShowMessageBox(ErrorOccurredText(OptionText(kMsgInternalError)), win::MB_OK | win::MB_ICONERROR);
  // Done after a failure too, so views and fields show the IDs and counters as they now stand.
  if (context_.refreshAllRequirements) context_.refreshAllRequirements();
  tlCounter_->setText(Q(counter->get_TLIDCounter()));
  masterCounter_->setText(Q(counter->get_HierarchyMasterCounter()));
  childFormat_->setText(Q(counter->get_HierarchyChildFormat()));
}

}  // namespace dorvane

#include "moc_optionstatus.cpp"
