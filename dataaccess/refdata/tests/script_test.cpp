// The script host drives the reference data from outside the process.
#include <gtest/gtest.h>

#include "scripthostrun.h"
#include "testsupport/sandbox.h"

// Compares the script's whole printed output, so a line added, dropped or reordered makes the test
// fail. An object that is not there prints as Nothing, while an empty text prints as [] with its
// error.
TEST(RefInfoScript, ListsEntriesOnePerCallByName) {
  std::string printed = tessaly::testing::RunScriptHost(SCRIPTHOST_PATH, {REFINFO_SCRIPT_PATH});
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
