// The harness's shared test server: a test that loses its connection prints the server log's
// last lines beside its failure, so that the failure says why.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/win/process.h"
#include "testsupport/sandbox.h"

namespace {

TEST(PgServerLog, ALostConnectionPrintsTheServersLastLogLines) {
  const std::string out = (valdo::testsupport::NewFolder("probe") / "out.txt").string();
  valdo::win::ProcessOptions options;
  options.outputFile = out;
  valdo::win::RunResult run = valdo::win::RunProcess({LOST_CONNECTION_PROBE}, std::chrono::seconds(120), options);
  ASSERT_EQ(run.status, valdo::win::RunResult::Status::Exited);
  EXPECT_NE(run.exitCode, 0) << "the probe's case fails";
  const std::string said = valdo::testsupport::ReadFile(out);
  const size_t failure = said.find("server closed the connection unexpectedly");
  const size_t log = said.find("The test server's log (");
  ASSERT_NE(failure, std::string::npos) << said;
  ASSERT_NE(log, std::string::npos) << said;
  // The server's own words for what it did, from its log.
  EXPECT_NE(said.find("terminating connection due to administrator command", log), std::string::npos) << said;
}

}  // namespace
