// The main window's command that shows the Manage Baselines dialog.
#pragma once

namespace dorvane {

struct ProgramRegistry;
class CMainFrame;

inline constexpr unsigned kManageBaselinesCommand = 32939;

void RegisterBaselines(ProgramRegistry& registry);
// Shows the frame's one baseline dialog, creating it on first use.
void ShowManageBaselines(CMainFrame& frame);

}  // namespace dorvane
