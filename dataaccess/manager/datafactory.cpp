#include "manager/datafactory.h"

#include <algorithm>
#include <vector>

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/savebatch.h"

namespace tessaly::DataFactory {

namespace {

using ObjectMap = std::unordered_map<TLAID, com::ComPtr<com::IDispatch>>;

ObjectMap& Map() {
  auto& cache = Globals().ObjectCache;
  if (!cache) Raise(kErrObjectNotSet);
  return *cache;
}

// The registered objects again, by type and running number: a type's handles are numbered from
// 1 up, so a walk of a whole project reads one entry per lookup instead of following a hash
// node. The map owns the objects and holds every one; the table only answers sooner, and is
// emptied with the map it was filled from (ResetObjectCache).
class ByNumber {
 public:
  // The entry of the handle, or null where the table has none; with grow, made where the
  // number stays near the count of objects.
  com::IDispatch** Entry(const ObjectMap& map, TLAID tlaid, bool grow) {
    const size_t type = size_t(uint32_t(ObjectTypeOf(tlaid)) >> 24);
    const size_t number = size_t(tlaid & ~kObjectTypeMask);
    if (number == 0 || tlaid < 0) return nullptr;
    if (type >= types_.size()) {
      if (!grow) return nullptr;
      types_.resize(type + 1);
    }
    std::vector<com::IDispatch*>& objects = types_[type];
    if (number >= objects.size()) {
      if (!grow || number >= 2 * map.size() + kSmallTable) return nullptr;
      objects.resize(std::max(number + 1, objects.size() + objects.size() / 2), nullptr);
    }
    return &objects[number];
  }
  void Set(const ObjectMap& map, TLAID tlaid, com::IDispatch* object) {
    if (com::IDispatch** entry = Entry(map, tlaid, object != nullptr)) *entry = object;
  }
  void Clear() { types_.clear(); }

 private:
  static constexpr size_t kSmallTable = 4096;
  std::vector<std::vector<com::IDispatch*>> types_;
};

ByNumber& Table() {
  static ByNumber table;
  return table;
}

}  // namespace

bool ResetObjectCache() {
  // Its raw pointers are the old map's objects: a new map at the old one's address must not
  // answer them.
  Table().Clear();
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
      Table().Set(*cache, tlaid, previous.Get());
    });
  }
  map.insert_or_assign(tlaid, object);
  Table().Set(map, tlaid, object.Get());
  return true;
}

com::ComPtr<com::IDispatch> GetByTLAID(TLAID tlaid) {
  return Guard(Handler{"DataFactory::GetByTLAID"}, com::ComPtr<com::IDispatch>(), [&] {
    auto& map = Map();
    com::IDispatch** entry = Table().Entry(map, tlaid, false);
    if (entry && *entry) return com::ComPtr<com::IDispatch>(*entry);
    auto it = map.find(tlaid);
    if (it == map.end()) return com::ComPtr<com::IDispatch>();
    Table().Set(map, tlaid, it->second.Get());
    return it->second;
  });
}

}  // namespace tessaly::DataFactory
