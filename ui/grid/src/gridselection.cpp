/*
 * Keeps the chosen cells twice: order_ gives their sequence and keys_ a quick membership test.
 * Add, Remove and ExtendTo change both together, and rangeBase_ marks how much of order_ a new
 * Shift range leaves in place.
 */
#include "gridselection.h"

#include <algorithm>

namespace valdo::ui {

void GridSelection::SetAnchor(std::uint64_t key) {
  hasAnchor_ = true;
  anchor_ = key;
  rangeBase_ = order_.size();
}

void GridSelection::Replace(std::uint64_t key) {
  Clear();
  Add(key);
  SetAnchor(key);
  // SetAnchor has counted the clicked cell; zero lets a later range replace it too, so it takes
  // its place in reading order.
  rangeBase_ = 0;
}

void GridSelection::Toggle(std::uint64_t key) {
  if (Contains(key)) {
    Remove(key);
  } else {
    Add(key);
  }
  SetAnchor(key);
}

void GridSelection::ExtendTo(const std::vector<std::uint64_t>& range) {
  const std::size_t base = std::min(rangeBase_, order_.size());
  for (std::size_t i = base; i < order_.size(); ++i) keys_.erase(order_[i]);
  order_.resize(base);
  for (std::uint64_t key : range) Add(key);
}

void GridSelection::Add(std::uint64_t key) {
  if (keys_.insert(key).second) order_.push_back(key);
}

void GridSelection::Remove(std::uint64_t key) {
  if (keys_.erase(key) == 0) return;
  auto it = std::find(order_.begin(), order_.end(), key);
  const std::size_t at = static_cast<std::size_t>(it - order_.begin());
  order_.erase(it);
  if (at < rangeBase_) --rangeBase_;
}

void GridSelection::Clear() {
  order_.clear();
  keys_.clear();
  hasAnchor_ = false;
  rangeBase_ = 0;
}

}  // namespace valdo::ui
