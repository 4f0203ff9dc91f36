// The list pattern every attached-item and project list shares: ordered slots, each holding
// one item or nothing, and the list's last error.
//
// Slots fill in collection order and grow only at the end; a delete empties a slot and never
// removes it, so Count is the number of slots and a filled slot keeps its position while the
// list object lives. GetAt of an emptied slot answers no object without an error; an index
// outside the slots logs "<Class>::GetAt ErrHandler [9][Subscript out of range]" and keeps the
// description as the list's last error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "manager/datafactory.h"
#include "manager/errorhandler.h"

namespace tessaly {

template <class Item>
class SlotList {
 public:
  explicit SlotList(std::string_view className) : className_(className) {}

  std::string Where(std::string_view member) const { return className_ + "::" + std::string(member); }
  Handler On(const std::string& where) { return Handler{where, &last_}; }
  LastError& Last() { return last_; }

  int32_t Count() {
    last_.Clear();
    return static_cast<int32_t>(slots_.size());
  }

  valdo::com::ComPtr<Item> GetAt(int32_t index) {
    const std::string where = Where("GetAt");
    return Guard(On(where), valdo::com::ComPtr<Item>(), [&] {
      if (!Contains(index)) Raise(kErrSubscript);
      last_.Clear();
      return slots_[index];
    });
  }

  bool Contains(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(slots_.size()); }
  int32_t Size() const { return static_cast<int32_t>(slots_.size()); }
  Item* At(int32_t index) const { return Contains(index) ? slots_[index].Get() : nullptr; }
  void Append(valdo::com::ComPtr<Item> item) { slots_.push_back(std::move(item)); }
  void Resize(int32_t count) { slots_.resize(count); }
  void Put(int32_t index, valdo::com::ComPtr<Item> item) { slots_[index] = std::move(item); }
  void Empty(int32_t index) { slots_[index].Reset(); }
  void Clear() { slots_.clear(); }

  // The first filled slot that matches, or -1.
  template <class Match>
  int32_t Find(Match&& match) const {
    for (int32_t i = 0; i < Size(); ++i)
      if (slots_[i] && match(*slots_[i])) return i;
    return -1;
  }

 private:
  std::string className_;
  std::vector<valdo::com::ComPtr<Item>> slots_;
  LastError last_;
};

// The item registered under the handle, or a new one from make(), registered at once: the
// identity map holds at most one item per handle, so lists of one owner share their items.
template <class Item, class Make>
valdo::com::ComPtr<Item> RegisteredOrMade(TLAID tlaid, Make&& make) {
  valdo::com::ComPtr<valdo::com::IDispatch> found = DataFactory::GetByTLAID(tlaid);
  if (auto* item = dynamic_cast<Item*>(found.Get())) return valdo::com::ComPtr<Item>(item);
  valdo::com::ComPtr<Item> made = make();
  DataFactory::RegisterObject(made->AsDispatch());
  return made;
}

}  // namespace tessaly
