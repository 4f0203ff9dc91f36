// The program as its own process, offscreen, over the registered data-access module: one
// instance, the start without a window for the registration only, the window other programs
// find by its class and title, and WM_CLOSE with what it leaves behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "modeltool/storage/fixture.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/temp_files.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_state.h"
#include "shell/profile.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace win = valdo::win;
using namespace std::chrono_literals;

struct Started {
  std::unique_ptr<win::Process> process;
  fs::path log;
};

Started Start(const std::vector<std::string>& arguments) {
  Started s;
  s.log = valdo::testsupport::NewFolder("run") / "log.txt";
  std::vector<std::string> argv = {DORVANE_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  win::ProcessOptions options;
  options.outputFile = s.log.string();
  s.process = win::Process::Start(argv, options);
  return s;
}

std::string Log(const Started& s) { return valdo::testsupport::ReadFile(s.log); }

// The program's window of that process once it shows the title.
win::HWND WaitForWindow(int pid, const std::string& titlePart, std::chrono::seconds limit = 60s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    for (const win::WindowInfo& w : win::ProcessWindows(pid))
      if (w.className == "DorvaneWindow" && w.title.find(titlePart) != std::string::npos) return w.window;
    std::this_thread::sleep_for(50ms);
  }
  return 0;
}

// A copy of the sample project: its status options are complete, so the open asks nothing and
// opens no options sheet that would hold the window's close.
std::string Fixture() {
  fs::path path = valdo::testsupport::NewFolder("project") / "Shop.qtlx";
  fs::copy_file(fs::path(DORVANE_PATH).parent_path() / "DorvaneSample.qtlx", path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  return path.string();
}

class ProgramProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VALDO_DEBUG_OUTPUT", "1", 1);
    setenv("XDG_DATA_HOME", (valdo::testsupport::SandboxDir() / "data").c_str(), 1);
  }
  void TearDown() override {
    for (Started* s : {&first_, &second_})
      if (s->process && !s->process->Wait(0ms)) s->process->Terminate();
  }
  Started first_, second_;
};

TEST_F(ProgramProcess, TheWindowShowsTheProjectAndASecondStartRaisesItAndEnds) {
  std::string project = Fixture();
  first_ = Start({project});
  win::HWND window = WaitForWindow(first_.process->Id(), "Shop.qtlx");
  ASSERT_NE(window, 0) << Log(first_);
  EXPECT_EQ(win::FindWindow("DorvaneWindow"), window);
  std::string title;
  for (const win::WindowInfo& w : win::EnumWindows())
    if (w.window == window) title = w.title;
  EXPECT_NE(win::FindWindow("DorvaneWindow", title), 0);

  // Another window comes to the front; the second start brings the first back.
  win::SetForegroundWindow(0);
  second_ = Start({});
  ASSERT_EQ(second_.process->Wait(60s), std::optional<int>(0)) << Log(second_);
  EXPECT_NE(Log(second_).find("Dorvane Duplicate Check NG"), std::string::npos) << Log(second_);
  EXPECT_EQ(win::GetForegroundWindow(), window);
  EXPECT_TRUE(win::ProcessWindows(second_.process->Id()).empty());

  // WM_CLOSE: placement written, only its own temporary folder removed.
  std::string foreign = win::GetTempFileName("", "dv");
  ASSERT_TRUE(win::PostMessage(window, win::WM_CLOSE, 0, 0));
  ASSERT_EQ(first_.process->Wait(60s), std::optional<int>(0)) << Log(first_);
  EXPECT_NE(GetProfileInt(kSettingsSection, "Right", -1), -1);
  EXPECT_NE(GetProfileInt(kSettingsSection, "Bottom", -1), -1);
  EXPECT_TRUE(fs::exists(foreign));
  for (const auto& entry : fs::directory_iterator(win::GetTempPath()))
    EXPECT_EQ(entry.path().filename().string().rfind("dorvane-" + std::to_string(first_.process->Id()) + "-", 0),
              std::string::npos)
        << entry.path();
  EXPECT_NE(Log(first_).find("CDorvaneApp::ExitInstance end"), std::string::npos);
}

TEST_F(ProgramProcess, AllowMultiInAnyCaseLetsASecondInstanceRun) {
  WriteProfileString(kSettingsSection, "AllowMulti", "TRUE");
  first_ = Start({});
  ASSERT_NE(WaitForWindow(first_.process->Id(), "Dorvane"), 0) << Log(first_);
  second_ = Start({});
  ASSERT_NE(WaitForWindow(second_.process->Id(), "Dorvane"), 0) << Log(second_);
  EXPECT_FALSE(second_.process->Wait(0ms).has_value());
}

TEST_F(ProgramProcess, ADisabledFirstWindowDoesNotStopASecondInstanceButAMinimizedOneDoes) {
  first_ = Start({});
  win::HWND window = WaitForWindow(first_.process->Id(), "Dorvane");
  ASSERT_NE(window, 0) << Log(first_);
  win::ShowWindow(window, win::SW_MINIMIZE);
  second_ = Start({});
  ASSERT_EQ(second_.process->Wait(60s), std::optional<int>(0)) << Log(second_);
  EXPECT_NE(Log(second_).find("Dorvane Duplicate Check NG"), std::string::npos);
  EXPECT_FALSE(win::IsIconic(window)) << "restored";

  win::EnableWindow(window, false);
  Started third = Start({});
  EXPECT_NE(WaitForWindow(third.process->Id(), "Dorvane"), 0) << Log(third);
  EXPECT_EQ(Log(third).find("Dorvane Duplicate Check NG"), std::string::npos);
  third.process->Terminate();
}

TEST_F(ProgramProcess, RegOnlyEndsWithoutAWindow) {
  for (const char* flag : {"/regonly", "-REGONLY"}) {
    Started run = Start({flag});
    ASSERT_EQ(run.process->Wait(60s), std::optional<int>(0)) << Log(run);
    EXPECT_NE(Log(run).find("have /regonly flag"), std::string::npos) << Log(run);
    EXPECT_EQ(Log(run).find("CMainFrame"), std::string::npos);
    EXPECT_EQ(win::FindWindow("DorvaneWindow"), 0);
  }
  // The desktop learnt the program and its project types.
  fs::path data = valdo::testsupport::SandboxDir() / "data";
  EXPECT_NE(valdo::testsupport::ReadFile(data / "applications" / "dorvane.desktop").find("Exec=\"" DORVANE_PATH "\" %f"),
            std::string::npos);
  EXPECT_NE(valdo::testsupport::ReadFile(data / "mime" / "packages" / "dorvane.xml").find("*.qtlx"), std::string::npos);
}

}  // namespace
}  // namespace dorvane

namespace dorvane {
namespace {

std::string RunSampleScript(const std::string& folder) {
  fs::path out = valdo::testsupport::NewFolder("script") / "out.txt";
  win::ProcessOptions options;
  options.outputFile = out.string();
  win::RunResult r = win::RunProcess({SAMPLE_SCRIPT, folder}, 30s, options);
  EXPECT_EQ(r.status, win::RunResult::Status::Exited);
  EXPECT_EQ(r.exitCode, 0) << valdo::testsupport::ReadFile(out);
  std::string text = valdo::testsupport::ReadFile(out);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(SampleProjectScript, CopiesTheSampleOnceAndWritable) {
  fs::path data = valdo::testsupport::NewFolder("xdgdata");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  fs::path program = valdo::testsupport::NewFolder("program");
  valdo::testsupport::WriteFile(program / "DorvaneSample.qtlx", "sample");
  fs::permissions(program / "DorvaneSample.qtlx", fs::perms::owner_read, fs::perm_options::replace);

  std::string first = RunSampleScript(program.string());
  EXPECT_EQ(first, (data / "valdo-systems" / "DorvaneSample.qtlx").string());
  EXPECT_EQ(valdo::testsupport::ReadFile(first), "sample");
  EXPECT_NE(fs::status(first).permissions() & fs::perms::owner_write, fs::perms::none);

  valdo::testsupport::WriteFile(first, "the user's changes");
  EXPECT_EQ(RunSampleScript(program.string()), first);
  EXPECT_EQ(valdo::testsupport::ReadFile(first), "the user's changes");
}

}  // namespace
}  // namespace dorvane
