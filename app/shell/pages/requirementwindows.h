// The stand-alone requirement windows ("DorvaneRequirementDialog") of this process, as one
// list the main window walks when another program selects a requirement.
//
// A requirement window derives from RequirementWindow: its base constructor enters it in the
// list and its destructor takes it out, so the list never holds a window that has gone. The
// main window ends them all with CloseRequirementWindows (UM_CLOSE_REQUIREMENT_WINDOW, wParam
// 1, to each). Nothing crosses a process: only the windows of this program are in the list.
// User-interface thread only.
#pragma once

#include <vector>

#include "platform/win/types.h"

namespace dorvane {

class RequirementWindow {
 public:
  RequirementWindow(const RequirementWindow&) = delete;
  RequirementWindow& operator=(const RequirementWindow&) = delete;

  // UM_CLOSE_REQUIREMENT_WINDOW: ends the window after its confirmations; with wParam 1
  // without saving.
  virtual void OnCloseRequirementWindow(valdo::win::WPARAM how) = 0;

 protected:
  RequirementWindow();
  virtual ~RequirementWindow();
};

// The open requirement windows, in the order they were opened.
std::vector<RequirementWindow*> RequirementWindows();

// Sends UM_CLOSE_REQUIREMENT_WINDOW with wParam 1 to every open requirement window; a window
// that another one's end closes as well is not asked twice.
void CloseRequirementWindows();

}  // namespace dorvane
