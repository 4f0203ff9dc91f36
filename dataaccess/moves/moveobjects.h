// Lookups the moves share: registered objects and the child lists they answer by name.
#pragma once

#include <cstdint>
#include <functional>

#include "modeltool/collection.h"
#include "platform/com/dispatch.h"

namespace tessaly {

class ElementList;

// The position of the item that isOwn answers true for in the tool's collection, or -1. Each
// position asked loads its item: the search goes from both ends at once, as a delete of a
// list's items in turn, from the first or from the last, finds its own at one of them.
int32_t PositionIn(valdo::modeltool::ICollection& items,
                   const std::function<bool(const valdo::com::ComPtr<valdo::com::IDispatch>&)>& isOwn);

// The object of the identity map under the handle; raises when there is none.
valdo::com::ComPtr<valdo::com::IDispatch> RegisteredOrRaise(int32_t tlaid);
// The child list of a package or requirement (its GetChildList); raises with its reason.
ElementList& ChildListOf(valdo::com::IDispatch& object);

// The lock and trash state of a moved package or requirement and everything below it: in the
// trash all locked, marked, and with RequireLock the user locks released; outside it the
// packages unlocked and nothing marked.
template <class Moved>
void SetTrashStateAfterMove(Moved& moved, int32_t trashTLAID, bool releaseUserLocks) {
  if (moved.IsSelfOrParentTLAID(trashTLAID)) {
    moved.SetLockedRecursive(true, false);
    if (releaseUserLocks) moved.SetUserLockRecursive(false);
    moved.SetInTrashRecursive(1);
  } else {
    moved.SetLockedRecursive(false, true);
    moved.SetInTrashRecursive(-1);
  }
}

}  // namespace tessaly
