// The emptied slots of a vector whose elements leave one by one: an element keeps its slot
// until the vector is compacted, and the gaps, kept sorted, turn a slot into the element's
// position among those left and back, so that a removal neither moves nor renumbers the rest.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace valdo::ui {

class SlotGaps {
 public:
  bool empty() const { return gaps_.empty(); }
  size_t size() const { return gaps_.size(); }
  void clear() { gaps_.clear(); }
  void add(size_t slot) { gaps_.insert(std::upper_bound(gaps_.begin(), gaps_.end(), slot), slot); }
  // The position among the elements left of the element in the slot.
  size_t positionOf(size_t slot) const {
    return slot - static_cast<size_t>(std::lower_bound(gaps_.begin(), gaps_.end(), slot) - gaps_.begin());
  }
  // The slot of the element at the position: the position plus the gaps before that slot,
  // which are the gaps g_j with g_j - j <= position.
  size_t slotOf(size_t position) const {
    size_t low = 0, high = gaps_.size();
    while (low < high) {
      const size_t mid = (low + high) / 2;
      gaps_[mid] - mid <= position ? low = mid + 1 : high = mid;
    }
    return position + low;
  }

 private:
  std::vector<size_t> gaps_;
};

}  // namespace valdo::ui
