// The script host drives the tree objects from outside the process.
#include <gtest/gtest.h>

#include "scripthostrun.h"
#include "testsupport/sandbox.h"

// Runs the tree script through the script host and compares the whole printed text at once, so a
// changed value, an extra line or a different order fails the test.
TEST(TreeScript, ListsNewEntriesAndTheirPositionsByName) {
  std::string printed = tessaly::testing::RunScriptHost(SCRIPTHOST_PATH, {TREE_SCRIPT_PATH});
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
