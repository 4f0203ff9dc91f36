// Test fixture: a new project made by the stand-in, opened by a repository object of the
// stand-in as the library's g_Repository, with the text-table entries the reference data reads.
// BothPaths runs a test over the direct connection and through the tool's SQL calls, each on a
// file and on a server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "connection/dbconnection.h"
#include "debugcapture.h"
#include "package/tests/treebackends.h"

namespace tessaly::testing {

class ProjectFixture : public ::testing::Test {
 protected:
  // Where the project goes: a new file here, a new server database in OnBackends.
  virtual std::string NewProjectLocation();
  void SetUp() override;
  void TearDown() override;

  // Runs a statement through the tool.
  void Sql(const std::string& statement);
  // The rows of a query over a connection of its own; NULL as "<null>".
  std::vector<std::vector<std::string>> Rows(const std::string& select) const;
  // The first column of the first row, "" when there is none.
  std::string Value(const std::string& select) const;
  // A direct connection on the project (made at the first call).
  DbConnection* Direct();

  std::string path_;
  std::shared_ptr<DbConnection> direct_;
};

// Parameter: true over the direct connection, false through the tool; instantiate with
// VALDO_ON_BOTH_PATHS.
class BothPaths : public CasesOnBackends<bool, ProjectFixture> {
 protected:
  DbConnection* Connection() { return Param() ? Direct() : nullptr; }
};

}  // namespace tessaly::testing
