// The wall time and peak memory of a project open (OpenProjectWithDialog, headless progress)
// beside a raw SQLite read of the same rows, for fixtures of 1,000, 10,000 and 100,000
// requirements with tags. Each measurement runs in a child process of its own, so that its
// peak is its own; for every size the raw read and the open alternate and the best of five
// counts (the growth figure compares two sizes, so both need it). Prints the ratios open / raw
// (time, and peak bytes per requirement) and the growth of the open's time from 10,000 to
// 100,000. Then the open of 10,000 and 100,000 requirements on a PostgreSQL server (a private
// one, on a Unix socket) beside the open of the same file.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "manager/globalvariables.h"
#include "manager/tlmanager.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "testsupport/figures.h"
#include "testsupport/pgserver.h"
#include "testsupport/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;

// Either side's read of 100,000 requirements moved by up to half from one run to the next.
constexpr int kRounds = 5;

// The pre-read's row sets, as plain SELECTs of the same columns and orders.
const char* const kPreReadSql[] = {
    "select Object_ID, name, note, pdata3, pdata2, createddate, status, `Version`, phase, tpos, stereotype, pdata5, "
    "style, ParentID, Package_ID, tl_guid, author, modifieddate, object_type, alias from t_object where object_type "
    "in ('Requirement') order by Object_ID",
    "select t_objectproperties.property, t_objectproperties.`Value`, t_objectproperties.notes, "
    "t_objectproperties.Object_ID from t_objectproperties, t_object where t_objectproperties.Object_ID = "
    "t_object.Object_ID and t_object.object_type in ('Requirement') and not t_objectproperties.property = "
    "'RTFDetail' and not t_objectproperties.property = 'UseCaseRefID' order by t_objectproperties.Object_ID",
    "select Object_ID, ParentID from t_object where object_type in ('Requirement') and ParentID <> 0 order by "
    "ParentID, tpos, name",
    "select t_xref.Description, t_object.Object_ID from t_xref, t_object where t_xref.Client = t_object.tl_guid and "
    "t_object.object_type in ('Requirement') and t_xref.Name = 'Stereotypes' and t_xref.Type = 'element property' "
    "order by t_object.Object_ID",
    "select Package_ID, name, notes, tpos, Parent_ID, tl_guid, packageflags from t_package order by Package_ID",
    "select t_objectproperties.property, t_objectproperties.`Value`, t_objectproperties.notes, t_object.pdata1 from "
    "t_objectproperties, t_object where t_objectproperties.Object_ID = t_object.Object_ID and t_object.Object_type "
    "= 'Package' order by cast(t_object.pdata1 as int)",
    "select Package_ID, Parent_ID from t_package order by Parent_ID, tpos, name",
    "select Object_ID, ParentID, tl_guid, Package_ID from t_object where object_type in ('Requirement') order by "
    "Package_ID, TPos, Name",
};

double RawRead(const std::string& path) {
  Clock::time_point start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (const char* sql : kPreReadSql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string>& row = rows.emplace_back();
      for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
        const unsigned char* text = sqlite3_column_text(st, c);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The check of the file that the tool's open makes first (PRAGMA quick_check), alone.
double QuickCheck(const std::string& path) {
  Clock::time_point start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_exec(db, "pragma quick_check(1)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The open alone is timed; making the manager and binding the tool are not part of it.
double Open(const std::string& path) {
  using namespace tessaly;
  auto manager = valdo::com::MakeCom<TLManager>();
  for (int i = 0; i < kLocalizedTextSize; ++i) manager->StoreString(i == 0 ? "ENGLISH" : "Text");
  Globals().g_Repository =
      valdo::com::CreateInstance<valdo::modeltool::IRepository>(valdo::modeltool::kProgIdRepository);
  if (!manager->Init()) std::fprintf(stderr, "Init: %s\n", manager->GetLastError().c_str());
  Clock::time_point start = Clock::now();
  if (!manager->OpenProjectWithDialog(path) || !manager->GetLastError().empty())
    std::fprintf(stderr, "open: %s\n", manager->GetLastError().c_str());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

struct Figures {
  double seconds = 0;
  long peakKb = 0;  // above the process's size before the measured work
};

// Runs work in a child process and reports the wall time it measured and its peak memory.
Figures Measure(const std::function<double()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    long before = StatusKb("VmRSS:");
    double seconds = work();
    Figures f{seconds, StatusKb("VmHWM:") - before};
    if (write(fds[1], &f, sizeof f) != sizeof f) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Figures f;
  if (read(fds[0], &f, sizeof f) != sizeof f) std::fprintf(stderr, "measurement failed\n");
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return f;
}

}  // namespace

// Usage: tessaly_open_bench [requirements]: one size only, measured once (for profiles).
int main(int argc, char** argv) {
  using valdo::testsupport::Figure;
  valdo::testsupport::InitSandbox();
  std::vector<int> sizes{1000, 10000, 100000};
  if (argc > 1) sizes = {std::atoi(argv[1])};
  std::vector<std::string> paths;
  for (int n : sizes) {
    std::string path = (valdo::testsupport::NewFolder("bench") / ("open" + std::to_string(n) + ".qtl")).string();
    valdo::modeltool::storage::BuildFixture(
        path, {.packages = 20, .requirements = n, .tagsPerRequirement = 8, .relations = 0, .historyPerRequirement = 0});
    paths.push_back(path);
  }
  std::vector<Figure> figures;
  double openSeconds[3] = {};
  if (sizes.size() > 3) return 2;
  for (size_t i = 0; i < paths.size(); ++i) {
    const bool largest = i + 1 == paths.size() && argc == 1;
    const std::string n = sizes[i] == 100000 ? "100,000" : sizes[i] == 10000 ? "10,000" : "1,000";
    Figure time{"open of " + n + " requirements, time / raw read", "s", largest ? "1.5" : "-"};
    Figure memory{"open of " + n + " requirements, peak bytes per requirement / raw read", "B", largest ? "2" : "-"};
    for (int round = 0; round < (argc == 1 ? kRounds : 1); ++round) {
      Figures raw = Measure([&] { return RawRead(paths[i]); });
      Figures open = Measure([&] { return Open(paths[i]); });
      time.reference = std::min(time.reference, raw.seconds);
      time.ours = std::min(time.ours, open.seconds);
      memory.reference = std::min(memory.reference, raw.peakKb * 1024.0 / sizes[i]);
      memory.ours = std::min(memory.ours, open.peakKb * 1024.0 / sizes[i]);
    }
    openSeconds[i] = time.ours;
    figures.push_back(time);
    figures.push_back(memory);
  }
  if (sizes.size() == 3) {
    Figure growth{"open time growth from 10,000 to 100,000 requirements (100,000 / 10,000)", "s", "11"};
    growth.ours = openSeconds[2];
    growth.reference = openSeconds[1];
    figures.push_back(growth);
  }
  for (const Figure& f : figures) valdo::testsupport::PrintFigure(f);
  for (size_t i = 0; i < paths.size() && argc == 1; ++i) {
    if (sizes[i] < 10000) continue;
    const std::string n = sizes[i] == 100000 ? "100,000" : "10,000";
    std::string server = valdo::testsupport::PgServer::Get().NewProject("open" + std::to_string(sizes[i]));
    valdo::modeltool::storage::BuildFixture(server, {.packages = 20, .requirements = sizes[i], .tagsPerRequirement = 8,
                                                     .relations = 0, .historyPerRequirement = 0});
    Figure onServer{"open of " + n + " requirements, server / file", "s", "2"};
    valdo::testsupport::MeasureAlternating(onServer, 2, [&] { return Measure([&] { return Open(paths[i]); }).seconds; },
                                           [&] { return Measure([&] { return Open(server); }).seconds; });
    valdo::testsupport::PrintFigure(onServer);
  }
  for (size_t i = 0; i < paths.size(); ++i) {
    double check = Measure([&] { return QuickCheck(paths[i]); }).seconds;
    std::printf("quick check of the file (part of the open), %d requirements: %.3f s (%.0f%% of the open)\n", sizes[i],
                check, 100 * check / openSeconds[i]);
  }
  valdo::testsupport::RemoveSandbox();
  return 0;
}
