// The handlers of the commands the shell owns: the File menu's project commands, printing,
// Exit, About, the sample project, the recent entries and the tab commands of the panes.
#pragma once

#include <string>

namespace dorvane {

class CMainFrame;
class CommandTable;

void AttachProjectCommands(CommandTable& table);

// Open SampleProject: the sample in the user's data folder ($XDG_DATA_HOME/valdo-systems),
// copied once from the program folder; false after the Part's messages when it cannot be had.
bool OpenSampleProject(CMainFrame& frame);
// The user's folder of the sample project.
std::string SampleProjectFolder();

// The recent entry's open: close, then open as an existing project.
void OpenRecentFile(CMainFrame& frame, int index);

}  // namespace dorvane
