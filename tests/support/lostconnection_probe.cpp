// For the harness's own test: a test process whose server connection is ended under it, as a
// server that drops its connections ends them. Its one case fails, and the harness prints the
// server log's last lines beside the failure.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>

#include "testsupport/pgserver.h"

namespace {

TEST(LostConnection, AQueryAfterTheServerEndedTheSession) {
  valdo::testsupport::PgServer& server = valdo::testsupport::PgServer::Get();
  const std::string database = server.NewDatabase("lost");
  PGconn* c = PQconnectdb(("host=" + server.SocketDir() + " dbname=" + database + " user=" +
                           valdo::testsupport::PgServer::kTrustedUser)
                              .c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  const std::string pid = std::to_string(PQbackendPID(c));
  server.Run("select pg_terminate_backend(" + pid + ")");
  PGresult* r = PQexec(c, "select 1");
  const bool answered = PQresultStatus(r) == PGRES_TUPLES_OK;
  PQclear(r);
  EXPECT_TRUE(answered) << PQerrorMessage(c);
  PQfinish(c);
}

}  // namespace
