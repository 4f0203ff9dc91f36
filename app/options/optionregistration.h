// The Options commands of the main window: "&Project Options..." (32823) and "&Local Options..."
// (32922), and the page factory that opens the project sheet on a given tab.
#pragma once

namespace dorvane {

struct ProgramRegistry;
class CMainFrame;

inline constexpr unsigned kCommandProjectOptions = 32823;
inline constexpr unsigned kCommandLocalOptions = 32922;

// Shows the options sheet of the mode modally on the page; the pages' applies do the work.
void OpenOptions(CMainFrame& frame, int mode, int firstPage);

void RegisterOptions(ProgramRegistry& registry);

}  // namespace dorvane
