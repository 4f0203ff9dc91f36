// The script host opens a project through the built module, walks its tree and closes it.
#include <gtest/gtest.h>

#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "scripthostrun.h"
#include "testsupport/sandbox.h"

namespace {

TEST(OpenScript, OpensWalksAndClosesAProject) {
  std::string project = (valdo::testsupport::NewFolder("script") / "tree.qtl").string();
  valdo::modeltool::storage::BuildFixture(
      project, {.packages = 2, .requirements = 4, .tagsPerRequirement = 6, .relations = 1, .historyPerRequirement = 0});
  {
    // The block ends this connection before the script host opens the project in turn.
    valdo::modeltool::storage::Database db(project, valdo::modeltool::storage::Database::OpenMode::Existing);
    // These rows are the source of the two status lines and the type line expected below.
    db.execScript(
        "insert into t_statustypes(status, description) values ('Proposed', 'new'), ('Approved', 'agreed');"
        "insert into t_requiretypes(requirement, description) values ('Performance', 'how fast');");
  }
  std::string printed = tessaly::testing::RunScriptHost(SCRIPTHOST_PATH, {OPEN_SCRIPT_PATH, project});
  // The whole output is compared, so an extra, missing or reordered line fails. The four
  // requirements are split two to a package: the position restarts in package 2 (2.1), while the
  // IDs run on across packages (REQ00003).
  EXPECT_EQ(printed,
            "open True []\n"
            "login script\n"
            "status Proposed\n"
            "status Approved\n"
            "type Performance\n"
            "category Requirement\n"
            "root Requirements []\n"
            "packages 2\n"
            "package 1 Package 1 requirements 2\n"
            "requirement 1.1 REQ00001 Requirement 1\n"
            "requirement 1.2 REQ00002 Requirement 2\n"
            "package 2 Package 2 requirements 2\n"
            "requirement 2.1 REQ00003 Requirement 3\n"
            "requirement 2.2 REQ00004 Requirement 4\n"
            "closed Nothing []\n");
}

}  // namespace
