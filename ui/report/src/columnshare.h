// How columns share a width: by their weights, a column whose share would fall below its
// minimum (its caption and first texts) keeping the minimum and the others sharing what is
// left; the last of those takes what the rounding leaves. Plain arithmetic, any thread.
#pragma once

#include <vector>

namespace valdo::ui {

// One width per weight; weights below 1 count as 1. When the minimums alone are wider than the
// room, the widest minimums are lowered to one common width so that they fit (the free columns
// then get 0).
std::vector<int> ShareWidths(int room, const std::vector<int>& weights, std::vector<int> minimums);

}  // namespace valdo::ui
