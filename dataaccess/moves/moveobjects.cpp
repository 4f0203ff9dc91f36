/*
 * Finds what a move works on, raising where an object or child list is missing, while a collection
 * search without a match answers -1.
 */
#include "moves/moveobjects.h"

#include "elementlist/elementlist.h"
#include "manager/datafactory.h"
#include "manager/errorhandler.h"

namespace tessaly {

com::ComPtr<com::IDispatch> RegisteredOrRaise(int32_t tlaid) {
  com::ComPtr<com::IDispatch> object = DataFactory::GetByTLAID(tlaid);
  if (!object) Raise(kErrObjectNotSet);
  return object;
}

int32_t PositionIn(valdo::modeltool::ICollection& items,
                   const std::function<bool(const com::ComPtr<com::IDispatch>&)>& isOwn) {
  // With five items the order asked is 0, 4, 1, 3, 2; the test below keeps the middle one from
  // being loaded twice.
  for (int32_t first = 0, last = items.get_Count() - 1; first <= last; ++first, --last) {
    if (isOwn(items.GetAt(first))) return first;
    if (last != first && isOwn(items.GetAt(last))) return last;
  }
  return -1;
}

ElementList& ChildListOf(com::IDispatch& object) {
  com::ComPtr<com::IDispatch> list = com::CallMethod(&object, "GetChildList").ToDispatch();
  // A null list and one of another class both give null here, so they share one error.
  auto* children = dynamic_cast<ElementList*>(list.Get());
  if (!children) Raise(kErrObjectNotSet, com::CallMethod(&object, "GetLastError").ToString());
  return *children;
}

}  // namespace tessaly
