/*
 * Resolves a package handle to its object and carries out the save behind the property dialogs.
 * SavePackage first settles the questions about numbering and takes locks, then fills an existing
 * or newly added package, stores it, and only after that updates the counter, renumbers, refreshes
 * and broadcasts. It opens no window itself: questions, messages and progress go through the
 * PackageSaveSteps callbacks, which must all be set. GetPackage supplies the cached object that
 * the other methods work on.
 */
#include "trees/packageproperty.h"

#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "shell/commands/projectelements.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane {

using valdo::com::ComPtr;

// A failed lookup is not remembered, so the next call tries again. A successful one overwrites a
// parent set through SetParentTLAID.
ComPtr<tessaly::_Package> CPackageProperty::GetPackage() {
  if (cached_) return cached_;
  if (!package_) return {};
  cached_ = data_.GetElementByTLAID(package_).As<tessaly::_Package>();
  if (cached_) parent_ = cached_->get_ParentTLAID();
  return cached_;
}

std::string CPackageProperty::GetPackageName() {
  auto package = GetPackage();
  return package ? package->get_Name() : std::string();
}

std::string CPackageProperty::GetDisplayName(const DorvaneSession& session) {
  auto package = GetPackage();
  if (!package) return {};
  const std::string id = package->get_ID();
  if (valdo::text::EqualsNoCase(session.Option("ShowIDTree"), "true") && !id.empty())
    return id + " " + package->get_Name();
  return package->get_Name();
}

// Uses parent_ as it stands, so either SetParentTLAID or a successful GetPackage has to come
// first.
int CPackageProperty::GetParentLockMessage() { return ParentLockMessage(data_, parent_, false); }

// The callback runs only after a successful deletion and gets the handle, which this object still
// keeps.
bool CPackageProperty::DeletePackage(const std::function<void(int32_t)>& deleted) {
  auto package = GetPackage();
  if (!package || !package->Delete(false)) return false;
  deleted(package_);
  return true;
}

// Only the length of the entry counts: "037" gives two zeros and a 1, "001". An empty or
// one-character entry gives "1".
std::string RestartedCounter(const std::string& entered) {
  if (entered.size() <= 1) return "1";
  return std::string(entered.size() - 1, '0') + "1";
}

namespace {

// "MSG:377" yields string 377; a bare "MSG:" or other text is returned unchanged.
std::string RefusalText(const std::string& error) {
  if (error.size() > 4 && error.rfind("MSG:", 0) == 0) return ResourceString(std::stoul(error.substr(4)));
  return error;
}

}  // namespace

// Every question comes before the first put call, so Cancel leaves the package as it was.
bool SavePackage(CDorvaneData& data, CPackageProperty& holder, const PackageForm& form, const PackageSaveSteps& steps) {
  using Answer = PackageSaveSteps::Answer;
  steps.log("CPackageProperty::Update START");
  ComPtr<tessaly::_Package> package;
  bool restart = false;
  bool reassign = false;
  std::string locked;
  if (holder.GetPackageTLAID()) {
    package = holder.GetPackage();
    if (!package) return false;
    // Compares only what the user could edit; a disabled check box or counter never counts as a
    // change.
    const bool changed = (form.hasCheckBox && form.enabled != package->GetPackageAutoIDEnable()) ||
                         (form.counterEditable && form.counter != package->GetPackageAutoIDCounter());
    if (changed && data.HasRequirementWithoutPackageAutoID(package->GetChildList())) {
      Answer answer;
      if (form.enabled) {
        auto [a, fromCurrent] = steps.confirmRenumbering();
        answer = a;
        // Taken from the window whatever the answer, so the counter can restart even when the
        // existing IDs are kept.
        restart = !fromCurrent;
      } else {
        answer = steps.askReassign();
        restart = true;
      }
      if (answer == Answer::Cancel) return false;
      reassign = answer == Answer::Yes;
      // With user security on, the requirements must be locked before they can be renumbered. An
      // empty result means the locks were not obtained, and nothing has been written yet.
      if (reassign && data.m_bUserSecurity) {
        locked = data.LockPackageRequirements(package);
        if (locked.empty()) {
          steps.message(ResourceString(625));
          return false;
        }
      }
    }
  } else {
    // The parent may be a package or a requirement. As gives null for the wrong kind, so each is
    // tried in turn, and a null list means neither matched.
    ComPtr<valdo::com::IDispatch> parent = data.GetElementByTLAID(holder.GetParentTLAID());
    ComPtr<tessaly::_ElementList> list;
    if (auto p = parent.As<tessaly::_Package>())
      list = p->GetChildList();
    else if (auto r = parent.As<tessaly::_Requirement>())
      list = r->GetChildList();
    if (!list) {
      steps.log("CPackageProperty::Update Error 1");
      steps.message(ResourceString(377));
      return false;
    }
    package = list->AddNew(tessaly::TypePackage).As<tessaly::_Package>();
    if (!package) {
      steps.log("CPackageProperty::Update Error 2");
      steps.message(ResourceString(377));
      return false;
    }
  }
  package->put_Name(form.name);
  package->put_ID(form.id);
  package->put_Note(form.summary);
  if (form.listLayout == form.listLayoutFirst)
    package->DelTagValue(kTagRequirementListName);
  else
    package->SetTagValue(kTagRequirementListName,
                         form.listLayout == ResourceString(455) ? kLocalSettingValue : form.listLayout);
  // Without a category, as in the root dialog, the tag is left untouched.
  if (form.category) {
    if (*form.category == ResourceString(546))
      package->DelTagValue(kTagRequirementCategory);
    else
      package->SetTagValue(kTagRequirementCategory,
                           *form.category == ResourceString(673) ? kNonSpecifyValue : *form.category);
  }
  // The root dialog's texts are tags, which reach the file only with the package's save.
  if (form.goal) package->SetExtendedAttribute("GOAL", *form.goal);
  if (form.range) package->SetExtendedAttribute("RANGE", *form.range);
  steps.log("CPackageProperty::Update TL START");
  const bool saved = package->Update();
  steps.log("CPackageProperty::Update TL END");
  if (!saved) {
    // What the refused save was given leaves the package's cache, so that no later save of it
    // writes what the user did not confirm.
    if (holder.GetPackageTLAID() != 0) package->Refresh();
    steps.message(RefusalText(package->GetLastError()));
    steps.log("PackageProperty::Update Error 4");
    data.UnLockRequirements(locked);
    return false;
  }
  // Must be read before SetPackageTLAID below, or a new package would be broadcast as a changed
  // one.
  const bool isNew = holder.GetPackageTLAID() == 0;
  if (form.hasCheckBox) package->UpdatePackageAutoIDEnabled(form.enabled);
  // On a restart an entered "040" is stored as "001"; otherwise it is stored as entered.
  if (form.counterEditable) package->UpdatePackageAutoIDCounter(restart ? RestartedCounter(form.counter) : form.counter);
  if (reassign) steps.reassign(package);
  steps.refreshBelow(package);
  // A handle of 0 means there is no parent package whose children need new positions.
  if (const int32_t parent = package->GetParentPackageTLAID()) {
    if (auto p = data.GetElementByTLAID(parent).As<tessaly::_Package>()) p->RenumberChildTpos();
  }
  // The locks are held until renumbering and refreshing are done. `locked` is empty when none were
  // taken.
  data.UnLockRequirements(locked);
  const int32_t handle = package->get_TLAID();
  // From here on the holder refers to the stored package, so another save would change it and not
  // add a second one.
  if (isNew) holder.SetPackageTLAID(handle);
  steps.broadcast(isNew ? 1 : 4, handle);
  steps.log("PackageProperty::Update END");
  return true;
}

}  // namespace dorvane
