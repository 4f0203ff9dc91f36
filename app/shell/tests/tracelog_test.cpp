// The log writer: the debugger output always, the log monitor's window when one runs.
#include "shell/tracelog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "apptesting.h"
#include "logmonitor.h"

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
  std::thread([] { TraceLog("CPipeBase::Write [%s]", "from a pipe thread"); }).join();
  TraceLogText("");
  ASSERT_TRUE(monitor.WaitForLine("CPipeBase::Write [from a pipe thread]"));
  std::vector<tessaly::testing::LogRecord> records;
  for (int i = 0; i < 200 && (records = monitor.Records()).size() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Text(), "CDorvaneData::GetNewStream [abc][0]");
  for (const auto& r : records) {
    EXPECT_EQ(r.threadId, static_cast<uint64_t>(::getpid()));
    EXPECT_EQ(r.wParam, 0u);
  }
  EXPECT_EQ(records[2].bytes, std::string(2, '\0')) << "an empty line is its terminator alone";
  EXPECT_EQ(debug.Lines().size(), 3u);
}
