// TLManager: the ID mapper and the reset of the package counters.
#include "idcounter/idmapper.h"
#include "manager/tlmanager.h"
#include "package/package.h"

namespace tessaly {

com::ComPtr<com::IDispatch> TLManager::GetIDMapper() {
  return com::ComPtr<com::IDispatch>(static_cast<_IDMapper*>(com::MakeCom<IDMapper>().Get()));
}

bool TLManager::ClearEachPackageAutoIDCounter() {
  com::ComPtr<_Package> root = GetRootPackage();
  auto* package = dynamic_cast<Package*>(root.Get());
  if (!package) Raise(kErrObjectNotSet);
  package->ResetAutoIDCounterRecursive();
  return false;
}

}  // namespace tessaly
