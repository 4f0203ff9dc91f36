#include "manager/datafactory.h"

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/savebatch.h"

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
  if (SaveBatch::Open()) {
    // An object of a write that rolls back stands for nothing stored: the handle is the
    // previous object's again, and a key the store hands out again is not taken for it.
    auto it = map.find(tlaid);
    com::ComPtr<com::IDispatch> previous = it == map.end() ? com::ComPtr<com::IDispatch>() : it->second;
    SaveBatch::OnRollback([tlaid, previous, object] {
      auto& cache = Globals().ObjectCache;
      if (!cache) return;
      auto now = cache->find(tlaid);
      if (now == cache->end() || now->second.Get() != object.Get()) return;
      if (previous)
        now->second = previous;
      else
        cache->erase(now);
    });
  }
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
