// What the shared dialogs need of the main window: the views told of a change, and the active
// requirement list walked. The main window implements it; tests give their own list.
#pragma once

#include <cstdint>

namespace dorvane {

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // UpdateAllViews with no sender, the kind and a hint whose value is the handle.
  virtual void UpdateAllViews(int kind, int32_t handle) = 0;
  // The element handle of the next row below the focused row of the active list (only rows
  // whose requirement is finished when asked so), or 0.
  virtual int32_t GetAdjacentListItem(int32_t from, bool finishedOnly) = 0;
};

}  // namespace dorvane
