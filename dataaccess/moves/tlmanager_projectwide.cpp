// TLManager: project-wide requirement operations: the ID counter, requirement IDs in element
// names, statuses from the approved and finished flags, types from stereotypes.
#include "elementlist/elementlist.h"
#include "manager/referencetexts.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "package/packagecollection.h"
#include "package/treeaccess.h"
#include "package/treeobjects.h"
#include "refdata/tlacollection.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The tagged value of that name of the element, or none.
com::ComPtr<tool::ITaggedValue> TagOf(tool::IElement& element, const std::string& name) {
  com::ComPtr<com::IDispatch> tag = element.get_TaggedValues()->GetByName(name);
  return tag ? tag.As<tool::ITaggedValue>() : com::ComPtr<tool::ITaggedValue>();
}

// Raises when no counter is set, so a name is never built with its suffix missing.
std::string CounterSuffix() {
  com::ComPtr<com::IDispatch> counter = Globals().RequirementIDCounter;
  if (!counter) Raise(kErrObjectNotSet);
  return com::CallMethod(counter.Get(), "GetSuffix").ToString();
}

// The nearest package ID tagged value from the element's package up to (not above) the root.
std::string GetPackageIDPrefix(int32_t packageId, int32_t rootPackageId) {
  // Climbs from parent to parent until a tag, a missing package or the root ends the search; the
  // bound stops a parent chain that loops. With root 5 and an element in package 9, below 7, below
  // 5, the tags of 9 and 7 are asked, then parent 5 ends it with an empty prefix.
  for (int depth = 0; depth <= kMaxTreeDepth; ++depth) {
    com::ComPtr<tool::IPackage> package;
    try {
      package = Repository().GetPackageByID(packageId);
    } catch (...) {
      // A package that cannot be loaded counts as having no prefix, so the renaming goes on.
      return {};
    }
    if (!package) return {};
    int32_t parent = package->get_ParentID();
    if (com::ComPtr<tool::IElement> element = package->get_Element()) {
      // The tag's presence decides, not its text: an empty value also ends the climb.
      if (auto id = TagOf(*element, "ID")) return id->get_Value();
    }
    if (parent == rootPackageId || parent == 1 || packageId == rootPackageId) return {};
    packageId = parent;
  }
  Raise(kErrOverflow);
}

// Renames the package's own elements first, then goes down into its child packages. Elements of
// other types, or without a RequirementID tag, keep their names.
void SetAddIDInDescriptionSub(tool::IPackage& package, bool flag, int32_t rootPackageId, int depth) {
  if (depth > kMaxTreeDepth) Raise(kErrOverflow);
  const GlobalVariables& g = Globals();
  com::ComPtr<TLACollection> elements = GetPackageCollectionModule::GetPackageCollection(package);
  for (int32_t i = 0, n = elements->Count(); i < n; ++i) {
    com::ComPtr<tool::IElement> element = elements->GetAt(i).As<tool::IElement>();
    if (!element || !IsTargetObjectType(element->get_Type())) continue;
    com::ComPtr<tool::ITaggedValue> idTag = TagOf(*element, "RequirementID");
    if (!idTag) continue;
    std::string name = element->get_Name(), number, rest;
    // Splitting first keeps a repeated run from stacking IDs: "REQ00001 - Requirement 1" leaves
    // "Requirement 1" as rest, and the new ID part goes in front of that. A name without an ID
    // part is used whole.
    bool split = GlobalFunctions::SplitIDFromName(name, number, rest, "");
    std::string newName;
    if (flag) {
      std::string prefix;
      if (g.AddPackageIDInDescriptionFlag) {
        prefix = GetPackageIDPrefix(element->get_PackageID(), rootPackageId);
      } else {
        com::ComPtr<tool::ITaggedValue> categoryTag = TagOf(*element, "RequirementCategory");
        std::string category = categoryTag ? categoryTag->get_Value() : std::string();
        com::ComPtr<com::IDispatch> found =
            GlobalFunctions::FindRequirementCategory(category, element->get_Type(), true);
        // A category that is not found raises and ends the whole walk, with nothing written for
        // this element.
        if (!found) Raise(kErrObjectNotSet);
        prefix = com::GetProperty(found.Get(), "Prefix").ToString();
      }
      newName = prefix + idTag->get_Value() + CounterSuffix() + (split ? rest : name);
    } else {
      // Without an ID part there is nothing to take off, so the element is not saved.
      if (!split) continue;
      newName = rest;
    }
    element->put_Name(newName);
    bool locked = element->get_Locked();
    // The element is unlocked for the save, and its old flag is set again whether or not Update
    // throws.
    element->put_Locked(false);
    try {
      element->Update();
    } catch (...) {
      // The save's result is not examined; the walk goes on.
    }
    element->put_Locked(locked);
  }
  com::ComPtr<tool::ICollection> children = package.get_Packages();
  children->Refresh();
  for (int32_t i = 0, n = children->get_Count(); i < n; ++i)
    if (auto child = children->GetAt(i).As<tool::IPackage>()) SetAddIDInDescriptionSub(*child, flag, rootPackageId, depth + 1);
}

// Visits every requirement below the list, depth first, in list order.
void ForEachRequirementBelow(_ElementList& list, const std::function<void(Requirement&)>& visit, int depth = 0) {
  if (depth > kMaxTreeDepth) Raise(kErrOverflow);
  ForEachChild(
      list,
      [&](Requirement& r) {
        // The visit comes before the child list is asked for, so a parent is changed before
        // anything below it.
        visit(r);
        com::ComPtr<_ElementList> children = r.GetChildList();
        // A missing list raises with the object's own error text, so a failed read is not taken
        // for an empty list.
        if (!children) Raise(kErrObjectNotSet, r.GetLastError());
        ForEachRequirementBelow(*children, visit, depth + 1);
      },
      [&](Package& p) {
        com::ComPtr<_ElementList> children = p.GetChildList();
        if (!children) Raise(kErrObjectNotSet, p.GetLastError());
        ForEachRequirementBelow(*children, visit, depth + 1);
      });
}

com::ComPtr<_ElementList> RootChildList(const com::ComPtr<_Package>& root) {
  if (!root) Raise(kErrObjectNotSet);
  com::ComPtr<_ElementList> list = root->GetChildList();
  if (!list) Raise(kErrObjectNotSet, root->GetLastError());
  return list;
}

}  // namespace

// Hands out the counter the globals hold, which may be none; a failure also gives an empty
// pointer.
com::ComPtr<com::IDispatch> TLManager::GetAutoIDCounter() {
  return Guard(Handler{"TLManager::GetAutoIDCounter", &last_}, com::ComPtr<com::IDispatch>(),
               [] { return Globals().CurrentAutoIDCounter; });
}

bool TLManager::SetAddIDInDescriptionFlag(bool flag, bool AddPackageIDFlag) {
  GlobalVariables& g = Globals();
  const bool oldFlag = g.AddIDInDescriptionFlag, oldPackageFlag = g.AddPackageIDInDescriptionFlag;
  // Both flags must be set before the walk starts, because the walk reads the package flag from
  // the globals and not from a parameter.
  g.AddIDInDescriptionFlag = flag;
  g.AddPackageIDInDescriptionFlag = AddPackageIDFlag;
  if (flag == oldFlag && AddPackageIDFlag == oldPackageFlag) return true;
  // A walk that fails midway gives the old flags back, so that a retry walks again instead of
  // answering success without writing.
  return Guard(
      Handler{"TLManager::SetAddIDInDescriptionFlag", &last_}, false,
      [&] {
        if (!RootPackage) Raise(kErrObjectNotSet);
        SetAddIDInDescriptionSub(*RootPackage, flag, RootPackage->get_PackageID(), 0);
        return true;
      },
      [&](const Failure&) {
        // Names written before the failure stay changed; a retry splits them and builds their text
        // again.
        g.AddIDInDescriptionFlag = oldFlag;
        g.AddPackageIDInDescriptionFlag = oldPackageFlag;
      });
}

bool TLManager::StatusChangeAllItem() {
  return Guard(Handler{"TLManager::StatusChangeAllItem", &last_}, false, [&] {
    com::ComPtr<_ElementList> list = RootChildList(GetRootPackage());
    const auto& special = Globals().SpecialStatuses;
    ForEachRequirementBelow(*list, [&](Requirement& r) {
      // Null means leave the item alone. With finish text "Done" and initial text "Proposed", an
      // item with neither flag goes from "Done" to "Proposed", while "Mandatory" gives no target
      // and is neither changed nor saved.
      const std::string* target = nullptr;
      if (r.get_IsApproved())
        target = &special.Approve;
      else if (r.get_IsFinished())
        target = &special.Finish;
      else if (r.get_Status() == special.Finish || r.get_Status() == special.Approve)
        target = &special.Initial;
      if (!target) return;
      r.put_Status(*target);
      com::CallMethod(static_cast<_Requirement*>(&r), "UpdateWithRelation", {com::Variant(false)});
    });
    return true;
  });
}

bool TLManager::RefreshAllItemForSysML() {
  return Guard(Handler{"TLManager::RefreshAllItemForSysML", &last_}, false, [&] {
    com::ComPtr<_ElementList> list = RootChildList(GetRootPackage());
    ForEachRequirementBelow(*list, [](Requirement& r) {
      // The type is set only when its stereotype maps to a different name, so an item whose type
      // maps to itself is not touched.
      std::string type = GlobalFunctions::GetTypeNameByStereotype(r.get_RequirementType());
      if (type != r.get_RequirementType()) r.put_RequirementType(type);
    });
    return true;
  });
}

}  // namespace tessaly
