// The script host creates, relates and changes requirements through the built module and
// prints the history of the changed one.
#include <gtest/gtest.h>

#include "modeltool/storage/fixture.h"
#include "scripthostrun.h"
#include "testsupport/sandbox.h"

TEST(HistoryScript, CreatesRelatesChangesAndPrintsTheHistory) {
  std::string project = (valdo::testsupport::NewFolder("history-script") / "history.qtl").string();
  valdo::modeltool::storage::BuildFixture(
      project, {.packages = 1, .requirements = 1, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
  std::string printed = tessaly::testing::RunScriptHost(SCRIPTHOST_PATH, {HISTORY_SCRIPT_PATH, project});
  EXPECT_EQ(printed,
            "first True [] 1\n"
            "second True []\n"
            "related True []\n"
            "destinations 1 sources 1\n"
            "changed True [] 2\n"
            "entries 2\n"
            "creation 1 script []\n"
            "change 2 RequirementLog2 script 2\n"
            "difference 178 [Log in] [Log in #1 ##]\n"
            "difference 217 [] [2.0]\n"
            "revision 1 Log in \n");
}
