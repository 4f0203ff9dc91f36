#include "shell/pages/requirementwindows.h"

#include <algorithm>

namespace dorvane {

namespace {

std::vector<RequirementWindow*>& OpenWindows() {
  static std::vector<RequirementWindow*> windows;
  return windows;
}

}  // namespace

RequirementWindow::RequirementWindow() { OpenWindows().push_back(this); }

RequirementWindow::~RequirementWindow() {
  auto& windows = OpenWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

std::vector<RequirementWindow*> RequirementWindows() { return OpenWindows(); }

void CloseRequirementWindows() {
  // A window's end may end or open others: ask each of the windows open now that is still open.
  for (RequirementWindow* window : RequirementWindows()) {
    auto& open = OpenWindows();
    if (std::find(open.begin(), open.end(), window) == open.end()) continue;
    window->OnCloseRequirementWindow(1);
  }
}

}  // namespace dorvane
