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

ElementList& ChildListOf(com::IDispatch& object) {
  com::ComPtr<com::IDispatch> list = com::CallMethod(&object, "GetChildList").ToDispatch();
  auto* children = dynamic_cast<ElementList*>(list.Get());
  if (!children) Raise(kErrObjectNotSet, com::CallMethod(&object, "GetLastError").ToString());
  return *children;
}

}  // namespace tessaly
