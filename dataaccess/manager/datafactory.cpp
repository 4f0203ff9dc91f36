#include "manager/datafactory.h"

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"

namespace tessaly::DataFactory {

namespace {

std::unordered_map<TLAID, com::ComPtr<com::IDispatch>>& Map() {
  auto& cache = Globals().ObjectCache;
  if (!cache) Raise(kErrObjectNotSet);
  return *cache;
}

}  // namespace

bool ResetObjectCache() {
  Globals().ObjectCache = std::make_unique<std::unordered_map<TLAID, com::ComPtr<com::IDispatch>>>();
  return true;
}

bool RegisterObject(const com::ComPtr<com::IDispatch>& object) {
  auto& map = Map();
  if (!object) Raise(kErrObjectNotSet);
  TLAID tlaid = com::GetProperty(object.Get(), "TLAID").ToInt32();
  map.insert_or_assign(tlaid, object);
  return true;
}

com::ComPtr<com::IDispatch> GetByTLAID(TLAID tlaid) {
  return Guard(Handler{"DataFactory::GetByTLAID"}, com::ComPtr<com::IDispatch>(), [&] {
    auto& map = Map();
    auto it = map.find(tlaid);
    return it == map.end() ? com::ComPtr<com::IDispatch>() : it->second;
  });
}

}  // namespace tessaly::DataFactory
