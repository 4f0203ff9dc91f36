// The query-result path on a large project: one SELECT of all requirement rows as XML through
// the repository, beside the same SELECT stepped through the SQLite library alone.
// Usage: modeltool_queryxml_bench [requirements (default 100000)] [project file to reuse]
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <algorithm>

#include "modeltool/repository.h"
#include "modeltool/storage/fixture.h"
#include "testsupport/figures.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both sides run this one text, so they are compared over the same rows and columns in the same
// order.
const char* const kSelect =
    "select Object_ID, name, note, pdata3, pdata2, createddate, status, `Version`, phase, tpos, "
    "stereotype, pdata5, style, ParentID, Package_ID, tl_guid, author, modifieddate, "
    "object_type, alias from t_object where object_type in ('Requirement') order by Object_ID";

// Peak resident memory since the last reset, in KiB (Linux: VmHWM, reset through clear_refs).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Skips the six characters of "VmHWM:"; strtol then passes over the blanks and stops at the unit,
// so "VmHWM:  5120 kB" gives 5120.
long PeakKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  // Without the line each reading is -1, so the differences taken in main come out as 0.
  return -1;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The same rows through SQLite alone: every column's text is fetched, as a reader would.
size_t StepWithSqlite(const std::string& path, size_t& bytes) {
  // Opens its own read-only connection on each call, so the time measured for this side includes
  // opening, preparing and closing.
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  size_t rows = 0;
  bytes = 0;
  const int columns = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      // The text is asked for before its size, since sqlite3_column_bytes then tells the length of
      // the converted text; a number has to be turned into text first. A null adds 0 bytes.
      sqlite3_column_text(st, c);
      bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
    }
    ++rows;
  }
  // The statement goes before the connection, because sqlite3_close refuses to close while a
  // statement is still open.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  int requirements = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string path;
  if (argc > 2) {
    path = argv[2];
  } else {
    // The process ID in the name keeps two runs at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("modeltool-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "bench.qtl").string();
  }
  // A project file that exists is used as it is, and the requirement count then has no effect. A
  // path given on the command line where no file exists yet is built there and kept for later
  // runs.
  if (!std::filesystem::exists(path)) {
    valdo::modeltool::storage::FixtureSpec spec;
    spec.packages = 100;
    spec.requirements = requirements;
    spec.tagsPerRequirement = 8;
    spec.relations = requirements;
    spec.historyPerRequirement = 1;
    auto t0 = Clock::now();
    valdo::modeltool::storage::BuildFixture(path, spec);
    std::printf("fixture: %d requirements, 8 tags each, built in %.2f s (%s)\n", requirements,
                Seconds(t0, Clock::now()), path.c_str());
  }

  auto repo = valdo::modeltool::CreateRepository();
  if (!repo->OpenFile(path)) {
    std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), repo->GetLastError().c_str());
    return 1;
  }
  repo->SQLQuery(kSelect);  // warm the file cache for both runs

  // Start values so high that the first run replaces them. Of the three runs the shortest time and
  // the highest memory growth are kept for each side.
  double bestSqlite = 1e9, bestXml = 1e9;
  long peakSqlite = 0, peakXml = 0;
  size_t rows = 0, bytes = 0, xmlSize = 0;
  for (int run = 0; run < 3; ++run) {
    // The peak is reset and read again before each side, so what is reported is the growth during
    // that side alone, not what the process held already.
    ResetPeak();
    long base = PeakKiB();
    auto a = Clock::now();
    rows = StepWithSqlite(path, bytes);
    auto b = Clock::now();
    peakSqlite = std::max(peakSqlite, PeakKiB() - base);
    bestSqlite = std::min(bestSqlite, Seconds(a, b));

    ResetPeak();
    base = PeakKiB();
    a = Clock::now();
    // Lives until the end of this run, so it still counts in the peak read below and is freed
    // before the next run starts.
    std::string xml = repo->SQLQuery(kSelect);
    b = Clock::now();
    xmlSize = xml.size();
    peakXml = std::max(peakXml, PeakKiB() - base);
    bestXml = std::min(bestXml, Seconds(a, b));
  }
  std::printf("rows: %zu, column text: %.1f MiB, XML: %.1f MiB, peak memory: XML +%ld KiB, SQLite +%ld KiB\n", rows,
              bytes / 1048576.0, xmlSize / 1048576.0, peakXml, peakSqlite);
  valdo::testsupport::Figure figure{"SQLQuery as XML of " + std::to_string(rows) + " rows / SQLite alone", "s", "1.5"};
  // The repository's time goes in as ours and plain SQLite's as the reference, in the order the
  // label names them.
  figure.ours = bestXml;
  figure.reference = bestSqlite;
  valdo::testsupport::PrintFigure(figure);
  // Only the directory made above is removed. With a path from the command line this would delete
  // the directory around the user's own file.
  if (argc <= 2) std::filesystem::remove_all(std::filesystem::path(path).parent_path());
  return 0;
}
