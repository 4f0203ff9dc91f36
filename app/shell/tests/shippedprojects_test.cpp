// The projects the build ships, opened and closed by the program as its own process: the file
// read back by the sqlite3 shell holds nothing new but what every open and close writes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "apptesting.h"
#include "platform/win/process.h"
#include "platform/win/window_messages.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace win = valdo::win;
using namespace std::chrono_literals;
using testing::Difference;
using testing::DumpWithoutTheSessionsTraces;
using testing::LoginName;
using testing::RunSqlite;

// The parameter is the file name of a project lying in the program's own folder.
class ShippedProject : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Set before the program is started, which inherits them: the offscreen platform needs no
    // display, and the data folder in the sandbox keeps the run out of the user's own.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VALDO_DEBUG_OUTPUT", "1", 1);
    setenv("XDG_DATA_HOME", (valdo::testsupport::SandboxDir() / "data").c_str(), 1);
  }
  // Opens the project in the program and closes its window.
  void OpenAndClose(const std::string& path) {
    const fs::path log = valdo::testsupport::NewFolder("run") / "log.txt";
    win::ProcessOptions options;
    options.outputFile = log.string();
    auto process = win::Process::Start({DORVANE_PATH, path}, options);
    win::HWND window = 0;
    // Looks every 50 ms for up to 60 seconds. Class and file name in the title must both match, so
    // a window shown before the project is open is not taken for the main window.
    for (auto end = std::chrono::steady_clock::now() + 60s; !window && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(50ms))
      for (const win::WindowInfo& w : win::ProcessWindows(process->Id()))
        if (w.className == "DorvaneWindow" && w.title.find(fs::path(path).filename().string()) != std::string::npos)
          window = w.window;
    ASSERT_NE(window, 0) << valdo::testsupport::ReadFile(log);
    // The window is asked to close and the process is not killed, because what the program writes
    // while closing is part of the test.
    ASSERT_TRUE(win::PostMessage(window, win::WM_CLOSE, 0, 0));
    ASSERT_EQ(process->Wait(60s), std::optional<int>(0)) << valdo::testsupport::ReadFile(log);
  }
};

TEST_P(ShippedProject, AnOpenAndCloseWritesOnlyTheLoginTimeAndTodaysStatistics) {
  const fs::path path = valdo::testsupport::NewFolder("project") / GetParam();
  fs::copy_file(fs::path(DORVANE_PATH).parent_path() / GetParam(), path);
  // The copy takes over the shipped file's permissions, which may lack the right to write.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  const std::string before = DumpWithoutTheSessionsTraces(path);
  // A failed ASSERT in the helper ends only the helper; this macro ends the test as well.
  ASSERT_NO_FATAL_FAILURE(OpenAndClose(path.string()));
  // The count guards the comparison at the end: a program that never opened the project would
  // leave the file unchanged and pass it.
  EXPECT_EQ(RunSqlite(path.string(), "select count(*) from t_objectproperties where Property = 'LastLoginDateTime_" +
                                         LoginName() + "'"),
            "1")
      << "the program opened the project";
  // The property is named after the local day, as year/month/day.
  const std::string snapshot = RunSqlite(path.string(), "select Notes from t_objectproperties where Property = "
                                                        "strftime('%Y/%m/%d', 'now', 'localtime')");
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text.
  EXPECT_EQ(snapshot.rfind("C312=", 0), 0u) << "the close keeps today's statistics: " << snapshot;
  EXPECT_NE(snapshot.find(",C313=0,"), std::string::npos) << "nothing was updated today: " << snapshot;
  const std::string after = DumpWithoutTheSessionsTraces(path);
  // Compared as a bool so that a failure prints the difference and not two whole dumps.
  EXPECT_TRUE(after == before) << Difference(before, after);
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedProject,
                         ::testing::Values("DorvaneBase.qtlx", "DorvaneBaseSysML.qtlx", "DorvaneSample.qtlx"),
                         [](const auto& info) {
                           // Test names may not contain a dot: "DorvaneBase.qtlx" becomes
                           // "DorvaneBase".
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace dorvane

namespace dorvane {
namespace {

// Made again at another moment, the projects are the same, row for row.
TEST(ShippedProjects, AreTheSameWheneverTheyAreMade) {
  const fs::path folder = valdo::testsupport::NewFolder("made");
  const fs::path log = folder / "log.txt";
  win::ProcessOptions options;
  options.outputFile = log.string();
  const win::RunResult r =
      win::RunProcess({MAKEPROJECTS_PATH, folder.string(), DORVANE_PATH, BUILD_REGISTRY_DIR}, 300s, options);
  ASSERT_EQ(r.exitCode, 0) << valdo::testsupport::ReadFile(log);
  for (const char* name : {"DorvaneBase.qtlx", "DorvaneBaseSysML.qtlx", "DorvaneSample.qtlx"}) {
    // Full dumps this time, with nothing left out, as no session has touched either file.
    const std::string shipped = RunSqlite((fs::path(DORVANE_PATH).parent_path() / name).string(), ".dump");
    const std::string made = RunSqlite((folder / name).string(), ".dump");
    EXPECT_TRUE(made == shipped) << name << "\n" << Difference(shipped, made);
    // The word root can be part of ordinary text, so for that login only the quoted SQL value
    // counts; other names are searched anywhere.
    EXPECT_EQ(made.find(LoginName() == "root" ? "'root'" : LoginName()), std::string::npos)
        << name << " holds nothing of the user who made it";
  }
}

}  // namespace
}  // namespace dorvane
