// The script host drives the manager from outside the process, as the main program's start-up.
#include <gtest/gtest.h>

#include "logmonitor.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"

TEST(ManagerScript, CreatesInitsReadsAndQuits) {
  tessaly::testing::LogMonitor monitor;
  std::string output = (valdo::testsupport::SandboxDir() / "script-output.txt").string();
  valdo::win::ProcessOptions options;
  options.outputFile = output;
  valdo::win::RunResult r =
      valdo::win::RunProcess({SCRIPTHOST_PATH, MANAGER_SCRIPT_PATH}, std::chrono::seconds(60), options);
  ASSERT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  std::string printed = valdo::testsupport::ReadFile(output);
  EXPECT_EQ(r.exitCode, 0) << printed;
  EXPECT_EQ(printed, "Init True\nGetLastError []\nGetLibraryVersion 1628\nQuit\n");
  // The manager ran in the script host's process and logged to this monitor.
  EXPECT_TRUE(monitor.WaitForLine("TLManager::Init finish []"));
  EXPECT_TRUE(monitor.LinesContaining("ErrHandler").empty());
  EXPECT_TRUE(monitor.LinesContaining("Buffer Over").empty());
}
