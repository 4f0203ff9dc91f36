/*
 * Offers use cases and a list of them to callers that bind by name through dispatch tables. A
 * UseCase takes its handle and name from a tool element, and its parent and position from whoever
 * sets them. The list keeps references to the objects in the order they were added, and reads an
 * object's position by property name.
 */
#include "usecase/usecase.h"

#include "idmap/idfuctory.h"
#include "manager/errorhandler.h"
#include "modeltool/element.h"
#include "usecase/usecaselist.h"

namespace tessaly {

void UseCase::SetAttributes(com::ComPtr<com::IDispatch> element) {
  auto toolElement = element.As<valdo::modeltool::IElement>();
  if (!toolElement) Raise(kErrObjectNotSet);
  // The handle combines the type with the element ID.
  tlaid_ = IDFuctory::NewTLAID(TypeUseCase, toolElement->get_ElementID());
  name_ = toolElement->get_Name();
}

const com::DispatchTable<UseCase>& UseCase::Table() {
  static const com::DispatchTable<UseCase> table{
      com::Property("TLAID", 1, &UseCase::get_TLAID),
      com::Property("ParentTLAID", 2, &UseCase::get_ParentTLAID, &UseCase::put_ParentTLAID),
      com::Property("Name", 3, &UseCase::get_Name, &UseCase::put_Name),
      com::Property("Tpos", 4, &UseCase::get_Tpos, &UseCase::put_Tpos),
      com::Method("GetLastError", 5, &UseCase::GetLastError),
      com::Method("SetAttributes", 6, &UseCase::SetAttributes),
  };
  return table;
}

void UseCaseList::put_MaxTpos(int32_t value) {
  // Writing can only raise the value: with 5 stored, 3 is ignored and 8 is taken.
  if (value > maxTpos_) maxTpos_ = value;
}

com::ComPtr<com::IDispatch> UseCaseList::GetAt(int32_t index) {
  return Guard(Handler{"UseCaseList::GetAt", &last_}, com::ComPtr<com::IDispatch>(), [&] {
    // Valid indexes run from 0 to one below the count; others raise before the vector is touched.
    if (index < 0 || index >= static_cast<int32_t>(items_.size())) Raise(kErrSubscript);
    last_.Clear();
    return items_[index];
  });
}

int32_t UseCaseList::Count() {
  return Guard(Handler{"UseCaseList::Count", &last_}, int32_t{0}, [&] {
    last_.Clear();
    return static_cast<int32_t>(items_.size());
  });
}

void UseCaseList::Initialize(int32_t parentTLAID) {
  items_.clear();
  parentTLAID_ = parentTLAID;
}

bool UseCaseList::Add(const com::ComPtr<com::IDispatch>& object) {
  return Guard(Handler{"UseCaseList::Add", &last_}, false, [&] {
    if (!object) Raise(kErrObjectNotSet);
    // Read before the object is stored, so one whose Tpos can't be read is not added.
    maxTpos_ = valdo::com::GetProperty(object.Get(), "Tpos").ToInt32();
    items_.push_back(object);
    last_.Clear();
    return true;
  });
}

// Add has no entry here, so callers that bind by name can read or empty the list but not fill it.
const com::DispatchTable<UseCaseList>& UseCaseList::Table() {
  static const com::DispatchTable<UseCaseList> table{
      com::Property("MaxTpos", 1, &UseCaseList::get_MaxTpos, &UseCaseList::put_MaxTpos),
      com::Method("GetAt", 2, &UseCaseList::GetAt),
      com::Method("Count", 3, &UseCaseList::Count),
      com::Method("GetLastError", 4, &UseCaseList::GetLastError),
      com::Method("Initialize", 5, &UseCaseList::Initialize),
  };
  return table;
}

}  // namespace tessaly
