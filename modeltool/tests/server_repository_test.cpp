// Server repositories: what only a server has (its logins, its reachability, a server that
// goes away), and the script host opening one by its connection string while another process
// reads back what it changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "backends.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/fixture.h"
#include "modeltool/storage/server.h"
#include "platform/win/process.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {
namespace {

using testsupport::PgServer;

TEST(ServerProjectString, APasswordInDoubleQuotesMayHoldSemicolonsAndQuotes) {
  // The forms a password may take in a project string. An unquoted quote is an ordinary character,
  // a doubled one inside quotes stands for one, braces enclose a password as quotes do, and PWD is
  // accepted in place of Password.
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
    // The password stands in the middle of the string, with the user before it and the database
    // after it. If the parser ended a quoted password at its semicolon, the rest would be read as
    // further items.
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
  // The project is made with the right password first, so that the refusals below come from the
  // login and not from an empty database.
  storage::CreateBaseProject(pg.ProjectString(database, user, &right));
  const std::string wrong = "not-the-password", empty;
  // "Empty" and "missing" are different strings: one passes a password of no characters, the other
  // passes none. Both must give the same answer as a wrong one.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"wrong", pg.ProjectString(database, user, &wrong)},
      {"empty", pg.ProjectString(database, user, &empty)},
      {"missing", pg.ProjectString(database, user)},
  };
  for (const auto& [name, projectString] : refused) {
    auto repo = CreateRepository();
    EXPECT_FALSE(repo->OpenFile(projectString)) << name;
    EXPECT_EQ(repo->GetLastError(), "WrongPassword") << name;
    // A refused open leaves no project open, and the repository then reports an empty type.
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
  // A new folder in which no server listens, given as the data source, so that the connection
  // itself fails.
  const std::string nowhere = testsupport::NewFolder("no-server").string();
  const std::string empty = pg.NewDatabase("empty");
  struct Case {
    const char* name;
    std::string projectString;
    std::string expected;
  };
  // The cases fail at successive stages: no server answers, the server does not know the database,
  // and the database opens but has no t_package. The password is in all three strings, so each
  // path that builds a message is tested for leaking it.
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
    // Here npos is the wanted result: the secret must not occur anywhere in the message.
    EXPECT_EQ(repo->GetLastError().find(secret), std::string::npos) << c.name << ": " << repo->GetLastError();
  }
}

// The tool's command line makes a server project in an empty database: a new one from a base
// project file (a project GUID of its own), or the project of a file with all its rows; a
// database that holds a project already is refused and stays as it was.
TEST(ServerRepository, TheToolsCommandLineMakesAServerProjectFromABaseFileOrAFileProject) {
  PgServer& pg = PgServer::Get();
  const auto folder = testsupport::NewFolder("transfer");
  const std::string base = (folder / "Base.qtlx").string(), file = (folder / "Shop.qtl").string();
  storage::CreateBaseProject(base);
  // Builds a project with known contents and returns its ids and the GUID of its root package,
  // which serve to find the same rows again on the server.
  const storage::FixtureProject fixture =
      storage::BuildFixture(file, {.packages = 2, .requirements = 3, .tagsPerRequirement = 2});
  // Runs the tool as a separate process with a limit of 120 seconds and returns its exit code with
  // what it printed. Each run uses the same output file, so the text is read before the next run
  // can replace it.
  auto tlapp = [&](const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{TLAPP_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    win::ProcessOptions options;
    options.outputFile = (folder / "tlapp.txt").string();
    win::RunResult r = win::RunProcess(argv, std::chrono::seconds(120), options);
    return std::make_pair(r.exitCode, testsupport::ReadFile(options.outputFile));
  };
  // Opens the project just long enough to read its GUID and closes it again, so no connection of
  // this helper is left when the tool runs.
  auto guidOf = [](const std::string& location) {
    auto repo = CreateRepository();
    EXPECT_TRUE(repo->OpenFile(location)) << repo->GetLastError();
    std::string guid = repo->get_ProjectGUID();
    repo->CloseFile();
    return guid;
  };

  const std::string fromBase = pg.ProjectString(pg.NewDatabase("frombase"));
  EXPECT_EQ(tlapp({"--new-server-project", base, fromBase}).first, 0);
  auto repo = CreateRepository();
  ASSERT_TRUE(repo->OpenFile(fromBase)) << repo->GetLastError();
  EXPECT_EQ(repo->get_Models()->get_Count(), 1);
  // A project made from a base file is a new project and needs a GUID other than the base's. A
  // transferred one, further down, is the same project and keeps it.
  EXPECT_NE(repo->get_ProjectGUID(), guidOf(base));
  EXPECT_FALSE(repo->get_ProjectGUID().empty());
  repo->CloseFile();

  const std::string fromFile = pg.ProjectString(pg.NewDatabase("fromfile"));
  EXPECT_EQ(tlapp({"--transfer", file, fromFile}).first, 0);
  auto original = CreateRepository();
  ASSERT_TRUE(original->OpenFile(file)) << original->GetLastError();
  ASSERT_TRUE(repo->OpenFile(fromFile)) << repo->GetLastError();
  EXPECT_EQ(repo->get_ProjectGUID(), original->get_ProjectGUID());
  // Collects the highest id among the copied requirements, for the check on new rows after the
  // loop.
  int32_t highest = 0;
  for (int64_t id : fixture.requirementIds) {
    // Looked up by the id from the file, so the copy has to keep the ids and not number the rows
    // again.
    auto copied = repo->GetElementByID(static_cast<int32_t>(id));
    auto kept = original->GetElementByID(static_cast<int32_t>(id));
    ASSERT_TRUE(copied && kept) << id;
    EXPECT_EQ(copied->get_ElementGUID(), kept->get_ElementGUID());
    EXPECT_EQ(copied->get_Name(), kept->get_Name());
    EXPECT_EQ(copied->get_Notes(), kept->get_Notes());
    EXPECT_EQ(copied->get_TaggedValues()->get_Count(), kept->get_TaggedValues()->get_Count());
    highest = std::max(highest, static_cast<int32_t>(id));
  }
  // New rows are numbered after the copied ones.
  auto package = repo->GetPackageByGuid(fixture.rootPackageGuid);
  ASSERT_TRUE(package);
  auto added = package->get_Elements()->AddNew("Added on the server", "Requirement").As<IElement>();
  ASSERT_TRUE(added->Update()) << added->GetLastError();
  // Copying rows with their ids does not by itself move a server's own counter. If the copied ids
  // ran to 3 and the counter still stood at the start, the new element would get a number already
  // in use.
  EXPECT_GT(added->get_ElementID(), highest);
  repo->CloseFile();

  // A database with a project is not made again.
  auto [code, output] = tlapp({"--transfer", base, fromFile});
  EXPECT_EQ(code, 1);
  EXPECT_NE(output.find("tlapp: "), std::string::npos) << output;
  EXPECT_EQ(guidOf(fromFile), original->get_ProjectGUID());
  original->CloseFile();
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
  // Kept from before the changes, to compare with what the server holds after its restart.
  const std::string name = element->get_Name(), notes = element->get_Notes();
  element->put_Name("Renamed while the server went away");
  element->put_Notes("never stored");
  // The connection was opened long before, so the loss is first met by the Update. That is the
  // case under test, and not a server that was already away at the open.
  pg.Stop();
  std::string error;
  // If Update did not raise, error would stay empty and both searches below would fail, so no
  // separate check is needed.
  try {
    element->Update();
  } catch (const com::Error& e) {
    error = e.Description();
  }
  // The server is started again before the checks, so a failed expectation does not leave it
  // stopped.
  pg.Start();
  EXPECT_NE(error.find("on server \"" + pg.SocketDir() + "\""), std::string::npos) << error;
  EXPECT_NE(error.find("The connection to the database \""), std::string::npos) << error;

  auto other = CreateRepository();
  ASSERT_TRUE(other->OpenFile(location)) << other->GetLastError();
  // Neither of the two changed fields reached the row: a save that was cut off is not stored in
  // part.
  EXPECT_EQ(other->GetElementByID(id)->get_Name(), name);
  EXPECT_EQ(other->GetElementByID(id)->get_Notes(), notes);
  // The first repository object opens the project again and saves.
  repo->CloseFile();
  ASSERT_TRUE(repo->OpenFile(location)) << repo->GetLastError();
  auto again = repo->GetElementByID(id);
  again->put_Notes("stored after the restart");
  EXPECT_TRUE(again->Update());
  // The other repository was opened before this save, so the fetch must show what another
  // connection has committed since.
  EXPECT_EQ(other->GetElementByID(id)->get_Notes(), "stored after the restart");
}

#ifdef SCRIPTHOST_PATH
TEST(ServerRepository, TheScriptHostOpensAServerProjectAndAnotherProcessReadsItsChange) {
  storage::FixtureProject fixture;
  // Four requirements over two packages give two in each, which is what the counts in the expected
  // output rest on.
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
  // The quotes are needed because the project string has blanks and semicolons in it, which the
  // shell would otherwise act on.
  const std::string command = std::string(SCRIPTHOST_PATH) + " " + (folder / "run.txt").string() + " '" + location +
                              "' '" + fixture.rootPackageGuid + "' > " + out + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFile(out);
  const std::string output = testsupport::ReadFile(out);
  const std::string id = std::to_string(fixture.requirementIds[0]);
  // The whole output is compared, error output included, so a stray warning fails the test too. A
  // print with two values puts one blank between them.
  EXPECT_EQ(output, "POSTGRES\nRequirements 2\nPackage 1 2\nPackage 2 2\nREQ00001 - Requirement 1\n" + id + "\n");

  // The script host has ended by now, so what this repository reads was stored on the server and
  // not just held by the object that changed it.
  auto reader = CreateRepository();
  ASSERT_TRUE(reader->OpenFile(location)) << reader->GetLastError();
  EXPECT_EQ(reader->GetElementByID(static_cast<int32_t>(fixture.requirementIds[0]))->get_Notes(),
            "changed by the script");
}
#endif

}  // namespace
}  // namespace valdo::modeltool::testing
