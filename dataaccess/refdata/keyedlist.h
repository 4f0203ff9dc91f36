// KeyedList: the ordered list of a reference kind, each entry under a text key that the list
// compares without regard to letter case and refuses twice (the behaviour of the keyed
// collections the reference lists were written for).
//
// Positions count from 0 here; the entries are counted references to the objects.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "manager/errorhandler.h"
#include "platform/com/unknown.h"

namespace tessaly {

// The key as the list compares it: letters in lower case (ASCII and the rest of Unicode).
std::string FoldKey(std::string_view key);

// Raised by Add for a key the list holds: number 457 and the platform's text.
inline constexpr int32_t kErrKeyTaken = 457;

template <class T>
class KeyedList {
 public:
  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  T& At(size_t index) const { return *items_.at(index).object; }
  const valdo::com::ComPtr<T>& Ref(size_t index) const { return items_.at(index).object; }

  bool HasKey(std::string_view key) const {
    std::string folded = FoldKey(key);
    for (const Item& item : items_)
      if (item.folded == folded) return true;
    return false;
  }
  void Add(valdo::com::ComPtr<T> object, std::string_view key) {
    if (HasKey(key)) Raise(kErrKeyTaken, "This key is already associated with an element of this collection");
    items_.push_back({FoldKey(key), std::move(object)});
  }
  void RemoveAt(size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index)); }
  void Clear() { items_.clear(); }

 private:
  struct Item {
    std::string folded;
    valdo::com::ComPtr<T> object;
  };
  std::vector<Item> items_;
};

}  // namespace tessaly
