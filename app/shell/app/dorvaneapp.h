// CDorvaneApp: the program's start-up and exit around the Qt application: one running
// instance (unless the setting AllowMulti is "true"), the desktop registration, the modelling
// tool's options, the central data object, the main window and the project named on the
// command line. The program folder is the executable's folder with a trailing '/'.
// User-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace dorvane {

class CDorvaneData;
class CDorvaneRecentFileList;
class CMainFrame;
class DorvaneSession;
class QtApartment;
struct ProgramRegistry;

// The command line: "/regonly" or "-regonly" (any case) asks for the registration only; a
// switch is one word after "/" or "-" (so "/home/p.qtlx" is a path); the first other argument
// is the project to open.
struct CDorvaneCommandLineInfo {
  bool regonly = false;
  std::string fileName;
  static CDorvaneCommandLineInfo Parse(const std::vector<std::string>& arguments);
};

// The folder of the running executable, ending in '/'.
std::string ProgramFolderOf(const std::string& executablePath);

class CDorvaneApp {
 public:
  CDorvaneApp();
  ~CDorvaneApp();

  // Start-up; false when the program is to end without running its loop.
  bool InitInstance(const std::vector<std::string>& arguments);
  // Shut-down; the exit code.
  int ExitInstance();

  CMainFrame* MainFrame() const { return frame_.get(); }
  CDorvaneData* Data() const { return data_.get(); }
  const std::string& ProgramFolder() const { return programFolder_; }

  void LogStartup();

 private:
  void RegisterWithDesktop();
  bool PrepareToolOptions();

  std::string programFolder_;
  std::unique_ptr<QtApartment> apartment_;
  std::unique_ptr<DorvaneSession> session_;
  std::unique_ptr<ProgramRegistry> registry_;
  std::unique_ptr<CDorvaneRecentFileList> recent_;
  std::unique_ptr<CDorvaneData> data_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace dorvane
