// Test helper: the tree project on a project file and on a PostgreSQL server (the test
// process's own throw-away server), for suites that run one table of cases on both.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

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

// Base (a TreeProject or any fixture with NewProjectLocation) with its project where the
// parameter says: a Backend alone (OnBackends, instantiated by VALDO_ON_BOTH_BACKENDS) or a case
// of a table with one (CasesOnBackends, instantiated by VALDO_CASES_ON_BOTH_BACKENDS).
template <class Base, class Param>
class OnBackendsOf : public Base, public ::testing::WithParamInterface<Param> {
 protected:
  std::string NewProjectLocation() override {
    return valdo::modeltool::testing::NewLocation(backend(), "tree", "tree.qtl");
  }
  Backend backend() const { return valdo::modeltool::testing::BackendOf(this->GetParam()); }
  bool OnServer() const { return backend() == Backend::Server; }
  // Runs SQL of the server's own dialect on the project's database, past the storage layer.
  void RunOnServer(const std::string& sql) const {
    valdo::testsupport::PgServer::Get().Run(sql, valdo::modeltool::storage::ParseServerProjectString(this->path_).database);
  }
};

template <class Base = TreeProject>
class OnBackends : public OnBackendsOf<Base, Backend> {};

template <class Case, class Base = TreeProject>
class CasesOnBackends : public OnBackendsOf<Base, std::tuple<Case, Backend>> {
 protected:
  const Case& Param() const { return std::get<0>(this->GetParam()); }
};

// "Direct_File", "Tool_Server", ...: the name of a (over the direct connection, Backend)
// parameter, for suites that run each case over both paths and on both backends.
inline std::string PathAndBackendName(const ::testing::TestParamInfo<std::tuple<bool, Backend>>& info) {
  return std::string(std::get<0>(info.param) ? "Direct" : "Tool") +
         (std::get<1>(info.param) == Backend::File ? "_File" : "_Server");
}

#define VALDO_ON_BOTH_PATHS(Suite)                                                                     \
  INSTANTIATE_TEST_SUITE_P(Paths, Suite,                                                               \
                           ::testing::Combine(::testing::Bool(), ::valdo::modeltool::testing::BothBackends()), \
                           ::tessaly::testing::PathAndBackendName)

}  // namespace tessaly::testing
