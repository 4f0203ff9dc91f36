// The script host sets and reads back an option and lists the special packages of a project.
#include <gtest/gtest.h>

#include "modeltool/storage/fixture.h"
#include "scripthostrun.h"
#include "testsupport/sandbox.h"

// The script's output is compared as one text, so the order of its steps counts as well as their
// results. Asking for the option after the last prints Nothing because the list ends in an empty
// slot.
TEST(OptionsScript, SetsAnOptionAndListsTheSpecialPackagesByName) {
  std::string project = (valdo::testsupport::NewFolder("script") / "project.qtl").string();
  valdo::modeltool::storage::BuildFixture(project, {.packages = 1, .requirements = 2, .tagsPerRequirement = 2,
                                                    .relations = 0, .historyPerRequirement = 0});
  // The project has no use-case package, yet the final SaveSetting still answers True because that
  // package is optional.
  std::string printed = tessaly::testing::RunScriptHost(SCRIPTHOST_PATH, {OPTIONS_SCRIPT_PATH, project});
  EXPECT_EQ(printed,
            "open True []\n"
            "SetOption True\n"
            "GetOptionByName set from a script\n"
            "missing []\n"
            "listed 3 DorvaneDBVersion\n"
            "last listed ScriptOption set from a script\n"
            "after the last Nothing\n"
            "root Requirements 0\n"
            "work Work 0\n"
            "trash Trash 0\n"
            "use cases Nothing\n"
            "SetUsecasePackage False []\n"
            "models Model\t1\t1\t\n"
            "SaveSetting True\n");
}
