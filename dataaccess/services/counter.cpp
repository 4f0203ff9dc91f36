/*
 * Offers the status counting to automation clients: a package object is turned into its numeric ID
 * for the StateCounter held inside, whose text is then read by a second call.
 */
#include "services/counter.h"

#include "idmap/idfuctory.h"
#include "manager/errorhandler.h"
#include "tessaly/package.h"

namespace tessaly {

void Counter::CountState(com::ComPtr<_Package> pkg) {
  if (!pkg) Raise(kErrObjectNotSet);
  counter_.CountState(IDFuctory::GetTLID(pkg->get_TLAID()).ToInt32());
}

std::string Counter::GetDataAsString() { return counter_.GetDataAsString(); }

const com::DispatchTable<Counter>& Counter::Table() {
  using T = Counter;
  using Id = CounterDispId;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  // Built once, on the first call, and shared by all Counter objects.
  static const com::DispatchTable<T> table{
      com::Method("CountState", id(Id::CountState), &T::CountState),
      com::Method("GetDataAsString", id(Id::GetDataAsString), &T::GetDataAsString),
  };
  return table;
}

}  // namespace tessaly
