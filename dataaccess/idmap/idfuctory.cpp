#include "idmap/idfuctory.h"

#include <algorithm>
#include <unordered_map>

#include "manager/errorhandler.h"
#include "manager/tracelog.h"

namespace tessaly::IDFuctory {

namespace {

using valdo::com::Variant;

constexpr int32_t kMaxRunningNumber = 0x00FFFFFF;

struct KeyHash {
  size_t operator()(const ToolKey& key) const noexcept { return std::hash<ToolKey>{}(key); }
};

// The handles by key. The tool numbers its rows from 1 up, so a numeric key also has its entry
// in a plain table: a walk of a whole project then reads one entry per lookup instead of
// following a hash node. The hash map holds every key; the table only answers sooner.
class HandleIndex {
 public:
  // The handle of the key, or 0 (no handle is 0: its type bits are never 0).
  TLAID find(const ToolKey& key) {
    const int32_t* number = std::get_if<int32_t>(&key);
    if (number && InTable(*number) && table_[size_t(*number)] != 0) return table_[size_t(*number)];
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return 0;
    if (number && InTable(*number)) table_[size_t(*number)] = it->second;
    return it->second;
  }
  void set(const ToolKey& key, TLAID tlaid) {
    byKey_.insert_or_assign(key, tlaid);
    const int32_t* number = std::get_if<int32_t>(&key);
    if (!number || *number < 0) return;
    // Grown only while the numbers stay near the count of keys: a far number stays in the map.
    if (!InTable(*number) && size_t(*number) < 4 * byKey_.size() + kSmallTable)
      table_.resize(std::max(size_t(*number) + 1, table_.size() + table_.size() / 2), 0);
    if (InTable(*number)) table_[size_t(*number)] = tlaid;
  }
  void erase(const ToolKey& key) {
    byKey_.erase(key);
    const int32_t* number = std::get_if<int32_t>(&key);
    if (number && InTable(*number)) table_[size_t(*number)] = 0;
  }

 private:
  static constexpr size_t kSmallTable = 4096;
  bool InTable(int32_t number) const { return number >= 0 && size_t(number) < table_.size(); }

  std::unordered_map<ToolKey, TLAID, KeyHash> byKey_;
  std::vector<TLAID> table_;
};

struct Slot {
  int32_t counter = 0;
  std::unordered_map<TLAID, ToolKey> keyOf;
  HandleIndex handleOf;
};

std::vector<Slot>& Slots() {
  static std::vector<Slot> slots;
  return slots;
}

int SlotIndex(int32_t value) { return ((value & kObjectTypeMask) / 0x1000000) - 1; }

Slot* FindSlot(int32_t value) {
  int index = SlotIndex(value);
  auto& slots = Slots();
  if (index < 0 || index >= static_cast<int>(slots.size())) return nullptr;
  return &slots[index];
}

Slot& SlotOf(int32_t value) {
  Slot* slot = FindSlot(value);
  if (!slot) Raise(kErrSubscript);
  return *slot;
}

Slot& SlotOfType(int32_t objectType) {
  // An object type is the type bits alone; anything else would give handles of a wrong number.
  if ((objectType & ~kObjectTypeMask) != 0) Raise(kErrInvalidArgument);
  return SlotOf(objectType);
}

}  // namespace

ToolKey KeyFromVariant(const Variant& value) {
  const Variant& v = value.Deref();
  switch (v.Type()) {
    case valdo::com::VT_I2:
    case valdo::com::VT_I4:
      return v.ToInt32();
    case valdo::com::VT_BSTR:
      return v.ToString();
    default:
      Raise(kErrTypeMismatch);
  }
}

void Reset(int16_t typeCount) {
  auto& slots = Slots();
  slots.clear();
  slots.resize(std::max<int16_t>(typeCount, 0));
}

TLAID NewTLAID(int32_t objectType, const ToolKey& key) {
  Slot& slot = SlotOfType(objectType);
  if (TLAID known = slot.handleOf.find(key)) return known;
  if (slot.counter >= kMaxRunningNumber) Raise(kErrOverflow);
  TLAID tlaid = (slot.counter + 1) | objectType;
  slot.handleOf.set(key, tlaid);
  slot.keyOf.emplace(tlaid, key);
  ++slot.counter;
  return tlaid;
}

void SetTLID(TLAID tlaid, const ToolKey& key) {
  Slot& slot = SlotOf(tlaid);
  auto it = slot.keyOf.find(tlaid);
  const TLAID holder = slot.handleOf.find(key);
  if (it == slot.keyOf.end() || (holder != 0 && holder != tlaid)) {
    TraceLog("IDFuctory::SetTLID error");
    Raise(1, "IDFuctory::SetTLID error");
  }
  slot.handleOf.erase(it->second);
  it->second = key;
  slot.handleOf.set(key, tlaid);
}

void SetStoredTLID(TLAID tlaid, const ToolKey& key) {
  Slot& slot = SlotOf(tlaid);
  const TLAID holder = slot.handleOf.find(key);
  if (holder != 0 && holder != tlaid && slot.keyOf.contains(tlaid)) RemoveTLAID(holder);
  SetTLID(tlaid, key);
}

void RemoveTLAID(TLAID tlaid) {
  Slot& slot = SlotOf(tlaid);
  auto it = slot.keyOf.find(tlaid);
  if (it == slot.keyOf.end()) return;
  slot.handleOf.erase(it->second);
  slot.keyOf.erase(it);
}

Variant GetTLID(TLAID tlaid) {
  Slot* slot = FindSlot(tlaid);
  if (!slot) return Variant(int32_t{0});
  auto it = slot->keyOf.find(tlaid);
  if (it == slot->keyOf.end()) return Variant(int32_t{0});
  return std::visit([](const auto& k) { return Variant(k); }, it->second);
}

std::vector<TLAID> GetTLAIDsOfType(int32_t objectType) {
  Slot& slot = SlotOfType(objectType);
  std::vector<TLAID> handles;
  handles.reserve(slot.keyOf.size());
  for (const auto& [tlaid, key] : slot.keyOf) handles.push_back(tlaid);
  // Numbers rise with every issue, so the numeric order is the order of issue.
  std::sort(handles.begin(), handles.end());
  return handles;
}

bool ExistsTLID(int32_t objectType, const ToolKey& key) {
  Slot& slot = SlotOfType(objectType);
  return slot.handleOf.find(key) != 0;
}

}  // namespace tessaly::IDFuctory
