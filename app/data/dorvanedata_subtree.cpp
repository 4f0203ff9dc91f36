// CDorvaneData: walks of the requirements tree through the library's child lists: the
// requirements below a list, their locks, and the test for requirements outside the packages
// that count their own IDs.
#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "data/managercall.h"
#include "tessaly/elementlist.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_ElementList;
using tessaly::_TLManager;

namespace {

template <class F>
decltype(auto) ListCall(F&& call) {
  return CallDataLayer(_ElementList::kIID, std::forward<F>(call));
}

}  // namespace

void CDorvaneData::CollectChildRequirements(std::vector<uint32_t>& handles, com::ComPtr<_ElementList> list) {
  if (!list) return;
  // The count is asked again before each entry: the list is the library's and may change.
  for (int32_t i = 0; i < ListCall([&] { return list->Count(); }); ++i) {
    com::ComPtr<com::IDispatch> entry = ListCall([&] { return list->GetAt(i); });
    com::ComPtr<_ElementList> children;
    if (auto requirement = entry.As<tessaly::_Requirement>()) {
      handles.push_back(static_cast<uint32_t>(ListCall([&] { return requirement->get_TLAID(); })));
      children = ListCall([&] { return requirement->GetChildList(); });
    } else if (auto package = entry.As<tessaly::_Package>()) {
      children = ListCall([&] { return package->GetChildList(); });
    }
    if (children) CollectChildRequirements(handles, children);
  }
}

std::string CDorvaneData::LockRequirements(const std::vector<uint32_t>& handles) {
  com::VariantArray ids;
  ids.reserve(handles.size());
  for (uint32_t h : handles) ids.emplace_back(static_cast<int32_t>(h));
  com::Variant array(std::move(ids));
  return Call([&](_TLManager& m) { return m.LockRequirements(array); });
}

std::string CDorvaneData::LockPackageRequirements(com::ComPtr<tessaly::_Package> package) {
  if (!package) throw DataCallError(com::E_POINTER, "No package", tessaly::_Package::kIID);
  std::vector<uint32_t> handles;
  CollectChildRequirements(handles, ListCall([&] { return package->GetChildList(); }));
  return LockRequirements(handles);
}

bool CDorvaneData::HasRequirementWithoutPackageAutoID(com::ComPtr<_ElementList> list) {
  if (!list) {
    if (!m_pRootPackage) throw DataCallError(com::E_POINTER, "No root package", tessaly::_Package::kIID);
    list = ListCall([&] { return m_pRootPackage->GetChildList(); });
    if (!list) return false;
  }
  for (int32_t i = 0, n = ListCall([&] { return list->Count(); }); i < n; ++i) {
    com::ComPtr<com::IDispatch> entry = ListCall([&] { return list->GetAt(i); });
    if (entry.As<tessaly::_Requirement>()) return true;
    auto package = entry.As<tessaly::_Package>();
    // A package that counts its own IDs is passed over with everything below it.
    if (!package || ListCall([&] { return package->GetPackageAutoIDEnable(); })) continue;
    // No list of its own must not send the walk back to the root.
    com::ComPtr<_ElementList> children = ListCall([&] { return package->GetChildList(); });
    if (children && HasRequirementWithoutPackageAutoID(children)) return true;
  }
  return false;
}

}  // namespace dorvane
