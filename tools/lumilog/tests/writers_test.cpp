// Real processes and the log monitor: the data-access library, the main program's writer and
// the dialog watcher log into a running monitor; a second monitor only raises the first.
#include <gtest/gtest.h>

#include <fstream>

#include "loglistmodel.h"
#include "lumilogview.h"
#include "mainframe.h"
#include "platform/win/log_monitor.h"
#include "platform/win/process.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_state.h"
#include "pump.h"
#include "testsupport/sandbox.h"

using namespace lumilog;
using namespace valdo::win;
using namespace std::chrono_literals;
using lumilog::test::PumpUntil;

namespace {

// The writer tests build a CMainFrame in the test process, run a real program beside it and read
// back what reached the frame's list model. The frame has to exist before the program starts, so
// that a monitor is there to receive the lines. RunBeside hands out the program's process id, and
// RowsFrom uses that id to pick its lines from whatever else was logged. The last test has no
// frame of its own: it starts the monitor as separate processes and judges them by their windows.
struct Row {
  std::string value, message;
};

// Copies the displayed text of columns 2 and 3, so the result stays as it is when more lines
// arrive later.
std::vector<Row> Rows(CMainFrame& frame) {
  LogListModel& m = frame.View().Model();
  std::vector<Row> rows;
  for (int r = 0; r < m.rowCount(); ++r)
    rows.push_back({m.data(m.index(r, 2), Qt::DisplayRole).toString().toStdString(),
                    m.data(m.index(r, 3), Qt::DisplayRole).toString().toStdString()});
  return rows;
}

// The value column holds the sender's number as decimal text. On Linux the id of a process's main
// thread equals its process id, so a pid selects the lines logged from that thread; a line from
// another thread is left out.
std::vector<Row> RowsFrom(CMainFrame& frame, int pid) {
  std::vector<Row> mine;
  // The rows moved from here are Rows' own copies, so the model keeps its text.
  for (Row& r : Rows(frame))
    if (r.value == std::to_string(pid)) mine.push_back(std::move(r));
  return mine;
}

// Runs the program to its end while the monitor's window keeps working.
int RunBeside(const std::vector<std::string>& argv, int* pid) {
  ProcessOptions options;
  options.outputFile = (valdo::testsupport::NewFolder("output") / "out.txt").string();
  auto p = Process::Start(argv, options);
  *pid = p->Id();
  std::optional<int> code;
  // Wait(0ms) only asks and returns at once, which lets PumpUntil process window events between
  // two questions. A blocking wait would stall the frame, which lives in this thread.
  EXPECT_TRUE(PumpUntil([&] { return (code = p->Wait(0ms)).has_value(); }, 90s));
  // A program that outlasts the 90 seconds gives -1, so the callers' check for 0 fails too.
  return code.value_or(-1);
}

#ifdef MAIN_PROGRAM_WRITER
TEST(RealWriters, TheMainProgramsLinesArriveUnderItsMainThread) {
  CMainFrame frame;
  int pid = 0;
  ASSERT_EQ(RunBeside({MAIN_PROGRAM_WRITER, "CMainFrame::OpenProject start (newFlag = 1)", "Dorvane Duplicate Check NG"}, &pid), 0);
  // The writer's exit does not mean its lines are in the model yet, so the events are pumped on.
  // Waiting for at least two and then asserting exactly two also catches a line that arrives
  // twice.
  ASSERT_TRUE(PumpUntil([&] { return RowsFrom(frame, pid).size() >= 2; }));
  std::vector<Row> rows = RowsFrom(frame, pid);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].message, "CMainFrame::OpenProject start (newFlag = 1)");
  EXPECT_EQ(rows[1].message, "Dorvane Duplicate Check NG");
}
#endif

#ifdef SCRIPTHOST_PATH
TEST(RealWriters, TheDataAccessLibrarysLinesArrive) {
  CMainFrame frame;
  const std::filesystem::path script = valdo::testsupport::NewFolder("script") / "init.script";
  valdo::testsupport::WriteFile(script,
                                "let manager = CreateObject(\"Tessaly.TLManager\")\n"
                                "manager.Init()\n"
                                "manager.Quit\n");
  int pid = 0;
  ASSERT_EQ(RunBeside({SCRIPTHOST_PATH, script.string()}, &pid), 0);
  // Looks at the rows of every sender, so a line filed under an unexpected number ends the wait
  // and then fails the narrower check below. The rfind with position 0 is a prefix test; the
  // version text itself is left open.
  ASSERT_TRUE(PumpUntil([&] {
    for (const Row& r : Rows(frame))
      if (r.message.rfind("Tessaly%Version [", 0) == 0) return true;
    return false;
  }));
  // The library names the thread it runs on: the script host's only thread.
  std::vector<Row> rows = RowsFrom(frame, pid);
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.message.rfind("Tessaly%Version [", 0) == 0; }),
            rows.end());
}
#endif

#ifdef TIDEWATCH_PATH
TEST(RealWriters, TheDialogWatchersAnsiLinesArriveInOrder) {
  CMainFrame frame;
  ::setenv("VALDO_TIDEWATCH_PERIOD_MS", "5", 1);
  int pid = 0;
  ASSERT_EQ(RunBeside({TIDEWATCH_PATH}, &pid), 0);
  // Ticks 0 to 300 are both logged, which makes 301 lines.
  ASSERT_TRUE(PumpUntil([&] { return RowsFrom(frame, pid).size() >= 301; }));
  std::vector<Row> rows = RowsFrom(frame, pid);
  // Must stop the test on a mismatch, because the loop below indexes rows up to 300.
  ASSERT_EQ(rows.size(), 301u);
  for (int i = 0; i <= 300; ++i) ASSERT_EQ(rows[i].message, "CTidewatchDlg::OnTimer [" + std::to_string(i) + "]");
}
#endif

TEST(SecondStart, LeavesOneMonitorAndBringsTheFirstForward) {
  ProcessOptions options;
  options.outputFile = (valdo::testsupport::NewFolder("first") / "out.txt").string();
  auto first = Process::Start({LUMILOG_PATH}, options);
  HWND window = 0;
  // Both waits below measure from this moment, so they share one limit of 20 seconds.
  const auto started = std::chrono::steady_clock::now();
  while (!(window = FindWindow(kLogMonitorClass)) && std::chrono::steady_clock::now() - started < 20s)
    std::this_thread::sleep_for(10ms);
  ASSERT_NE(window, 0u);
  // Ties the window to the process started here, not to a monitor that was already running.
  EXPECT_EQ(GetWindowProcessId(window), first->Id());
  // The window is published while the frame is built, and comes to the front once shown.
  while (GetForegroundWindow() != window && std::chrono::steady_clock::now() - started < 20s)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(GetForegroundWindow(), window) << "a monitor started comes to the front";

  // Somebody else takes the front and the monitor is minimized.
  WindowEndpoint other("OtherProgram", "Other", [](const WindowMessage&) { return LRESULT{0}; });
  SetForegroundWindow(other.Handle());
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));

  RunResult second = RunProcess({LUMILOG_PATH}, 30s, options);
  // The second start has to end by itself within its 30 seconds.
  ASSERT_EQ(second.status, RunResult::Status::Exited);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(first->Wait(0ms), std::nullopt) << "the first one runs on";
  EXPECT_EQ(GetForegroundWindow(), window);
  EXPECT_FALSE(IsIconic(window));
  std::vector<WindowInfo> all = EnumWindows();
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const WindowInfo& w) { return w.className == kLogMonitorClass; }), 1);
  // The list begins with the topmost window.
  EXPECT_EQ(all.front().window, window) << "and on top";

  // The first one still takes lines, and ends on WM_CLOSE.
  EXPECT_TRUE(SendToLogMonitor("still listening", 1));
  ASSERT_TRUE(PostMessage(window, WM_CLOSE, 0, 0));
  // PostMessage only queues WM_CLOSE, so the exit is waited for.
  EXPECT_EQ(first->Wait(20s), 0);
}

}  // namespace
