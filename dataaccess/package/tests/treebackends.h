// Test helper: the tree project on a project file and on a PostgreSQL server (the test
// process's own throw-away server), for suites that run one table of cases on both.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends.h"
#include "connection/dbconnection.h"
#include "modeltool/storage/server.h"
#include "open/projectstring.h"
#include "package/tests/treefixture.h"

namespace tessaly::testing {

using valdo::modeltool::testing::Backend;

// The library's direct connection to a project, as the open makes it for a file or a server.
inline std::shared_ptr<DbConnection> OpenDirectConnection(const std::string& location) {
  if (location.find(" --- ") == std::string::npos) return std::make_shared<DbConnection>(location);
  return DbConnection::OnServer(ProjectString::MakeConnectionString(location));
}

// Base (a TreeProject) with its project where the parameter says; instantiate the suite with
// VALDO_ON_BOTH_BACKENDS.
template <class Base = TreeProject>
class OnBackends : public Base, public ::testing::WithParamInterface<Backend> {
 protected:
  std::string NewProjectLocation() override {
    return valdo::modeltool::testing::NewLocation(GetParam(), "tree", "tree.qtl");
  }
  bool OnServer() const { return GetParam() == Backend::Server; }
  // Runs SQL of the server's own dialect on the project's database, past the storage layer.
  void RunOnServer(const std::string& sql) const {
    valdo::testsupport::PgServer::Get().Run(sql, valdo::modeltool::storage::ParseServerProjectString(this->path_).database);
  }
};

}  // namespace tessaly::testing
