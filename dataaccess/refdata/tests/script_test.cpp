// The script host drives the reference data from outside the process.
#include <gtest/gtest.h>

#include "platform/win/process.h"
#include "testsupport/sandbox.h"

TEST(RefInfoScript, ListsEntriesOnePerCallByName) {
  std::string output = (valdo::testsupport::SandboxDir() / "script-output.txt").string();
  valdo::win::ProcessOptions options;
  options.outputFile = output;
  valdo::win::RunResult r =
      valdo::win::RunProcess({SCRIPTHOST_PATH, REFINFO_SCRIPT_PATH}, std::chrono::seconds(60), options);
  ASSERT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  std::string printed = valdo::testsupport::ReadFile(output);
  EXPECT_EQ(r.exitCode, 0) << printed;
  EXPECT_EQ(printed,
            "GetReferenceInfo Nothing\n"
            "GetMultiLanguageSettings Nothing\n"
            "taken Nothing\n"
            "category Safety S- True\n"
            "category Function\n"
            "end Nothing\n"
            "type Goal SysML1.4\n"
            "status Open 255\n"
            "text [] ERROR\n"
            "after cancel Nothing\n");
}
