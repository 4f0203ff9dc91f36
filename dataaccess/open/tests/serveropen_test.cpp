// The library opening a project that lives on a PostgreSQL server (the test process's own): the
// dialect it speaks there, its direct connection to the database, and the save of a
// requirement that the tool and a second connection then see.
#include <gtest/gtest.h>

#include "connection/dbconnection.h"
#include "logmonitor.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "modeltool/repository.h"
#include "open/tests/openfixture.h"
#include "testsupport/pgserver.h"

namespace tessaly::testing {
namespace {

namespace storage = valdo::modeltool::storage;
using valdo::testsupport::PgServer;

const storage::FixtureSpec kServerProject{.packages = 2, .requirements = 12, .tagsPerRequirement = 6,
                                          .relations = 3, .historyPerRequirement = 1};

class ServerOpen : public OpenFixture {};

TEST_F(ServerOpen, OpensWithThePostgresDialectAndItsOwnDirectConnection) {
  LogMonitor monitor;
  std::string project = NewServerProject(kServerProject);
  ASSERT_TRUE(Open(project)) << manager_->GetLastError();
  EXPECT_EQ(manager_->GetLastError(), "");
  EXPECT_EQ(Repository().get_RepositoryType(), "POSTGRES");
  EXPECT_EQ(Globals().DatabaseType, DbPostgres);
  ASSERT_TRUE(Globals().DirectConnection);
  EXPECT_TRUE(Globals().DirectConnection->OnServer());
  EXPECT_TRUE(monitor.WaitForLine("maybe Tarvolin is not desktop edition"));
  EXPECT_TRUE(monitor.LinesContaining("maybe Tarvolin is desktop edition").empty());
  // The pre-read and the tree walk found every requirement of the project.
  EXPECT_EQ(manager_->GetPreReadCount(), 12 + 3);
  // The direct connection reads what the tool wrote.
  DbConnection::Recordset rows =
      Globals().DirectConnection->Open("select count(*) from t_object where Object_Type = ?", {std::string("Requirement")});
  ASSERT_TRUE(rows.Next());
  EXPECT_EQ(rows.Text(0), "12");
  // Never a password in what the log keeps of the connection.
  for (const std::string& line : monitor.Lines()) EXPECT_EQ(line.find("Password=x"), std::string::npos) << line;
}

TEST_F(ServerOpen, AWrongDatabasePasswordIsTheToolsWrongPassword) {
  PgServer& pg = PgServer::Get();
  const std::string user = PgServer::kPasswordUser, right = PgServer::kPasswordUserPassword, wrong = "wrong";
  std::string database = pg.NewDatabase("library_password", user);
  storage::BuildFixture(pg.ProjectString(database, user, &right), kServerProject);
  EXPECT_FALSE(Open(pg.ProjectString(database, user, &wrong)));
  EXPECT_EQ(manager_->GetLastError(), "WrongPassword");
  EXPECT_TRUE(Open(pg.ProjectString(database, user, &right))) << manager_->GetLastError();
  EXPECT_TRUE(Globals().DirectConnection && Globals().DirectConnection->OnServer());
}

TEST_F(ServerOpen, ADatabaseWithoutAProjectFailsNamingIt) {
  PgServer& pg = PgServer::Get();
  std::string database = pg.NewDatabase("library_empty");
  EXPECT_FALSE(Open(pg.ProjectString(database)));
  EXPECT_NE(manager_->GetLastError().find("The database \"" + database + "\" on server \"" + pg.SocketDir() +
                                          "\" holds no project"),
            std::string::npos)
      << manager_->GetLastError();
  EXPECT_FALSE(Globals().DirectConnection);
}

}  // namespace
}  // namespace tessaly::testing
