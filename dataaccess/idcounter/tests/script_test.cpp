// The script host draws requirement IDs under each scheme from outside the process.
#include <gtest/gtest.h>

#include <fstream>

#include "modeltool/storage/fixture.h"
#include "scripthostrun.h"
#include "testsupport/sandbox.h"

TEST(CountersScript, DrawsThreeIDsUnderEachSchemeByName) {
  std::string project = (valdo::testsupport::NewFolder("script") / "ids.qtl").string();
  valdo::modeltool::storage::BuildFixture(
      project, {.packages = 1, .requirements = 1, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
  // The manager as the main program makes it: its 68 texts first (entry 0 names the language).
  std::string script = (valdo::testsupport::SandboxDir() / "counters.script").string();
  {
    std::ofstream out(script);
    out << "let manager = CreateObject(\"Tessaly.TLManager\")\n";
    for (int i = 0; i < 68; ++i) out << "manager.StoreString(\"" << (i == 0 ? "ENGLISH" : "Text") << "\")\n";
    out << valdo::testsupport::ReadFile(COUNTERS_SCRIPT_PATH);
  }
  std::string printed = tessaly::testing::RunScriptHost(SCRIPTHOST_PATH, {script, project});
  EXPECT_EQ(printed,
            "none False []\n"
            "tool 001 002 003 004\n"
            "category 001 002 003\n"
            "package 001 002 003\n"
            "hierarchy 001 002 003\n"
            "next 004 -\n");
}
