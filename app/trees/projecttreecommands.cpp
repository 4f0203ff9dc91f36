/*
 * Changes the project's packages and requirements on behalf of the tree without touching the tree
 * window. Elements are fetched by handle, and each is handled as a package first and as a
 * requirement otherwise. Deletion works depth first and reports each handle through a callback,
 * and emptying the trash applies it to one child after another. The lock command takes its message
 * box, question and view updates as callbacks, and the dialog here can supply the answer to that
 * question. Refusals by the library end a step early, and work already done stays done.
 */
#include "trees/projecttreecommands.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/dorvanedata.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

using valdo::com::ComPtr;
using valdo::com::IDispatch;

bool DeleteSubtree(ComPtr<IDispatch> element, const std::function<void(int32_t)>& deleted) {
  auto package = element.As<tessaly::_Package>();
  // Looked up only when the element is no package, so at most one of the two pointers is set. The
  // conditional expressions below rely on that.
  auto requirement = package ? ComPtr<tessaly::_Requirement>() : element.As<tessaly::_Requirement>();
  if (!package && !requirement) return true;
  ComPtr<tessaly::_ElementList> children = package ? package->GetChildList() : requirement->GetChildList();
  if (!children) return false;
  for (int32_t i = 0; i < children->Count(); ++i)
    if (!DeleteSubtree(children->GetAt(i), deleted)) return false;
  // Read before Delete, since the element should not be asked for anything once it is gone; the
  // callback hears the handle only after the deletion succeeded.
  const int32_t handle = package ? package->get_TLAID() : requirement->get_TLAID();
  if (!(package ? package->Delete(false) : requirement->Delete(false))) return false;
  deleted(handle);
  return true;
}

bool EmptyTrash(CDorvaneData& data, const std::function<void(int32_t)>& deleted,
                const std::function<void(int done, int total)>& progress) {
  ComPtr<tessaly::_Package> trash = data.GetTrashPackage();
  if (!trash) return false;
  ComPtr<tessaly::_ElementList> children = trash->GetChildList();
  if (!children) return false;
  const int32_t total = children->Count();
  // Going backwards keeps the remaining indexes valid as children vanish from the end. With three
  // children progress hears (0,3), (1,3), (2,3) and finally (3,3). An empty trash reports just
  // (0,0), so a receiver must not divide by the total. After a refusal the final call does not
  // come.
  for (int32_t i = total - 1; i >= 0; --i) {
    if (progress) progress(total - 1 - i, total);
    if (!DeleteSubtree(children->GetAt(i), deleted)) return false;
  }
  if (progress) progress(total, total);
  return true;
}

// Only the first element's parent is looked up. Whether the sibling really is in that list is left
// to MoveTo, whose answer is returned; an unreadable parent or list gives false.
bool SwapSiblings(CDorvaneData& data, int32_t element, int32_t sibling) {
  ComPtr<IDispatch> self = data.GetElementByTLAID(element), other = data.GetElementByTLAID(sibling);
  int32_t parent = 0;
  if (auto p = self.As<tessaly::_Package>()) {
    if (!other.As<tessaly::_Package>()) return false;
    parent = p->get_ParentTLAID();
  } else if (auto r = self.As<tessaly::_Requirement>()) {
    if (!other.As<tessaly::_Requirement>()) return false;
    parent = r->get_ParentTLAID();
  } else {
    return false;
  }
  ComPtr<IDispatch> up = data.GetElementByTLAID(parent);
  ComPtr<tessaly::_ElementList> list;
  if (auto p = up.As<tessaly::_Package>())
    list = p->GetChildList();
  else if (auto r = up.As<tessaly::_Requirement>())
    list = r->GetChildList();
  return list && list->MoveTo(element, sibling);
}

// The widgets belong to their Qt parents, so nothing is deleted by hand. Both radio buttons share
// one parent, which makes them exclude each other.
CSetUserLockDialog::CSetUserLockDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("373");
  setWindowTitle("Set User Lock");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Action", this);
  auto* inner = new QVBoxLayout(group);
  applyButton_ = new QRadioButton("Apply User Lock", group);
  applyButton_->setObjectName("1069");
  releaseButton_ = new QRadioButton("Release User Lock", group);
  releaseButton_->setObjectName("1460");
  include_ = new QCheckBox("Include Child Packages", group);
  include_->setObjectName("1055");
  inner->addWidget(applyButton_);
  inner->addWidget(releaseButton_);
  inner->addWidget(include_);
  layout->addWidget(group);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
  layout->addWidget(buttons);
  // OK goes through OnOK rather than straight to accept, because the choices must be copied from
  // the widgets first.
  connect(buttons, &QDialogButtonBox::accepted, this, &CSetUserLockDialog::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Puts the proposal into the widgets. SetLockState has to come before it to have an effect, and
// the child-packages box starts checked each time, whatever was chosen before.
void CSetUserLockDialog::InitDialog() {
  (apply_ ? applyButton_ : releaseButton_)->setChecked(true);
  includeChildren_ = true;
  include_->setChecked(true);
}

// The getters change only here; after Cancel they still return the proposal, so a caller must look
// at DoModal's result first.
void CSetUserLockDialog::OnOK() {
  includeChildren_ = include_->isChecked();
  apply_ = applyButton_->isChecked();
  accept();
}

int CSetUserLockDialog::DoModal() {
  InitDialog();
  return exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
}

void ApplyUserLock(CDorvaneData& data, int32_t element, const UserLockSteps& steps) {
  if (!data.HasUserLockPermission()) {
    steps.message(ResourceString(584));
    return;
  }
  ComPtr<IDispatch> object = data.GetElementByTLAID(element);
  auto package = object.As<tessaly::_Package>();
  auto requirement = package ? ComPtr<tessaly::_Requirement>() : object.As<tessaly::_Requirement>();
  if (!package && !requirement) return;
  const int status = package ? package->GetSecurityLockStatus() : requirement->GetSecurityLockStatus();
  // Status 3 ends the command before the question is asked, with a message naming the user who
  // holds the lock.
  if (status == 3) {
    const std::string user = package ? package->GetSecurityLockedUser() : requirement->GetSecurityLockedUser();
    steps.message(FormatText(ResourceString(680).c_str(), user.c_str()));
    return;
  }
  std::optional<std::pair<bool, bool>> choice = steps.askLock(status);
  if (!choice) return;
  const auto [apply, includeChildren] = *choice;
  // Kind 20 goes out before the lock changes and kind 21 after it, also when the change failed, so
  // views always get the pair. A Cancel above sends neither.
  steps.broadcast(20, element, includeChildren ? 1 : 0);
  const int result = package ? package->ChangeSecurityLock(apply, includeChildren)
                             : requirement->ChangeSecurityLock(apply, includeChildren);
  // 0 is success. Results 1 and 2 put the library's error text into their own messages, and any
  // other value gets a general one.
  if (result != 0) {
    const std::string error = package ? package->GetLastError() : requirement->GetLastError();
    if (result == 1)
      steps.message(FormatText(ResourceString(680).c_str(), error.c_str()));
    else if (result == 2)
      steps.message(FormatText(ResourceString(681).c_str(), error.c_str()));
    else
      steps.message(ResourceString(448));
  }
  steps.broadcast(21, 0, 0);
}

}  // namespace dorvane

#include "moc_projecttreecommands.cpp"
