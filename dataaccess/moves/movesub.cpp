// MoveSub: renumbering, unlocking and re-reading below a moved object.
#include "moves/movesub.h"

#include "elementlist/elementlist.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "modeltool/element.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "package/treeobjects.h"
#include "requirement/requirement.h"

namespace tessaly::MoveSub {

namespace tool = valdo::modeltool;

namespace {

// A missing list raises with the item's own reason, so a walk stops there instead of taking the
// item for one without children.
template <class Item>
_ElementList& ChildrenOf(Item& item) {
  com::ComPtr<_ElementList> list = item.GetChildList();
  if (!list) Raise(kErrObjectNotSet, item.GetLastError());
  return *list;
}

std::string RenumberedID(int32_t oldParent, int32_t newParent) {
  com::ComPtr<com::IDispatch> counter = Globals().CurrentAutoIDCounter;
  if (!counter) Raise(kErrObjectNotSet);
  return com::CallMethod(counter.Get(), "GetRenumberedID", {com::Variant(oldParent), com::Variant(newParent)})
      .ToString();
}

// oldParent stays the former parent of the moved item at every depth, while the new parent is read
// from each requirement. An empty answer from the counter means the requirement keeps its ID, but
// its children are still visited.
void Renumber(_ElementList& children, int32_t oldParent, int depth) {
  // Bounds the recursion, so a tree that loops back on itself ends in an error. Changes made
  // before that point stay.
  if (depth > kMaxTreeDepth) Raise(kErrOverflow);
  ForEachChild(
      children,
      [&](Requirement& r) {
        std::string id = RenumberedID(oldParent, r.get_ParentTLAID());
        if (!id.empty()) {
          r.put_RequirementID(id);
          r.UpdateWithRelation(false);
        }
        Renumber(ChildrenOf(r), oldParent, depth + 1);
      },
      [&](Package& p) {
        // A package that answers true here is left out with everything below it.
        if (!p.GetPackageAutoIDEnable()) Renumber(ChildrenOf(p), oldParent, depth + 1);
      });
}

// Requirements are only passed through, to reach packages at any depth below them.
void Unlock(_ElementList& children, int depth) {
  if (depth > kMaxTreeDepth) Raise(kErrOverflow);
  ForEachChild(
      children, [&](Requirement& r) { Unlock(ChildrenOf(r), depth + 1); },
      [&](Package& p) {
        com::ComPtr<tool::IElement> element = p.ToolPackage().get_Element();
        if (!element) Raise(kErrObjectNotSet);
        element->put_Locked(false);
        element->Refresh();
        Unlock(ChildrenOf(p), depth + 1);
      });
}

// The reverse of Unlock: requirements are refreshed, each before its children, and packages are
// only passed through.
void Refresh(_ElementList& children, int depth) {
  if (depth > kMaxTreeDepth) Raise(kErrOverflow);
  ForEachChild(
      children,
      [&](Requirement& r) {
        r.RefreshParentPackageTLID();
        Refresh(ChildrenOf(r), depth + 1);
      },
      [&](Package& p) { Refresh(ChildrenOf(p), depth + 1); });
}

}  // namespace

// The walk starts at the children, so the moved item's own ID is not changed here.
void RenumberChildRequirementIDs(Package& item, int32_t oldParentTLAID) { Renumber(ChildrenOf(item), oldParentTLAID, 0); }
void RenumberChildRequirementIDs(Requirement& item, int32_t oldParentTLAID) {
  Renumber(ChildrenOf(item), oldParentTLAID, 0);
}
void UnlockChildPackages(Requirement& item) { Unlock(ChildrenOf(item), 0); }
void RefreshChildParentPackageTLIDs(Package& item) { Refresh(ChildrenOf(item), 0); }
void RefreshChildParentPackageTLIDs(Requirement& item) { Refresh(ChildrenOf(item), 0); }

}  // namespace tessaly::MoveSub
