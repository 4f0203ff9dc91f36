// The main window's commands that start other programs: the user-defined tools (30010-30029),
// the modelling tool on the open project, the log monitor (which then gets a state block of
// the program), help, the product's web pages, linked files and document bookmarks through
// the bookmark viewer.
//
// Programs start from argument vectors (no shell); files and addresses open with the
// desktop's opener. Waits for the log monitor, the bookmark viewer and the opener poll on a timer, so
// the window keeps working meanwhile; their limits are members, so tests shorten them.
// One object per main window, its child, made on first use. User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/frame/menubuilders.h"
#include "shell/programs/helpwindow.h"

namespace valdo::win {
class Process;
}

namespace dorvane {

class CCustomTools;
class CMainFrame;
struct ProgramRegistry;

struct ProgramLimits {
  int monitorLookups = 120;
  std::chrono::milliseconds monitorPause{500};
  std::chrono::milliseconds viewerLimit{30000};
  std::chrono::milliseconds viewerPoll{50};
  // How long the desktop's opener is watched for a failure exit.
  std::chrono::milliseconds openerLimit{2000};
};

class ProgramCommands : public QObject {
  Q_OBJECT
 public:
  static ProgramCommands& Of(CMainFrame& frame);
  ~ProgramCommands() override;

  ProgramLimits limits;

  // The tools, read from the program folder on first use.
  const CCustomTools& Tools();
  std::vector<ToolMenuEntry> ToolMenuEntries();

  void ToolCustomAdd(uint32_t command);
  // The value of "$%name%": "non" for anything but a requirement, "" for a name that is no
  // column heading.
  std::string GetAttributeText(int32_t element, const std::string& name);

  void OnRunTarvolin();
  void OnLumilog();
  // The help page in the program's own help window; its links out go to the desktop's opener.
  void OnHelp();
  CHelpWindow* HelpWindow() const { return help_; }
  void OnWebsite();
  void OnHelpUpdate();

  void ExecFileItem(const std::string& path);
  void OpenFileLink(const std::string& path);
  // Runs the bookmark viewer; `done` gets the result (0 shown or not waited for, -1 not
  // started for another reason, else the viewer's exit code).
  void OpenWordBookmark(const std::string& link, std::function<void(int)> done);

  // Waits in progress (the log monitor's, the bookmark viewer's, the openers' watches).
  int PendingWaits() const { return pending_; }

 signals:
  void monitorStateLogged();
  void bookmarkFinished(int result);

 private:
  explicit ProgramCommands(CMainFrame& frame);
  void LogProgramState();
  // Opens with the desktop's opener without blocking the window: `done` gets false and the
  // reason when the opener cannot start or ends with a failure within the limit, else true.
  void OpenWithShell(const std::string& target, std::function<void(bool ok, const std::string& why)> done);
  // Polls the process until it ends or the limit passes; `ended` gets its exit code, or none.
  void Watch(std::shared_ptr<valdo::win::Process> process, std::chrono::milliseconds limit,
             std::function<void(std::optional<int>)> ended);
  void PollMonitor(int lookupsLeft);

  CMainFrame& frame_;
  std::unique_ptr<CCustomTools> tools_;
  QPointer<CHelpWindow> help_;
  int pending_ = 0;
};

// Attaches the handlers to the command rows and the Tools menu's list to the frame.
void RegisterPrograms(ProgramRegistry& registry);

}  // namespace dorvane
