// A package of the requirements tree: the window-less accessor (name, tree label, the parent's
// refusal of new children, permanent deletion) and the save plan of the package property
// dialogs, apart from their widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/com/dispatch.h"
#include "tessaly/package.h"

namespace dorvane {

class CDorvaneData;
class DorvaneSession;

// Texts of the list-layout and category choices and the tag values they stand for.
inline constexpr const char* kTagRequirementListName = "RequirementListName";
inline constexpr const char* kTagRequirementCategory = "RequirementCategory";
inline constexpr const char* kLocalSettingValue = "#LocalSetting";
inline constexpr const char* kNonSpecifyValue = "#NonSpecify";

class CPackageProperty {
 public:
  explicit CPackageProperty(CDorvaneData& data) : data_(data) {}
  virtual ~CPackageProperty() = default;

  void SetPackageTLAID(int32_t handle) {
    package_ = handle;
    cached_ = {};
  }
  void SetParentTLAID(int32_t handle) { parent_ = handle; }
  int32_t GetPackageTLAID() const { return package_; }
  int32_t GetParentTLAID() const { return parent_; }
  // Cached after the first call; sets the parent from the package. Null for handle 0.
  valdo::com::ComPtr<tessaly::_Package> GetPackage();
  std::string GetPackageName();
  // "<ID> <name>" when ShowIDTree is on and the ID is not empty, else the name.
  std::string GetDisplayName(const DorvaneSession& session);
  // 0, 621 or 676 for the parent (a parent of another kind, or none, refuses: 676).
  int GetParentLockMessage();
  // Out of the repository (no trash); kind 2 broadcast through `deleted` on success.
  bool DeletePackage(const std::function<void(int32_t handle)>& deleted);

 protected:
  CDorvaneData& data_;
  int32_t package_ = 0;
  int32_t parent_ = 0;
  valdo::com::ComPtr<tessaly::_Package> cached_;
};

// What the user entered in a package dialog.
struct PackageForm {
  std::string name, id, summary, counter;
  bool hasCheckBox = false;  // the project numbers per package (counter type 3)
  bool enabled = true;       // the check box's state (ticked without one)
  bool counterEditable = false;
  // The chosen entries, as shown; the first entry of each means "inherit" (no tag).
  std::string listLayout, listLayoutFirst;
  std::optional<std::string> category;  // none in the root dialog
  // The root dialog's purpose and scope texts, stored only after a successful save.
  std::optional<std::string> goal, range;
};

// The questions and windows of the save.
struct PackageSaveSteps {
  enum class Answer { Yes, No, Cancel };
  // The renumbering question with the counter enabled: the answer and "continue from the
  // current value".
  std::function<std::pair<Answer, bool>()> confirmRenumbering;
  // 524 with Yes, No and Cancel.
  std::function<Answer()> askReassign;
  std::function<void(const std::string& text)> message;
  std::function<void(const std::string& line)> log;
  // Package::ReAssignID, with the window that shows its progress.
  std::function<bool(valdo::com::ComPtr<tessaly::_Package>)> reassign;
  // Refreshes the requirements below the package (update kind 4 each).
  std::function<void(valdo::com::ComPtr<tessaly::_Package>)> refreshBelow;
  // Kind 4 for a changed package, 1 for a new one.
  std::function<void(int kind, int32_t handle)> broadcast;
};

// Saves the form into the package (handle set) or into a new package under the parent;
// false when refused or cancelled (the caller's dialog stays open). The text "MSG:<n>" of a
// refusal is shown as string n.
bool SavePackage(CDorvaneData& data, CPackageProperty& package, const PackageForm& form, const PackageSaveSteps& steps);

// The counter restarted from 1 with the entered counter's width ("0001" for four digits).
std::string RestartedCounter(const std::string& entered);

}  // namespace dorvane
