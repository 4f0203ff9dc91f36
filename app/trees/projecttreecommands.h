// What the project tree's commands do to the project apart from the tree window: emptying the
// trash, the user-lock workflow with its dialog, and swapping two siblings.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/com/dispatch.h"

class QCheckBox;
class QRadioButton;

namespace dorvane {

class CDorvaneData;

// Deletes the package or requirement with everything below it, without the trash, children
// before their parent; `deleted` hears every handle deleted. The first refusal stops: a parent
// whose child stayed stays too, and a children list that cannot be read deletes nothing.
// Other elements count as done.
bool DeleteSubtree(valdo::com::ComPtr<valdo::com::IDispatch> element, const std::function<void(int32_t)>& deleted);
// The trash package's children from the last to the first; false at the first refusal.
// `progress` hears, before each child and at the end, how many of the children are done.
bool EmptyTrash(CDorvaneData& data, const std::function<void(int32_t)>& deleted,
                const std::function<void(int done, int total)>& progress = {});

// Swaps the element with its sibling in the parent's children list (both packages or both
// requirements); false when the library refused or the two are not of one kind.
bool SwapSiblings(CDorvaneData& data, int32_t element, int32_t sibling);

// "Set User Lock" (template 373): apply or release, and whether child packages are included.
class CSetUserLockDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CSetUserLockDialog(QWidget* parent = nullptr);
  // The lock status before: 2 (locked by the login user) proposes Release.
  void SetLockState(int status) { apply_ = status != 2; }
  bool GetApplyLock() const { return apply_; }
  bool GetIncludeChildPackages() const { return includeChildren_; }
  // IDOK or IDCANCEL.
  int DoModal();

  QRadioButton* ApplyButton() const { return applyButton_; }
  QRadioButton* ReleaseButton() const { return releaseButton_; }
  QCheckBox* IncludeChildren() const { return include_; }
  void InitDialog();
  void OnOK();

 private:
  bool apply_ = true;
  bool includeChildren_ = true;
  QRadioButton* applyButton_ = nullptr;
  QRadioButton* releaseButton_ = nullptr;
  QCheckBox* include_ = nullptr;
};

// The user-lock command on one package or requirement, its windows given so tests can drive it.
struct UserLockSteps {
  std::function<void(const std::string& text)> message;
  // The lock dialog for the status: apply and include-child-packages on OK, none on Cancel.
  std::function<std::optional<std::pair<bool, bool>>(int status)> askLock;
  // Update kinds 20 and 21 through the left view.
  std::function<void(int kind, int32_t value, int32_t param)> broadcast;
};
void ApplyUserLock(CDorvaneData& data, int32_t element, const UserLockSteps& steps);

}  // namespace dorvane
