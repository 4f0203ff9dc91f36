// GUID renewal of a 100k-element project copy beside the least any renewal must do: one
// transaction that updates the same rows by key with GUID texts made beforehand. Each run works
// on a fresh copy; the figure's aim is 3x.
#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "tessaly/manager.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The tables and keys the renewal walks.
constexpr const char* kTables[][2] = {
    {"t_attribute", "ID"},           {"t_attributetag", "PropertyID"}, {"t_connector", "Connector_ID"},
    {"t_connectortag", "PropertyID"}, {"t_diagram", "Diagram_ID"},      {"t_object", "Object_ID"},
    {"t_objectproperties", "PropertyID"}, {"t_objectscenarios", "rowid"}, {"t_operation", "OperationID"},
    {"t_operationparams", "rowid"},  {"t_operationtag", "PropertyID"}, {"t_package", "Package_ID"},
    {"t_stereotypes", "rowid"},
};

// The same rows updated in one transaction, GUID texts made beforehand; answers the seconds of
// the transaction.
double RawUpdate(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  size_t rows = 0;
  std::vector<std::vector<int64_t>> keys;
  for (const auto& t : kTables) {
    std::vector<int64_t> k;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (std::string("select ") + t[1] + " from " + t[0]).c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) k.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    rows += k.size();
    keys.push_back(std::move(k));
  }
  std::vector<std::string> guids(rows);
  for (size_t i = 0; i < rows; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "{%08zX-0000-4000-8000-%012zX}", i, i * 7919 % 0xFFFFFFFFFFFF);
    guids[i] = text;
  }
  auto start = Clock::now();
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  size_t g = 0;
  for (size_t t = 0; t < std::size(kTables); ++t) {
    sqlite3_stmt* u = nullptr;
    std::string sql = std::string("update ") + kTables[t][0] + " set tl_guid=? where " + kTables[t][1] + "=?";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &u, nullptr);
    for (int64_t key : keys[t]) {
      const std::string& guid = guids[g++];
      sqlite3_bind_text(u, 1, guid.data(), static_cast<int>(guid.size()), SQLITE_STATIC);
      sqlite3_bind_int64(u, 2, key);
      sqlite3_step(u);
      sqlite3_reset(u);
    }
    sqlite3_finalize(u);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  double seconds = Seconds(start);
  sqlite3_close(db);
  return seconds;
}

}  // namespace

int main() {
  // Its own registry, where the build registered the library: the user's may not have it.
  valdo::testsupport::InitSandbox();
  fs::path folder = fs::temp_directory_path() / ("dorvane-guid-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::string base = (folder / "base.qtlx").string();
  auto start = Clock::now();
  valdo::modeltool::storage::BuildFixture(base, {.packages = 100, .requirements = 100000, .tagsPerRequirement = 2,
                                                 .relations = 20000, .historyPerRequirement = 0});
  std::printf("fixture: 100000 requirements, 200000 tags, 20000 relations built in %.2f s\n", Seconds(start));
  std::string copy = (folder / "copy.qtlx").string();
  auto freshCopy = [&] { fs::copy_file(base, copy, fs::copy_options::overwrite_existing); };

  bool ok = true;
  // The renewal New Project asks of the library.
  auto manager = valdo::com::CreateInstance<tessaly::_TLManager>(tessaly::kProgIdTLManager);
  if (!manager) {
    std::printf("no library\n");
    return 1;
  }
  valdo::testsupport::Figure renewal{"RenewGUID of 100,000 elements / one raw update of the same rows", "s", "3"};
  valdo::testsupport::MeasureAlternating(
      renewal, 3,
      [&] {
        freshCopy();
        return RawUpdate(copy);
      },
      [&] {
        freshCopy();
        auto begin = Clock::now();
        ok = manager->RenewGUID(copy) && ok;
        return Seconds(begin);
      });
  valdo::testsupport::PrintFigure(renewal);
  if (!ok) std::printf("the renewal FAILED\n");
  fs::remove_all(folder);
  return ok ? 0 : 1;
}
