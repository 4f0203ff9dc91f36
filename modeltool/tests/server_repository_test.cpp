// Server repositories: what only a server has (its logins, its reachability, a server that
// goes away), and the script host opening one by its connection string while another process
// reads back what it changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "backends.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/server.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {
namespace {

using testsupport::PgServer;

TEST(ServerProjectString, APasswordInDoubleQuotesMayHoldSemicolonsAndQuotes) {
  const struct {
    const char* name;
    const char* field;
    const char* password;
  } cases[] = {
      {"plain", "Password=pw", "pw"},
      {"quote_unquoted", "Password=a\"b", "a\"b"},
      {"doubled_quote", "Password=\"a\"\"b\"", "a\"b"},
      {"semicolon", "Password=\"x;y\"", "x;y"},
      {"both", "PWD=\"x;\"\"y\"", "x;\"y"},
      {"braces", "Password={x;y}", "x;y"},
  };
  for (const auto& c : cases) {
    storage::ServerAddress a = storage::ParseServerProjectString(
        std::string("R --- DBType=4;Connect=Provider=PostgreSQL OLE DB Provider;Data Source=/s;User ID=u;") + c.field +
        ";Database=d;");
    EXPECT_EQ(a.password, c.password) << c.name;
    EXPECT_TRUE(a.hasPassword) << c.name;
    EXPECT_EQ(a.database, "d") << c.name << ": the items after the password are read";
    EXPECT_EQ(a.user, "u") << c.name;
  }
}

TEST(ServerRepository, AWrongOrMissingPasswordAnswersWrongPassword) {
  PgServer& pg = PgServer::Get();
  const std::string user = PgServer::kPasswordUser;
  const std::string right = PgServer::kPasswordUserPassword;
  const std::string database = pg.NewDatabase("password", user);
  storage::CreateBaseProject(pg.ProjectString(database, user, &right));
  const std::string wrong = "not-the-password", empty;
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"wrong", pg.ProjectString(database, user, &wrong)},
      {"empty", pg.ProjectString(database, user, &empty)},
      {"missing", pg.ProjectString(database, user)},
  };
  for (const auto& [name, projectString] : refused) {
    auto repo = CreateRepository();
    EXPECT_FALSE(repo->OpenFile(projectString)) << name;
    EXPECT_EQ(repo->GetLastError(), "WrongPassword") << name;
    EXPECT_EQ(repo->get_RepositoryType(), "") << name;
  }
  auto repo = CreateRepository();
  ASSERT_TRUE(repo->OpenFile(pg.ProjectString(database, user, &right))) << repo->GetLastError();
  EXPECT_EQ(repo->get_RepositoryType(), "POSTGRES");
  EXPECT_EQ(repo->get_Models()->get_Count(), 1);
}

TEST(ServerRepository, AnUnreachableServerOrADatabaseWithoutAProjectIsNamedNeverThePassword) {
  PgServer& pg = PgServer::Get();
  const std::string secret = "s3cret-never-shown";
  const std::string nowhere = testsupport::NewFolder("no-server").string();
  const std::string empty = pg.NewDatabase("empty");
  struct Case {
    const char* name;
    std::string projectString;
    std::string expected;
  };
  const Case cases[] = {
      {"no_server_there",
       "Lost --- DBType=4;Connect=Provider=PostgreSQL OLE DB Provider;Data Source=" + nowhere +
           ";Database=sales;User ID=" + PgServer::kTrustedUser + ";Password=" + secret + ";",
       "The database \"sales\" on server \"" + nowhere + "\" cannot be reached"},
      {"no_such_database", pg.ProjectString("no_such_db", PgServer::kTrustedUser, &secret),
       "The database \"no_such_db\" on server \"" + pg.SocketDir() + "\" cannot be reached"},
      {"database_without_project", pg.ProjectString(empty, PgServer::kTrustedUser, &secret),
       "The database \"" + empty + "\" on server \"" + pg.SocketDir() +
           "\" holds no project (the table t_package is missing)."},
  };
  for (const Case& c : cases) {
    auto repo = CreateRepository();
    EXPECT_FALSE(repo->OpenFile(c.projectString)) << c.name;
    EXPECT_NE(repo->GetLastError().find(c.expected), std::string::npos) << c.name << ": " << repo->GetLastError();
    EXPECT_EQ(repo->GetLastError().find(secret), std::string::npos) << c.name << ": " << repo->GetLastError();
  }
}

TEST(ServerRepository, AServerStoppedDuringASaveLosesNothingAndTheProgramGoesOn) {
  PgServer::StartOwn();  // it stops its server
  PgServer& pg = PgServer::Get();
  storage::FixtureProject fixture;
  const std::string location = NewFixtureOn(Backend::Server, "stopped", {.packages = 1, .requirements = 3}, &fixture);
  const int32_t id = static_cast<int32_t>(fixture.requirementIds[0]);
  auto repo = CreateRepository();
  ASSERT_TRUE(repo->OpenFile(location)) << repo->GetLastError();
  auto element = repo->GetElementByID(id);
  const std::string name = element->get_Name(), notes = element->get_Notes();
  element->put_Name("Renamed while the server went away");
  element->put_Notes("never stored");
  pg.Stop();
  std::string error;
  try {
    element->Update();
  } catch (const com::Error& e) {
    error = e.Description();
  }
  pg.Start();
  EXPECT_NE(error.find("on server \"" + pg.SocketDir() + "\""), std::string::npos) << error;
  EXPECT_NE(error.find("The connection to the database \""), std::string::npos) << error;

  auto other = CreateRepository();
  ASSERT_TRUE(other->OpenFile(location)) << other->GetLastError();
  EXPECT_EQ(other->GetElementByID(id)->get_Name(), name);
  EXPECT_EQ(other->GetElementByID(id)->get_Notes(), notes);
  // The first repository object opens the project again and saves.
  repo->CloseFile();
  ASSERT_TRUE(repo->OpenFile(location)) << repo->GetLastError();
  auto again = repo->GetElementByID(id);
  again->put_Notes("stored after the restart");
  EXPECT_TRUE(again->Update());
  EXPECT_EQ(other->GetElementByID(id)->get_Notes(), "stored after the restart");
}

#ifdef SCRIPTHOST_PATH
TEST(ServerRepository, TheScriptHostOpensAServerProjectAndAnotherProcessReadsItsChange) {
  storage::FixtureProject fixture;
  const std::string location =
      NewFixtureOn(Backend::Server, "script", {.packages = 2, .requirements = 4, .relations = 0}, &fixture);
  auto folder = testsupport::NewFolder("server-script");
  testsupport::WriteFile(folder / "run.txt", R"(
let repo = CreateObject("TL.Repository")
assert repo.OpenFile(arg(1))
print repo.RepositoryType
let root = repo.GetPackageByGuid(arg(2))
print root.Name, root.Packages.Count
let first = root.Packages.GetAt(0)
print first.Name, first.Elements.Count
print root.Packages.GetAt(1).Name, root.Packages.GetAt(1).Elements.Count
let req = first.Elements.GetAt(0)
print req.Name
req.Notes = "changed by the script"
assert req.Update()
print req.ElementID
)");
  const std::string out = (folder / "out.txt").string();
  const std::string command = std::string(SCRIPTHOST_PATH) + " " + (folder / "run.txt").string() + " '" + location +
                              "' '" + fixture.rootPackageGuid + "' > " + out + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFile(out);
  const std::string output = testsupport::ReadFile(out);
  const std::string id = std::to_string(fixture.requirementIds[0]);
  EXPECT_EQ(output, "POSTGRES\nRequirements 2\nPackage 1 2\nPackage 2 2\nREQ00001 - Requirement 1\n" + id + "\n");

  auto reader = CreateRepository();
  ASSERT_TRUE(reader->OpenFile(location)) << reader->GetLastError();
  EXPECT_EQ(reader->GetElementByID(static_cast<int32_t>(fixture.requirementIds[0]))->get_Notes(),
            "changed by the script");
}
#endif

}  // namespace
}  // namespace valdo::modeltool::testing
