// The script host drives the tree objects from outside the process.
#include <gtest/gtest.h>

#include "platform/win/process.h"
#include "testsupport/sandbox.h"

TEST(TreeScript, ListsNewEntriesAndTheirPositionsByName) {
  std::string output = (valdo::testsupport::SandboxDir() / "script-output.txt").string();
  valdo::win::ProcessOptions options;
  options.outputFile = output;
  valdo::win::RunResult r =
      valdo::win::RunProcess({SCRIPTHOST_PATH, TREE_SCRIPT_PATH}, std::chrono::seconds(60), options);
  ASSERT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  std::string printed = valdo::testsupport::ReadFile(output);
  EXPECT_EQ(r.exitCode, 0) << printed;
  EXPECT_EQ(printed,
            "SetRootPackage False Nothing\n"
            "SetNoReduce False\n"
            "entries 2 2 True\n"
            "package Chapter 1 16777217 0 False\n"
            "requirement Log in 2 16777217 0001\n"
            "mixed kinds False []\n"
            "beyond Nothing Subscript out of range\n"
            "locks 0 Nothing\n");
}
