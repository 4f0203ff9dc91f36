// The log writer: the debugger output always, the log monitor's window when one runs.
#include "shell/tracelog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "apptesting.h"
#include "logmonitor.h"
#include "platform/win/log_monitor.h"
#include "platform/win/window_endpoint.h"

using namespace dorvane;
using tessaly::testing::LogMonitor;

TEST(TraceLog, WithoutAMonitorALineOnlyReachesTheDebuggerOutput) {
  dorvane::testing::DebugLines debug;
  TraceLog("CMainFrame::OpenProject start (newFlag = %d)", 1);
  EXPECT_EQ(debug.Lines(), std::vector<std::string>{"CMainFrame::OpenProject start (newFlag = 1)"});
}

TEST(TraceLog, EveryLineReachesTheMonitorUnderTheMainThreadsId) {
  dorvane::testing::DebugLines debug;
  LogMonitor monitor;
  TraceLog("CDorvaneData::GetNewStream [%x][%x]", 0xabcu, 0u);
  // Joining before the next call fixes the order of the records, so the empty line is the third.
  std::thread([] { TraceLog("CPipeBase::Write [%s]", "from a pipe thread"); }).join();
  TraceLogText("");
  ASSERT_TRUE(monitor.WaitForLine("CPipeBase::Write [from a pipe thread]"));
  std::vector<tessaly::testing::LogRecord> records;
  // The wait above covers only the second line. The third may arrive later, so this polls for up
  // to 200 times 10 ms, about two seconds.
  for (int i = 0; i < 200 && (records = monitor.Records()).size() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Text(), "CDorvaneData::GetNewStream [abc][0]");
  for (const auto& r : records) {
    // On Linux the main thread's id equals the process id. The second record was sent from another
    // thread and still carries it.
    EXPECT_EQ(r.threadId, static_cast<uint64_t>(::getpid()));
    EXPECT_EQ(r.wParam, 0u);
  }
  // The text travels as two-byte characters, so the terminator is two zero bytes.
  EXPECT_EQ(records[2].bytes, std::string(2, '\0')) << "an empty line is its terminator alone";
  EXPECT_EQ(debug.Lines().size(), 3u);
}

TEST(TraceLog, AMonitorThatNeverAnswersCostsALineOnlyTheTimeout) {
  dorvane::testing::DebugLines debug;
  // A window of the monitor's class whose owner never serves it.
  valdo::win::WindowEndpoint silent(valdo::win::kLogMonitorClass, "", [](const valdo::win::WindowMessage&) {
    return valdo::win::LRESULT{0};
  });
  auto start = std::chrono::steady_clock::now();
  TraceLog("first line %d", 1);
  auto first = std::chrono::steady_clock::now() - start;
  TraceLog("second line %d", 2);
  auto both = std::chrono::steady_clock::now() - start;
  // A generous bound for the one wait, leaving room for a slow machine.
  EXPECT_LT(first, valdo::win::kLogMonitorTimeout * 4);
  // The hung window is passed over for a while: the second line does not wait again.
  EXPECT_LT(both - first, valdo::win::kLogMonitorTimeout);
  // The silent window delays the first line but keeps neither from the debugger output.
  EXPECT_EQ(debug.Lines(), (std::vector<std::string>{"first line 1", "second line 2"}));
}
