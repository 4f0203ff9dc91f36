/*
 * Connects the delete and paste commands to the project library by turning integer handles into
 * its objects. Each operation resolves its handle anew through Element, then asks the object for
 * its package or requirement interface, so no object is held between calls. A handle that can't be
 * resolved becomes an empty pointer, which the operations answer with false, 0 or a refusal
 * instead of an exception.
 */
#include "shell/commands/projectelements.h"

#include "data/dorvanedata.h"
#include "shell/tracelog.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace com = valdo::com;

namespace {

// A lookup that throws a std::exception is logged and treated like a missing element, so callers
// need only test for an empty pointer.
com::ComPtr<com::IDispatch> Element(CDorvaneData& data, int32_t handle) {
  if (handle == 0) return {};
  try {
    return data.GetElementByTLAID(handle);
  } catch (const std::exception& e) {
    TraceLog("GetElementByTLAID %08X [%s]", static_cast<unsigned>(handle), e.what());
    return {};
  }
}

int32_t TlaidOf(const com::ComPtr<tessaly::_Package>& p) { return p ? p->get_TLAID() : 0; }

}  // namespace

// The id "R1" and the name "Login" give "R1 Login"; without an id the result is "Login", with no
// leading space.
std::string RequirementLabel(const std::string& id, const std::string& name) {
  return id.empty() ? name : id + " " + name;
}

// Returns 0 when children may be added or removed under the parent, otherwise the number of the
// message that refuses it. The version control lock is tested first, so a parent that fails both
// tests yields 621. A parent that can't be resolved, or is neither package nor requirement, yields
// 676. With rootForNone, a parent of 0 is judged as the root package.
int ParentLockMessage(CDorvaneData& data, int32_t parent, bool rootForNone) {
  if (parent == 0 && rootForNone) parent = TlaidOf(data.m_pRootPackage);
  com::ComPtr<com::IDispatch> object = Element(data, parent);
  if (auto package = object.As<tessaly::_Package>()) {
    if (package->GetIsLockByVersionControl()) return 621;
    return package->IsCanAddDelChildBySecurity() ? 0 : 676;
  }
  if (auto requirement = object.As<tessaly::_Requirement>()) {
    if (requirement->GetIsLockByVersionControl()) return 621;
    return requirement->IsCanAddDelChildBySecurity() ? 0 : 676;
  }
  return 676;
}

// Keeps the list's order but skips entries that are neither package nor requirement, so the result
// can be shorter than Count. A null list gives an empty result.
std::vector<int32_t> ChildHandles(com::ComPtr<tessaly::_ElementList> list) {
  std::vector<int32_t> out;
  if (!list) return out;
  for (int32_t i = 0, n = list->Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> child = list->GetAt(i);
    if (auto package = child.As<tessaly::_Package>())
      out.push_back(package->get_TLAID());
    else if (auto requirement = child.As<tessaly::_Requirement>())
      out.push_back(requirement->get_TLAID());
  }
  return out;
}

bool ProjectDeleteElements::Lookup(int32_t handle, DeleteElementInfo& info) {
  com::ComPtr<com::IDispatch> object = Element(data_, handle);
  if (!object) return false;
  // Clears what a reused info still holds from an earlier element, since the branches below fill
  // different fields.
  info = DeleteElementInfo();
  info.kind = ElementKindOf(handle);
  if (info.kind == ElementKind::Package) {
    auto package = object.As<tessaly::_Package>();
    if (!package) return false;
    info.label = package->get_Name();
    // The handle can't be 0 here, because Element would have returned nothing, so a missing root
    // or trash package, which counts as 0, never matches.
    info.rootOrTrashPackage = handle == TlaidOf(data_.m_pRootPackage) || handle == TlaidOf(data_.m_pTrashPackage);
    info.inTrash = package->IsInTrash();
    info.securityLockStatus = package->GetSecurityLockStatus();
    info.parentLockMessage = ParentLockMessage(data_, package->get_ParentTLAID(), false);
    info.children = ChildHandles(package->GetChildList());
    return true;
  }
  if (info.kind == ElementKind::Requirement) {
    auto requirement = object.As<tessaly::_Requirement>();
    if (!requirement) return false;
    info.label = RequirementLabel(requirement->GetRequirementID(), requirement->get_Name());
    info.inTrash = requirement->IsInTrash();
    info.securityLockStatus = requirement->GetSecurityLockStatus();
    // A requirement with parent 0 is judged by the root package, whereas a package with parent 0
    // gets 676.
    info.parentLockMessage = ParentLockMessage(data_, requirement->get_ParentTLAID(), true);
    info.children = ChildHandles(requirement->GetChildList());
    return true;
  }
  // Other kinds count as found, but carry only their kind and the default values.
  return true;
}

// Every kind except Package is handled as a requirement. The reason is filled only when the
// library refuses the delete; if the element can't be resolved, false comes back with the reason
// unchanged.
bool ProjectDeleteElements::Delete(int32_t handle, ElementKind kind, bool useTrash, std::string& reason) {
  com::ComPtr<com::IDispatch> object = Element(data_, handle);
  if (kind == ElementKind::Package) {
    auto package = object.As<tessaly::_Package>();
    if (!package) return false;
    if (package->Delete(useTrash)) return true;
    reason = package->GetLastError();
    return false;
  }
  auto requirement = object.As<tessaly::_Requirement>();
  if (!requirement) return false;
  if (requirement->Delete(useTrash)) return true;
  reason = requirement->GetLastError();
  return false;
}

bool ProjectPasteElements::IsRequirement(int32_t handle) {
  return Element(data_, handle).As<tessaly::_Requirement>() != nullptr;
}

// The question is put to the target, with the element to be moved as the argument; a target that
// can't be resolved answers false.
bool ProjectPasteElements::IsSelfOrBelow(int32_t target, int32_t element) {
  com::ComPtr<com::IDispatch> object = Element(data_, target);
  if (auto package = object.As<tessaly::_Package>()) return package->IsSelfOrParentTLAID(element);
  if (auto requirement = object.As<tessaly::_Requirement>()) return requirement->IsSelfOrParentTLAID(element);
  return false;
}

bool ProjectPasteElements::Move(int32_t requirement, int32_t target, std::string& reason) {
  auto object = Element(data_, requirement).As<tessaly::_Requirement>();
  if (!object) return false;
  if (object->Move(target)) return true;
  reason = object->GetLastError();
  return false;
}

int32_t ProjectPasteElements::Copy(int32_t requirement, int32_t target, bool createRelation,
                                   const std::string& rtfFile) {
  auto object = Element(data_, requirement).As<tessaly::_Requirement>();
  if (!object) return 0;
  com::ComPtr<tessaly::_Requirement> copy = object->CopyWithRelation(target, createRelation, rtfFile);
  // A result of 0 stands both for a source that is no longer a requirement and for a copy the
  // library didn't return.
  return copy ? copy->get_TLAID() : 0;
}

int32_t ProjectPasteElements::RootPackage() { return TlaidOf(data_.m_pRootPackage); }

}  // namespace dorvane
