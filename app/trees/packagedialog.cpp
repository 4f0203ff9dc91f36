/*
 * Shows and saves the properties of one package, or of a new one when the package handle is 0.
 * DoModal calls InitData to fill the widgets and take the package's lock, then runs the dialog;
 * OnOK gathers the widgets through the virtual Form and passes the result with the callbacks in
 * `steps` to SavePackage, which does the writing. The dialog is itself the CPackageProperty that
 * holds the handles, so these must be set before InitData. readOnly_ keeps OK disabled, and
 * lockTaken_ records whether the lock must be given back.
 */
#include "trees/packagedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "tessaly/elementlist.h"
#include "controls/confirmrenumbering.h"
#include "controls/dorvanecolorcombobox.h"
#include "controls/progresswindow.h"
#include "controls/xedit.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/commands/framecommands.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/idcounter.h"
#include "tessaly/package.h"
#include "resources/qtext.h"

namespace dorvane {
namespace {

// Only under this counter type can the check box and counter of a non-root package be edited;
// otherwise InitData blocks both.
constexpr int kPerPackageCounter = 3;
// Session options whose key starts with this each stand for one layout; the rest of the key is the
// name shown.
constexpr const char* kLayoutPrefix = "RequirementListItemList_";


// A text that is not in the list leaves the selection alone, so the first entry chosen earlier by
// InitData stays.
void SelectText(QComboBox& combo, const std::string& text) {
  const int i = combo.findText(Q(text), Qt::MatchExactly);
  if (i >= 0) combo.setCurrentIndex(i);
}

}  // namespace

CPackagePropertyDialog::CPackagePropertyDialog(CMainFrame& frame, QWidget* parent)
    : CPackagePropertyDialog(frame, false, parent) {}

// Only builds and connects the widgets; no package is read here. For the root package
// counterCheck_ and category_ stay null, which is why the other methods test them before use.
CPackagePropertyDialog::CPackagePropertyDialog(CMainFrame& frame, bool root, QWidget* parent)
    : QDialog(parent), CPackageProperty(*frame.Data()), frame_(frame), root_(root) {
  setObjectName(root ? "245" : "154");
  setWindowTitle(root ? "Root Package Properties" : "Package Properties");
  auto* layout = new QVBoxLayout(this);
  form_ = new QFormLayout;
  layout->addLayout(form_);
  name_ = new CXEdit(this);
  name_->setObjectName("1068");
  id_ = new CXEdit(this);
  id_->setObjectName("1062");
  counter_ = new CXEdit(this);
  counter_->setObjectName("1340");
  counter_->SetNumberOnly(true);
  // The largest entry, 999999999, still fits a signed 32-bit integer.
  counter_->setMaxLength(9);
  list_ = new CDorvaneColorComboBox(this);
  list_->setObjectName("1010");
  summary_ = new CXMultiLineEdit(this);
  summary_->setObjectName("1138");
  form_->addRow("Name:", name_);
  form_->addRow("ID:", id_);
  if (!root) {
    counterCheck_ = new QCheckBox("Auto ID Counter:", this);
    counterCheck_->setObjectName("1129");
    form_->addRow(counterCheck_, counter_);
  } else {
    form_->addRow("Auto ID Counter:", counter_);
  }
  form_->addRow("ListItem Name:", list_);
  if (!root) {
    category_ = new CDorvaneColorComboBox(this);
    category_->setObjectName("1023");
    form_->addRow("Category:", category_);
  }
  form_->addRow("Summary:", summary_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName("1");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
  layout->addWidget(buttons);
  // OK goes to OnOK and not straight to accept, so a refused save leaves the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // textEdited reports typing but not texts set by the program, so filling the fields does not
  // count as a change. The same holds for activated on the combo boxes.
  for (CXEdit* edit : {name_, id_, counter_}) connect(edit, &QLineEdit::textEdited, this, [this] { Changed(); });
  connect(summary_, &CXMultiLineEdit::userChanged, this, [this] { Changed(); });
  connect(list_, &QComboBox::activated, this, [this] { Changed(); });
  if (category_) connect(category_, &QComboBox::activated, this, [this] { Changed(); });
  // clicked is not emitted by setChecked, so InitData has to set the counter's enabled state
  // itself.
  if (counterCheck_)
    connect(counterCheck_, &QCheckBox::clicked, this, [this](bool ticked) {
      counter_->setEnabled(ticked);
      Changed();
    });

  // These defaults capture the dialog, so a copy of `steps` must not be called after the dialog is
  // gone. A caller may replace single entries before OnOK runs.
  steps.confirmRenumbering = [this] {
    CConfirmRenumbering ask(this);
    const int answer = ask.DoModal();
    using A = PackageSaveSteps::Answer;
    // An answer other than Yes or No counts as Cancel, and SavePackage then stops before writing.
    return std::make_pair(answer == valdo::win::IDYES ? A::Yes : answer == valdo::win::IDNO ? A::No : A::Cancel,
                          ask.IsFromCurrentValue() != 0);
  };
  steps.askReassign = [] {
    // The third button, Cancel, is the default, so pressing Enter by habit renumbers nothing.
    const int answer = ShowMessageBox(ResourceString(524), valdo::win::MB_YESNOCANCEL | valdo::win::MB_DEFBUTTON3);
    using A = PackageSaveSteps::Answer;
    return answer == valdo::win::IDYES ? A::Yes : answer == valdo::win::IDNO ? A::No : A::Cancel;
  };
  steps.message = [](const std::string& text) { ShowMessageBox(text); };
  steps.log = [](const std::string& line) { TraceLog("%s", line.c_str()); };
  steps.reassign = [this](valdo::com::ComPtr<tessaly::_Package> p) {
    // Every requirement below is saved again: the window counts them and repaints between them.
    CProgressWindow progress(this, QStringLiteral("ID reassign"), 0);
    return p->ReAssignID();
  };
  steps.refreshBelow = [this](valdo::com::ComPtr<tessaly::_Package> p) { RefreshElementsRecursive(frame_, p->GetChildList()); };
  steps.broadcast = [this](int kind, int32_t handle) { frame_.UpdateAllViews(kind, static_cast<int64_t>(handle)); };
}

// Covers a dialog destroyed without passing through done, for example after InitData alone.
CPackagePropertyDialog::~CPackagePropertyDialog() {
  if (lockTaken_)
    if (auto p = GetPackage()) p->SetExclusiveLock(false);
}

// Qt routes both accept and reject through done, so the lock is given back however the dialog
// ends, and before exec returns.
void CPackagePropertyDialog::done(int result) {
  if (lockTaken_) {
    if (auto p = GetPackage()) p->SetExclusiveLock(false);
    // Keeps the destructor from releasing the lock a second time.
    lockTaken_ = false;
  }
  QDialog::done(result);
}

// Does not compare with the stored values: typing a text back to what it was still leaves OK
// enabled.
void CPackagePropertyDialog::Changed() {
  if (!readOnly_) ok_->setEnabled(true);
}

// One-way: nothing sets readOnly_ back. It may run several times during one InitData, which does
// no harm.
void CPackagePropertyDialog::SetReadOnly() {
  readOnly_ = true;
  for (CXEdit* edit : {name_, id_, counter_}) edit->SetReadOnly(true);
  summary_->SetReadOnly(true);
  if (counterCheck_) counterCheck_->setEnabled(false);
  list_->setEnabled(false);
  if (category_) category_->setEnabled(false);
}

// Call it once per dialog, because the combo entries are appended without clearing. The order
// matters: the package is refreshed before its values are read, and the lists are filled before an
// entry is selected.
void CPackagePropertyDialog::InitData() {
  DorvaneSession& session = frame_.Session();
  // The option holds a decimal number. Empty or non-numeric text parses to 0, and the fields then
  // keep their usual colour.
  if (const auto color = static_cast<COLORREF>(std::strtoul(session.Option("ModifiedBkColor").c_str(), nullptr, 10))) {
    for (CXEdit* edit : {name_, id_, counter_}) edit->SetModifiedBkColor(color);
    summary_->SetModifiedBkColor(color);
  }
  auto counterType = data_.GetAutoIDCounter();
  const bool perPackage = counterType && counterType->get_AutoIDType() == kPerPackageCounter;
  if (counterCheck_ && !perPackage) {
    counterCheck_->setEnabled(false);
    counter_->SetReadOnly(true);
  }
  auto package = GetPackage();
  if (package) {
    // After a failed refresh the values the package still holds are shown, but only for reading.
    if (!package->Refresh()) {
      TraceLog("CPackageProperty::InitData Refresh false");
      ShowMessageBox(ResourceString(239));
      SetReadOnly();
    }
    id_->SetText(Q(package->get_ID()));
    name_->SetText(Q(package->get_Name()));
    summary_->SetText(Q(package->get_Note()));
    counter_->SetText(Q(package->GetPackageAutoIDCounter()));
    if (counterCheck_ && perPackage) {
      counterCheck_->setChecked(package->GetPackageAutoIDEnable());
      // Form treats a disabled counter as not editable, so with the box cleared the counter is not
      // saved.
      counter_->setEnabled(counterCheck_->isChecked());
    }
    if (package->IsLocked() || package->IsInTrash()) SetReadOnly();
  } else {
    // The text is only shown: the disabled field keeps it out of the save of a new package.
    counter_->SetText("001");
    counter_->setEnabled(false);
  }
  // The layout choices: inherit only below a parent.
  const bool hasParent = package ? package->get_ParentTLAID() != 0 : true;
  // Whatever lands at index 0 means "no tag" to SavePackage. Without a parent that is string 455,
  // as the inherit entry is left out.
  if (hasParent) list_->addItem(Q(ResourceString(546)));
  list_->addItem(Q(ResourceString(455)));
  // The key "RequirementListItemList_Short" adds the entry "Short".
  for (const auto& [key, value] : session.OptionMap)
    if (key.rfind(kLayoutPrefix, 0) == 0) list_->addItem(Q(key.substr(std::string(kLayoutPrefix).size())));
  list_->setCurrentIndex(0);
  if (category_) {
    category_->addItem(Q(ResourceString(546)));
    category_->addItem(Q(ResourceString(673)));
    for (const std::string& name : data_.m_aCategoryNames) category_->addItem(Q(name));
    category_->setCurrentIndex(0);
  }
  if (package) {
    std::string layout = package->GetTagValue(kTagRequirementListName);
    // A layout name without a saved list is dropped, which leaves the first entry selected.
    if (data_.m_pRequirementAttributeFactory && !data_.m_pRequirementAttributeFactory->HasSavedItemList(layout))
      layout.clear();
    // The tag holds a fixed marker, not the displayed text; SavePackage translates it back the
    // same way.
    if (layout == kLocalSettingValue) layout = ResourceString(455);
    if (!layout.empty()) SelectText(*list_, layout);
    if (category_) {
      std::string category = package->GetTagValue(kTagRequirementCategory);
      if (category == kNonSpecifyValue) category = ResourceString(673);
      if (!category.empty()) SelectText(*category_, category);
    }
    FillRootTexts();
    if (package->GetIsLockByVersionControl()) {
      SetReadOnly();
    } else if (!readOnly_) {
      // The lock is asked for only when the dialog is still editable, and a refusal makes it
      // read-only. lockTaken_ is set only on success, so a lock held elsewhere is never released
      // from here.
      if (package->SetExclusiveLock(true))
        lockTaken_ = true;
      else
        SetReadOnly();
    }
  }
  // Also covers a new package, which the block above skips.
  if (!readOnly_ && data_.m_bReadOnly) SetReadOnly();
  name_->setFocus();
  ok_->setEnabled(false);
}

PackageForm CPackagePropertyDialog::Form() const {
  PackageForm f;
  f.name = name_->GetText().toStdString();
  f.id = id_->GetText().toStdString();
  f.summary = summary_->GetText().toStdString();
  f.counter = counter_->GetText().toStdString();
  // A disabled check box counts as absent, and `enabled` then reads true, so SavePackage asks the
  // renumbering question and not the reassign one.
  f.hasCheckBox = counterCheck_ && counterCheck_->isEnabled();
  f.enabled = f.hasCheckBox ? counterCheck_->isChecked() : true;
  f.counterEditable = counter_->isEnabled() && !counter_->isReadOnly();
  f.listLayout = list_->currentText().toStdString();
  f.listLayoutFirst = list_->itemText(0).toStdString();
  if (category_) f.category = category_->currentText().toStdString();
  return f;
}

bool CPackagePropertyDialog::OnOK() {
  const PackageForm f = Form();
  if (f.name.empty()) {
    ShowMessageBox(ResourceString(168));
    return false;
  }
  // Only the space character is refused; an empty ID passes.
  if (f.id.find(' ') != std::string::npos) {
    ShowMessageBox(ResourceString(732));
    return false;
  }
  // Qt stacks override cursors, so no return may come between this call and the restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool saved = SavePackage(data_, *this, f, steps);
  QApplication::restoreOverrideCursor();
  // accept leads to done, so the package stays locked until the save is over.
  if (saved) accept();
  return saved;
}

// InitData runs here and not in the constructor because it calls SetReadOnly and FillRootTexts,
// which reach the root dialog's overrides only once that object is fully built.
int CPackagePropertyDialog::DoModal() {
  InitData();
  return exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
}

CPackageRootDialog::CPackageRootDialog(CMainFrame& frame, QWidget* parent) : CPackagePropertyDialog(frame, true, parent) {
  purpose_ = new CXMultiLineEdit(this);
  purpose_->setObjectName("1249");
  scope_ = new CXMultiLineEdit(this);
  scope_->setObjectName("1009");
  // Inserts before the last row, Summary. With five rows the purpose goes to index 4; with six the
  // scope goes to index 5, between purpose and Summary.
  form_->insertRow(form_->rowCount() - 1, "Purpose of System:", purpose_);
  form_->insertRow(form_->rowCount() - 1, "Scope of System:", scope_);
  for (CXMultiLineEdit* text : {purpose_, scope_})
    connect(text, &CXMultiLineEdit::userChanged, this, [this] { Changed(); });
}

void CPackageRootDialog::FillRootTexts() {
  auto package = GetPackage();
  if (!package) return;
  purpose_->SetText(Q(package->GetExtendedAttribute("GOAL")));
  scope_->SetText(Q(package->GetExtendedAttribute("RANGE")));
}

// The base call comes first and sets readOnly_; the two extra texts follow.
void CPackageRootDialog::SetReadOnly() {
  CPackagePropertyDialog::SetReadOnly();
  purpose_->SetReadOnly(true);
  scope_->SetReadOnly(true);
}

// Both optionals are set even for empty texts, so a text the user cleared is stored as empty and
// not skipped.
PackageForm CPackageRootDialog::Form() const {
  PackageForm f = CPackagePropertyDialog::Form();
  f.goal = purpose_->GetText().toStdString();
  f.range = scope_->GetText().toStdString();
  return f;
}

}  // namespace dorvane

#include "moc_packagedialog.cpp"
