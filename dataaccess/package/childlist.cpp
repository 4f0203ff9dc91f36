// Package: child lists, use-case list, tree positions, hierarchy numbers, node paths, Refresh.
#include <optional>
#include <unordered_set>

#include "elementlist/elementlist.h"
#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/textfunctions.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "package/package.h"
#include "package/packagecollection.h"
#include "package/treeobjects.h"
#include "package/treeaccess.h"
#include "refdata/tlacollection.h"
#include "requirement/requirement.h"
#include "usecase/usecase.h"
#include "usecase/usecaselist.h"

namespace tessaly {

namespace tool = valdo::modeltool;
using GlobalFunctions::BoolToString;

namespace {

// The position that marks a package hanging under a requirement once positions are renumbered.
constexpr int32_t kUnderRequirementTpos = 999;

// Visits elements of every type, not just the target ones, so a requirement nested below some
// other element is found too. The callers start at depth 0, and nesting beyond kMaxTreeDepth
// raises kErrOverflow, which also ends a walk over elements that contain each other.
void CollectRequirementGuids(tool::ICollection& elements, std::unordered_set<std::string>& guids, int depth) {
  if (depth > kMaxTreeDepth) Raise(kErrOverflow);
  elements.Refresh();
  for (int32_t i = 0, n = elements.get_Count(); i < n; ++i) {
    auto element = elements.GetAt(i).As<tool::IElement>();
    // An entry that is no element is passed over together with whatever lies below it.
    if (!element) continue;
    if (IsTargetObjectType(element->get_Type())) guids.insert(element->get_ElementGUID());
    CollectRequirementGuids(*element->get_Elements(), guids, depth + 1);
  }
}

// Keeps the order of the array, which becomes the order of the children in the lists built from
// it.
std::vector<int32_t> IdsOf(const com::Variant& ids) {
  std::vector<int32_t> out;
  for (const com::Variant& id : ids.Array()) out.push_back(id.ToInt32());
  return out;
}

}  // namespace

// A failure answers true: a package whose lock state can't be read counts as locked, so
// GetChildList leaves its tags alone.
bool Package::IsLocked() {
  return Guard(Handler{"Package::IsLocked", &m_LastError}, true, [&] {
    com::ComPtr<tool::IElement> element = ToolPackage().get_Element();
    if (!element) Raise(kErrObjectNotSet);
    element->Update();
    return element->get_Locked();
  });
}

// Works from the pre-read ids when there are some, and otherwise walks the tool's elements. The
// ids were already narrowed to the top level by SetAttributesFromXML, so only the walk has to
// filter.
void Package::AddChildRequirements(ElementList& target) {
  if (m_ChildReqIDs.IsEmpty()) {
    if (!m_TLPackage) TraceLog("Package::GetChildList WARN 2");
    com::ComPtr<tool::ICollection> elements = ToolPackage().get_Elements();
    elements->Refresh();
    for (int32_t i = 0, n = elements->get_Count(); i < n; ++i) {
      auto element = elements->GetAt(i).As<tool::IElement>();
      // ParentID 0 marks an element lying directly in the package. One with a parent element
      // belongs to that element's children and would show up twice if it were listed here.
      if (!element || !IsTargetObjectType(element->get_Type()) || element->get_ParentID() != 0) continue;
      ListRequirement(target, element->get_ElementID(), element, "Package::GetChildList WARN cache not hit (req2). [",
                      false);
    }
  } else {
    for (int32_t id : IdsOf(m_ChildReqIDs))
      ListRequirement(target, id, nullptr, "Package::GetChildList WARN cache not hit (req). [", false);
  }
}

// Collects requirements at any depth, unlike AddChildRequirements, because a package can hang
// under a nested requirement as well. The pre-read GUIDs cover the nested ones too. When ids were
// pre-read but no GUIDs, the set stays empty and no child package is taken to hang under a
// requirement.
std::unordered_set<std::string> Package::RequirementGuidsBelow() {
  std::unordered_set<std::string> guids;
  if (m_ChildReqIDs.IsEmpty()) {
    CollectRequirementGuids(*ToolPackage().get_Elements(), guids, 0);
  } else if (!m_ChildReqGUIDs.IsEmpty()) {
    for (const com::Variant& guid : m_ChildReqGUIDs.Array()) guids.insert(guid.ToString());
  }
  return guids;
}

// Builds the list once and hands out the same object afterwards. Child packages come first and the
// package's own requirements after them, and a child package that hangs under a requirement of
// this package is left out. A null result means failure, with the reason in m_LastError.
com::ComPtr<_ElementList> Package::GetChildList() {
  return Guard(Handler{"Package::GetChildList", &m_LastError}, com::ComPtr<_ElementList>(), [&] {
    GlobalVariables& g = Globals();
    if (m_ChildList) {
      TraceLog("Package::GetChildList start 1 " + BoolToString(g.NoReduce));
      if (!g.NoReduce) m_ChildList->Reduce();
      m_LastError.Clear();
      return com::ComPtr<_ElementList>(m_ChildList);
    }
    TraceLog("Package::GetChildList start 2 " + BoolToString(m_ChildReqIDs.IsEmpty()));
    // The requirements are gathered in a list of their own, so that they can be appended after the
    // packages at the end.
    auto requirements = com::MakeCom<ElementList>();
    requirements->Initialize(0);
    AddChildRequirements(*requirements);
    // Only a package hanging under a requirement asks which requirements lie below.
    std::optional<std::unordered_set<std::string>> requirementGuids;

    TraceLog("Package::GetChildList trace 1 " + BoolToString(m_ChildPack.IsEmpty()));
    m_ChildList = com::MakeCom<ElementList>();
    m_ChildList->Initialize(m_TLAID);

    std::vector<com::ComPtr<Package>> children;
    if (m_ChildPack.IsEmpty()) {
      if (!m_TLPackage) {
        ToolPackage();
        TraceLog("Package::GetChildList WARN 1 " + std::to_string(m_TLAID) + " " + m_TLPackage->get_Name() + " " +
                 std::to_string(m_TLPackage->get_PackageID()));
      }
      com::ComPtr<tool::ICollection> packages = m_TLPackage->get_Packages();
      for (int32_t i = 0, n = packages->get_Count(); i < n; ++i) {
        auto child = packages->GetAt(i).As<tool::IPackage>();
        children.push_back(
            RegisteredPackage(child->get_PackageID(), child, "Package::GetChildList WARN cache not hit (pack2). ["));
      }
    } else {
      for (int32_t id : IdsOf(m_ChildPack))
        children.push_back(RegisteredPackage(id, nullptr, "Package::GetChildList WARN cache not hit (pack). ["));
    }

    // For example, with requirements {A} and {B} below this package, a child with PRGUID {A} is
    // skipped, one with no PRGUID is listed, and one with PRGUID {C} is listed after its link has
    // been cleared.
    for (const com::ComPtr<Package>& child : children) {
      std::string prguid = child->GetTagValue("PRGUID");
      if (!prguid.empty()) {
        // The set is built for the first child that has a PRGUID and reused for the later ones,
        // since building it can mean walking the whole element tree.
        if (!requirementGuids) requirementGuids = RequirementGuidsBelow();
        if (requirementGuids->count(prguid)) continue;  // listed under that requirement
        // Clearing the link writes to the tool, so a locked child keeps its stale PRGUID. It is
        // still listed here.
        if (child->IsLocked()) {
          TraceLog("Package::GetChildList WARN target package locked. [" + std::to_string(child->GetPackageTLID()) +
                   "]");
        } else {
          // The requirement is no longer below this package, so the child becomes an ordinary
          // child of the package. An empty PRGUID is enough for that, because GetTagValue gives
          // the same empty text for a missing tag and an empty one.
          child->put_ParentTLAID(m_TLAID);
          child->SetTagValue("PRGUID", "");
          child->SaveTagValues();
        }
      }
      m_ChildList->Add(com::ComPtr<com::IDispatch>(static_cast<_Package*>(child.Get())));
    }

    TraceLog("Package::GetChildList trace 2");
    for (int32_t i = 0, n = requirements->Count(); i < n; ++i) m_ChildList->Add(requirements->GetAt(i));
    m_LastError.Clear();
    return com::ComPtr<_ElementList>(m_ChildList);
  });
}

// Turns the null result of GetChildList into a raise that carries its error text, so the recursive
// methods can't mistake a failed read for a package without children. The list stays owned by
// m_ChildList.
_ElementList& Package::ChildListOrRaise() {
  if (!GetChildList()) Raise(kErrObjectNotSet, m_LastError.Text());
  return *m_ChildList;
}

// Only passes the state down; nothing is written to this package itself.
void Package::SetInTrashRecursive(int16_t state) {
  ForEachChild(
      ChildListOrRaise(), [&](Requirement& r) { r.SetInTrashRecursive(state); },
      [&](Package& p) { p.SetInTrashRecursive(state); });
}

// The children are handled before the package's own element. With packagesOnly the requirements
// are skipped whole, and so are the packages hanging under them, since GetChildList doesn't list
// those here.
void Package::SetLockedRecursive(bool locked, bool packagesOnly) {
  ForEachChild(
      ChildListOrRaise(),
      [&](Requirement& r) {
        if (!packagesOnly) r.SetLockedRecursive(locked, false);
      },
      [&](Package& p) { p.SetLockedRecursive(locked, packagesOnly); });
  com::ComPtr<tool::IElement> element = ToolPackage().get_Element();
  if (!element) Raise(kErrObjectNotSet);
  element->put_Locked(locked);
  element->Update();
}

// Goes down first and then takes or releases the lock of this package, the same order for both
// directions.
void Package::SetUserLockRecursive(bool lock) {
  ForEachChild(
      ChildListOrRaise(), [&](Requirement& r) { r.SetUserLockRecursive(lock); },
      [&](Package& p) { p.SetUserLockRecursive(lock); });
  if (lock)
    ToolPackage().ApplyUserLock();
  else
    ToolPackage().ReleaseUserLock();
}

// Without the pre-read ids, the next list is built from the tool's own packages. m_ChildList and
// the pre-read requirement ids are kept.
void Package::ClearChildCache() {
  m_UseCaseList.Reset();
  m_ChildPack = com::Variant();
}

// Lists the child packages and then the use cases of this package. Unlike GetChildList it doesn't
// look at PRGUID, so packages hanging under a requirement appear too. With bNoUseCache the list is
// rebuilt from the tool even if one is held.
com::ComPtr<_UseCaseList> Package::GetUseCaseList(bool bNoUseCache) {
  return Guard(Handler{"Package::GetUseCaseList", &m_LastError}, com::ComPtr<_UseCaseList>(), [&] {
    if (bNoUseCache) {
      ClearChildCache();
    } else if (m_UseCaseList) {
      m_LastError.Clear();
      return com::ComPtr<_UseCaseList>(m_UseCaseList);
    }
    m_UseCaseList = com::MakeCom<UseCaseList>();
    m_UseCaseList->Initialize(m_TLAID);
    auto addPackage = [&](const com::ComPtr<Package>& child) {
      m_UseCaseList->Add(com::ComPtr<com::IDispatch>(static_cast<_Package*>(child.Get())));
    };
    if (m_ChildPack.IsEmpty()) {
      if (!m_TLPackage) {
        ToolPackage();
        TraceLog("Package::GetUseCaseList WARN 1 " + std::to_string(m_TLAID) + " " + m_TLPackage->get_Name() + " " +
                 std::to_string(m_TLPackage->get_PackageID()));
      }
      com::ComPtr<tool::ICollection> packages = m_TLPackage->get_Packages();
      packages->Refresh();
      for (int32_t i = 0, n = packages->get_Count(); i < n; ++i) {
        auto child = packages->GetAt(i).As<tool::IPackage>();
        addPackage(RegisteredPackage(child->get_PackageID(), child));
      }
    } else {
      for (int32_t id : IdsOf(m_ChildPack)) addPackage(RegisteredPackage(id, nullptr));
    }
    // The pre-read ids don't need the tool's package, so it may not have been fetched yet, but the
    // element collection below does. ToolPackage fills m_TLPackage as a side effect.
    if (!m_TLPackage) {
      TraceLog("Package::GetUseCaseList WARN 3");
      ToolPackage();
    }
    com::ComPtr<TLACollection> elements = GetPackageCollectionModule::GetPackageCollection(*m_TLPackage);
    for (int32_t i = 0, n = elements->Count(); i < n; ++i) {
      auto element = elements->GetAt(i).As<tool::IElement>();
      if (!element || element->get_Type() != "UseCase") continue;
      // A use case already registered is reused, so callers share one object for each id. A new
      // one is registered at once, for the next lookup to find.
      com::ComPtr<com::IDispatch> useCase =
          DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypeUseCase, element->get_ElementID()));
      if (!useCase) {
        auto made = com::MakeCom<UseCase>();
        made->SetAttributes(element.As<com::IDispatch>());
        useCase = com::ComPtr<com::IDispatch>(static_cast<_UseCase*>(made.Get()));
        DataFactory::RegisterObject(useCase);
      }
      m_UseCaseList->Add(useCase);
    }
    m_LastError.Clear();
    return com::ComPtr<_UseCaseList>(m_UseCaseList);
  });
}

// Numbers the packages from 1 in the tool's order, at every level below this one. Children A, B
// and C with B under a requirement get 1, 999 and 2: B takes no number, so the others stay without
// a gap.
bool Package::RenumberChildTpos() {
  com::ComPtr<tool::ICollection> packages = ToolPackage().get_Packages();
  packages->Refresh();
  int32_t counter = 0;
  for (int32_t i = 0, n = packages->get_Count(); i < n; ++i) {
    auto toolChild = packages->GetAt(i).As<tool::IPackage>();
    com::ComPtr<Package> child = RegisteredPackage(toolChild->get_PackageID(), toolChild);
    child->RenumberChildTpos();
    bool underPackage = (child->get_ParentTLAID() & kObjectTypeMask) == TypePackage;
    child->put_Tpos(underPackage ? ++counter : kUnderRequirementTpos);
    // A position that holds already is not written: the package list renumbers at every show.
    if (toolChild->get_TreePos() != child->get_Tpos()) child->UpdateTpos();
  }
  return true;
}

// Joins the positions from below the top package downwards. Position 2 under a parent numbered
// "1.3" gives "1.3.2", and directly under the top package, whose number is empty, it gives "2". A
// "-" is passed on to everything below it.
std::string Package::GetHierarchyNumber() {
  if (m_IsTopPackage) return {};
  if (m_Tpos == kUnderRequirementTpos) return "-";
  com::ComPtr<com::IDispatch> parent = DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, m_ParentPackageTLID));
  if (!parent) return {};
  // The registry returns a plain IDispatch, so the parent is asked by method name.
  std::string p = valdo::com::CallMethod(parent.Get(), "GetHierarchyNumber").ToString();
  if (p == "-") return "-";
  return p.empty() ? std::to_string(m_Tpos) : p + "." + std::to_string(m_Tpos);
}

// Follows the tool's own parent ids up to the package whose parent is 0 and includes that one: C
// in B in root A gives "A.B.C". A chain longer than kMaxTreeDepth raises rather than looping.
std::string Package::GetTLNodePath() {
  com::ComPtr<tool::IPackage> current = Repository().GetPackageByID(ToolKeyOf(m_TLAID));
  std::string path = current->get_Name();
  for (int depth = 0; current->get_ParentID() != 0; ++depth) {
    if (depth >= kMaxTreeDepth) Raise(kErrOverflow);
    current = Repository().GetPackageByID(current->get_ParentID());
    path = current->get_Name() + "." + path;
  }
  return path;
}

// Recurses through the registered parents and starts the path at the top package, whereas
// GetTLNodePath goes on to the tool's root. A parent that isn't found raises.
std::string Package::GetNodePath() {
  com::ComPtr<tool::IPackage> current = Repository().GetPackageByID(ToolKeyOf(m_TLAID));
  if (m_IsTopPackage) return current->get_Name();
  // A package under a requirement takes the path of the package that holds the requirement.
  int32_t parentPackage = (m_ParentTLAID & kObjectTypeMask) == TypePackage
                              ? m_ParentTLAID
                              : IDFuctory::NewTLAID(TypePackage, m_ParentPackageTLID);
  com::ComPtr<com::IDispatch> parent = DataFactory::GetByTLAID(parentPackage);
  if (!parent) Raise(kErrObjectNotSet);
  return valdo::com::CallMethod(parent.Get(), "GetNodePath").ToString() + "." + current->get_Name();
}

// Looks the package up again by GUID and accepts it only if its id is still the one this object
// stands for.
bool Package::Refresh() {
  return Guard(Handler{"Package::Refresh"}, false, [&] {
    m_TLPackage.Reset();
    m_TLPackage = Repository().GetPackageByGuid(m_GUID);
    if (m_TLPackage->get_PackageID() != ToolKeyOf(m_TLAID)) {
      TraceLog("Package::Refresh ERROR WARNING can't match PackageID");
      return false;
    }
    // ReadTagValues loads into an empty cache only, so the old one has to go first. Tag changes
    // not yet saved are lost with it.
    m_TagValues.emplace();
    ReadTagValues();
    SetAttributes(m_TLPackage);
    return true;
  });
}

}  // namespace tessaly
