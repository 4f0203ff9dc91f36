// The real watcher against the tool process's real dialog, through the session's windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "platform/win/process.h"
#include "platform/win/window_endpoint.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_state.h"
#include "testsupport/sandbox.h"

using namespace valdo;
using namespace std::chrono_literals;
using valdo::modeltool::testing::ChildProcess;

namespace {

// The watcher runs as its own process with its debug lines going to a file, while a tool process
// opens dialogs and covers on request and reports the Enter keys it received. A test waits for a
// state in the windows, the log or the tool's replies. It then lets the watcher end or terminates
// it, and counts lines only after that, when the log no longer grows.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  // A file that isn't there yet gives no lines, so a test may poll the log before the watcher has
  // written to it.
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, so a longer line that merely contains the text does not count.
size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// The condition is tested before the clock, so one that already holds succeeds whatever the
// timeout. The limit is checked between calls and does not interrupt a slow condition.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds timeout = 20s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class TidewatchProcess : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VALDO_DEBUG_OUTPUT", "1", 1);
    log_ = valdo::testsupport::NewFolder("tidewatch") / "debug.txt";
  }

  // The period travels through the environment, which the child receives when it starts; changing
  // it later does not affect a running watcher.
  std::unique_ptr<win::Process> StartWatcher(int periodMs) {
    ::setenv("VALDO_TIDEWATCH_PERIOD_MS", std::to_string(periodMs).c_str(), 1);
    win::ProcessOptions options;
    options.outputFile = log_.string();
    return win::Process::Start({TIDEWATCH_PATH}, options);
  }

  std::unique_ptr<ChildProcess> StartTool() {
    auto tool = std::make_unique<ChildProcess>(std::vector<std::string>{TLAPP_PATH});
    // The greeting is read here so that the first Ask does not take it for its reply.
    auto ready = tool->ReadLine();
    EXPECT_TRUE(ready && ready->rfind("READY ", 0) == 0) << ready.value_or("<nothing>");
    return tool;
  }

  // Turns a reply such as "OK 1234" into 1234. A bare "OK" gives 0, which stands for no window.
  static win::HWND Handle(const std::string& reply) {
    EXPECT_EQ(reply.rfind("OK ", 0), 0u) << reply;
    return reply.size() > 3 ? std::stoull(reply.substr(3)) : 0;
  }

  // Drops the three characters of "OK " and reads the count, so "OK 3" gives 3.
  static int EnterKeys(ChildProcess& tool) { return std::stoi(tool.Ask("dialogkeys").substr(3)); }

  std::vector<std::string> Log() const { return Lines(log_); }

  std::filesystem::path log_;
};

TEST_F(TidewatchProcess, WithoutADialogItLogsEveryTickAndEndsAfterTick300) {
  auto watcher = StartWatcher(5);
  // Nobody stops the watcher here: it has to end by itself, with exit code 0.
  ASSERT_EQ(watcher->Wait(60s), 0);
  std::vector<std::string> lines = Log();
  // One line for each of the ticks 0 to 300; the assertion also keeps the index below in range.
  ASSERT_EQ(lines.size(), 301u);
  for (int i = 0; i <= 300; ++i) EXPECT_EQ(lines[i], "CTidewatchDlg::OnTimer [" + std::to_string(i) + "]");
  EXPECT_EQ(win::FindWindow("#32770", "Tidewatch"), 0u) << "its window goes with it";
}

TEST_F(TidewatchProcess, ADialogKeptInFrontIsRaisedOnceAndNeverGetsEnter) {
  auto tool = StartTool();
  win::HWND dialog = Handle(tool->Ask("dialog"));
  auto watcher = StartWatcher(20);
  ASSERT_TRUE(WaitUntil([&] { return win::GetForegroundWindow() == dialog; }));
  // Leaves the watcher time for many more ticks after the raise, so that "once" and "never" below
  // mean something.
  ASSERT_TRUE(WaitUntil([&] { return Count(Log(), "CTidewatchDlg DEBUG 1") >= 10; }));
  watcher->Terminate();
  // Terminate is followed by a wait so that the process is gone before its log is read.
  watcher->Wait();
  std::vector<std::string> lines = Log();
  EXPECT_EQ(Count(lines, "CTidewatchDlg DEBUG 3"), 1u);
  EXPECT_EQ(Count(lines, "CTidewatchDlg DEBUG 2"), 0u);
  // The line names the dialog and then the window in front; here both are the dialog.
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::to_string(dialog) + " " + std::to_string(dialog)), lines.end());
  EXPECT_EQ(EnterKeys(*tool), 0);
}

TEST_F(TidewatchProcess, ADialogKeptBehindGetsEnterFromItsFourthLaterSighting) {
  auto tool = StartTool();
  win::HWND dialog = Handle(tool->Ask("dialog"));
  auto watcher = StartWatcher(50);
  // The one raise has to be over before the cover appears, or the watcher would bring the dialog
  // in front of it.
  ASSERT_TRUE(WaitUntil([&] { return win::GetForegroundWindow() == dialog; }));
  win::HWND cover = Handle(tool->Ask("cover"));
  ASSERT_EQ(win::GetForegroundWindow(), cover);
  ASSERT_TRUE(WaitUntil([&] { return EnterKeys(*tool) >= 3; }));
  watcher->Terminate();
  watcher->Wait();
  std::vector<std::string> lines = Log();
  // Every sighting behind counts; Enter from the fourth one on, each named in the log first.
  const size_t behind = Count(lines, "CTidewatchDlg DEBUG 2");
  // Three sightings pass without a key and at least three Enter keys were seen, which makes six.
  ASSERT_GE(behind, 6u);
  // The tool may handle the last key after the watcher has gone, so the count gets 5 seconds to
  // settle. With 6 sightings behind, the fourth, fifth and sixth give 3 keys.
  ASSERT_TRUE(WaitUntil([&] { return EnterKeys(*tool) == static_cast<int>(behind - 3); }, 5s))
      << EnterKeys(*tool) << " Enter keys for " << behind << " sightings behind";
  const std::string named = "CTidewatchDlg Enter [" + std::to_string(dialog) + "] [Tarvolin] process [" +
                            std::to_string(tool->Pid()) + "]";
  EXPECT_EQ(Count(lines, named), behind - 3);
  // The number after the handle counts from 0, so ":3" marks the fourth sighting, the first to
  // send Enter.
  auto third = std::find(lines.begin(), lines.end(), std::to_string(dialog) + ":3");
  ASSERT_NE(third, lines.end());
  // The next line shows the dialog with the cover in front; the line naming the Enter key comes
  // two lines later.
  EXPECT_EQ(*(third + 1), std::to_string(dialog) + " " + std::to_string(cover));
  EXPECT_EQ(*(third + 3), named);
  EXPECT_EQ(Count(lines, "CTidewatchDlg DEBUG 3"), 1u) << "raised once only";
}

TEST_F(TidewatchProcess, DialogsOfOtherCaptionsAreIgnored) {
  auto tool = StartTool();
  // One letter short of the caption the watcher answers, so a match on a mere beginning would show
  // up here.
  win::HWND nearly = Handle(tool->Ask("dialog Tarvoli"));
  // Another program's dialog box.
  win::WindowEndpoint other("#32770", "Save changes?", [](const win::WindowMessage&) { return win::LRESULT{0}; });
  // The window needs a thread of its own to serve messages, since this one is busy waiting.
  std::thread serving([&] { other.Run(); });
  auto watcher = StartWatcher(10);
  // A tick without a matching dialog logs one line, so 30 lines are about 30 ticks, or 0.3 seconds
  // at this period.
  ASSERT_TRUE(WaitUntil([&] { return Log().size() >= 30; }));
  watcher->Terminate();
  watcher->Wait();
  // Run has to be told to end before the join, which would otherwise wait for it without end.
  other.Stop();
  serving.join();
  std::vector<std::string> lines = Log();
  EXPECT_EQ(Count(lines, "CTidewatchDlg DEBUG 0"), 0u);
  EXPECT_NE(win::GetForegroundWindow(), nearly);
  EXPECT_NE(win::GetForegroundWindow(), other.Handle());
  EXPECT_EQ(EnterKeys(*tool), 0);
}

}  // namespace
