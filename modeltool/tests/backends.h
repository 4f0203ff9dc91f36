// The two places a project lives: a project file, and a database on a PostgreSQL server (the
// test process's own throw-away server). Tests that read and write a project run on both.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/fixture.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {

enum class Backend { File, Server };

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::File ? "File" : "Server";
}

// The backend of a test's parameter: the Backend itself or the second of a (case, Backend).
inline Backend BackendOf(Backend backend) { return backend; }
template <class Case>
Backend BackendOf(const std::tuple<Case, Backend>& param) {
  return std::get<1>(param);
}

// "<case name>_File" or "<case name>_Server" for a (case, Backend) whose case has a name.
template <class Case>
std::string CaseBackendName(const ::testing::TestParamInfo<std::tuple<Case, Backend>>& info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Backend::File ? "_File" : "_Server");
}

// Where a new, empty project goes: a file path in a fresh folder, or a server project string
// of a new, empty database.
inline std::string NewLocation(Backend backend, const std::string& hint, const char* name = "project.qtl") {
  if (backend == Backend::Server) return testsupport::PgServer::Get().NewProject(hint);
  return (testsupport::NewFolder(hint) / name).string();
}

inline std::string NewBaseProjectOn(Backend backend, const std::string& hint) {
  std::string location = NewLocation(backend, hint);
  storage::CreateBaseProject(location);
  return location;
}

inline std::string NewFixtureOn(Backend backend, const std::string& hint, const storage::FixtureSpec& spec = {},
                                storage::FixtureProject* project = nullptr) {
  std::string location = NewLocation(backend, hint);
  storage::FixtureProject p = storage::BuildFixture(location, spec);
  if (project) *project = p;
  return location;
}

// The project string with the tool's own items (";User=...;Password=..." and the like): before
// "Connect=" on a server, where the database's own items run to the end.
inline std::string WithProjectItems(const std::string& location, const std::string& items) {
  size_t connect = location.find(";Connect=");
  if (connect == std::string::npos) return location + items;
  return location.substr(0, connect) + items + location.substr(connect);
}

// How each backend reports a table that does not exist.
inline std::string MissingTableText(Backend backend, const std::string& table) {
  return backend == Backend::File ? "no such table: " + table : "relation \"" + table + "\" does not exist";
}

// The two backends, as a parameter generator.
inline auto BothBackends() { return ::testing::Values(Backend::File, Backend::Server); }

#define VALDO_ON_BOTH_BACKENDS(Suite)                                                      \
  INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::valdo::modeltool::testing::BothBackends(), \
                           ::valdo::modeltool::testing::BackendName)

// A table of cases, each run on a file and on a server; the cases are the arguments of Values.
#define VALDO_CASES_ON_BOTH_BACKENDS(Prefix, Suite, ...)                                               \
  INSTANTIATE_TEST_SUITE_P(Prefix, Suite,                                                             \
                           ::testing::Combine(::testing::Values(__VA_ARGS__),                         \
                                              ::valdo::modeltool::testing::BothBackends()),           \
                           [](const auto& info) { return ::valdo::modeltool::testing::CaseBackendName(info); })

}  // namespace valdo::modeltool::testing
