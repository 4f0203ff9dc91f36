// The selected cells of a grid in the order they were chosen, by storage place, so the
// selection stays on its cells when the rows sort.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace valdo::ui {

class GridSelection {
 public:
  const std::vector<std::uint64_t>& InOrder() const { return order_; }
  bool Contains(std::uint64_t key) const { return keys_.count(key) != 0; }
  bool Empty() const { return order_.empty(); }

  // A plain click: this cell alone, and the anchor of later ranges.
  void Replace(std::uint64_t key);
  // Ctrl+click: the cell is added at the end, or taken out when it was selected; the anchor.
  void Toggle(std::uint64_t key);
  // Shift+click: the cells of the range (in reading order) follow what was selected when the
  // anchor was set; a second range replaces the first.
  void ExtendTo(const std::vector<std::uint64_t>& range);
  void Add(std::uint64_t key);
  void Remove(std::uint64_t key);
  void Clear();

  bool HasAnchor() const { return hasAnchor_; }
  std::uint64_t Anchor() const { return anchor_; }

 private:
  void SetAnchor(std::uint64_t key);

  std::vector<std::uint64_t> order_;
  std::unordered_set<std::uint64_t> keys_;
  bool hasAnchor_ = false;
  std::uint64_t anchor_ = 0;
  std::size_t rangeBase_ = 0;  // cells before the current Shift range
};

}  // namespace valdo::ui
