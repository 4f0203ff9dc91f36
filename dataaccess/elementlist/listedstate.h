// ListedState: a value of a package or requirement that its element lists reduce by (ObjStatus
// and Tpos). Every write counts in one library-wide generation, so that ElementList::Reduce
// knows when no entry of any list has been written since its last walk, which would then
// change nothing. Reads are those of the plain integer.
#pragma once

#include <atomic>
#include <cstdint>

namespace tessaly {

class ListedState {
 public:
  ListedState(int32_t value = 0) noexcept : value_(value) {}  // implicit: stands for the integer
  ListedState(const ListedState& other) noexcept : value_(other.value_) {}
  ListedState& operator=(const ListedState& other) noexcept { return *this = other.value_; }
  ListedState& operator=(int32_t value) noexcept {
    value_ = value;
    generation_.fetch_add(1, std::memory_order_relaxed);
    return *this;
  }
  ListedState& operator|=(int32_t bits) noexcept { return *this = value_ | bits; }
  ListedState& operator&=(int32_t bits) noexcept { return *this = value_ & bits; }
  operator int32_t() const noexcept { return value_; }  // implicit: reads as the integer

  // Changes with every write of any ListedState; never 0.
  static uint64_t Generation() noexcept { return generation_.load(std::memory_order_relaxed); }

 private:
  int32_t value_;
  static inline std::atomic<uint64_t> generation_{1};
};

}  // namespace tessaly
