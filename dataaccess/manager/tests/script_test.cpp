// The script host drives the manager from outside the process, as the main program's start-up.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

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

// A failed Init, in a module copy without a connector library or with no tool registered, and
// the manager released without Quit: the host runs on and ends normally.
TEST(ManagerScript, ReleasingTheManagerAfterAFailedInitDoesNotCrash) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    bool connector;
  };
  for (Case c : {Case{"no connector", false}, Case{"no tool", true}}) {
    tessaly::testing::LogMonitor monitor;
    fs::path folder = valdo::testsupport::NewFolder("module");
    fs::copy_file(TESSALY_MODULE_PATH, folder / "Tessaly.so");
    if (c.connector) fs::copy_file(fs::path(TESSALY_MODULE_PATH).parent_path() / "Quillet.so", folder / "Quillet.so");
    fs::path registryDir = valdo::testsupport::NewFolder("registry");
    // A registry of its own: only the copy is registered, the tool not at all.
    const std::string ownRegistry = std::getenv("VALDO_REGISTRY_DIR");
    setenv("VALDO_REGISTRY_DIR", registryDir.c_str(), 1);
    valdo::win::ProcessOptions options;
    valdo::win::RunResult reg =
        valdo::win::RunProcess({REGSERVER_PATH, "/s", (folder / "Tessaly.so").string()}, std::chrono::seconds(60), options);
    ASSERT_EQ(reg.exitCode, 0) << c.name;
    options.outputFile = (folder / "script-output.txt").string();
    std::string script = (fs::path(MANAGER_SCRIPT_PATH).parent_path() / "manager_release.script").string();
    valdo::win::RunResult r = valdo::win::RunProcess({SCRIPTHOST_PATH, script}, std::chrono::seconds(60), options);
    setenv("VALDO_REGISTRY_DIR", ownRegistry.c_str(), 1);
    std::string printed = valdo::testsupport::ReadFile(options.outputFile);
    ASSERT_EQ(r.status, valdo::win::RunResult::Status::Exited) << c.name << "\n" << printed;
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << printed;
    EXPECT_EQ(printed, "Init False\nGetLastError [MSG:459]\nreleased\nagain []\ndone\n") << c.name;
  }
}
