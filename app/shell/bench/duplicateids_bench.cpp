// The duplicate-ID check over 10,000 and 100,000 requirements of an open project (the walk
// and the map), beside a plain SQLite SELECT of the same IDs from the file: best of three,
// alternating. The growth from 10,000 to 100,000 should stay near 10x.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <string>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/message_box.h"
#include "shell/reports/duplicateids.h"
#include "tessaly/package.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  valdo::testsupport::InitSandbox();
  // Qt reads the variable while the application object is constructed, so it is set before that. A
  // value given from outside is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Answers each box with OK and prints its text, so that no dialog waits for a user during the
  // run.
  valdo::win::SetMessageBoxHandler([](const valdo::win::MessageBoxRequest& r) {
    std::fprintf(stderr, "message: %s\n", r.text.c_str());
    return valdo::win::IDOK;
  });
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  data.LoadAppSettings();
  double checks[2] = {0, 0};
  const int sizes[2] = {10000, 100000};
  for (int i = 0; i < 2; ++i) {
    const std::string path = (valdo::testsupport::NewFolder("bench") / "ids.qtl").string();
    valdo::modeltool::storage::BuildFixture(path, {.packages = 20, .requirements = sizes[i], .tagsPerRequirement = 1,
                                                   .relations = 0, .historyPerRequirement = 0});
    if (!data.Open(path, false)) {
      std::fprintf(stderr, "open failed: %s\n", data.GetLastError().c_str());
      return 1;
    }
    // A second connection to the file, beside the open project, for the plain SELECT.
    valdo::modeltool::storage::Database db(path, valdo::modeltool::storage::Database::OpenMode::Existing);
    valdo::testsupport::Figure figure{"duplicate-ID check of " + std::to_string(sizes[i]) +
                                          " requirements / SQLite SELECT of the IDs",
                                      "s", "5"};
    size_t found = 0;
    valdo::testsupport::MeasureAlternating(
        figure, 3,
        [&] {
          // Preparing the statement is part of the measured time, and the rows go into the same
          // kind of map as in the check, so both sides pay for the counting.
          auto start = Clock::now();
          dorvane::RequirementIdCounts counts;
          auto st = db.prepare("select \"Value\" from t_objectproperties where Property = 'RequirementID'");
          while (st.step()) ++counts[st.text(0)];
          // Kept for the comparison in the check, which expects the SELECT to have run first.
          found = counts.size();
          return Seconds(start);
        },
        [&] {
          auto start = Clock::now();
          dorvane::RequirementIdCounts counts;
          dorvane::CountRequirementIDs(data.GetRootPackage().Get(), counts);
          // Building the message belongs to the check and is timed with it.
          std::string message = dorvane::DuplicateIdMessage(counts);
          // A difference in the number of distinct IDs is printed but does not end the run.
          if (counts.size() != found) std::fprintf(stderr, "%zu IDs, SELECT %zu\n", counts.size(), found);
          return Seconds(start);
        });
    valdo::testsupport::PrintFigure(figure);
    checks[i] = figure.ours;
    // The same data object opens the next, larger project, so this one is closed first.
    data.CloseProject();
  }
  // With 0.02 s for the small project and 0.21 s for the large one this prints 10.5x. The figure
  // is only reported; the exit code stays 0 above the aim too.
  std::printf("growth from 10,000 to 100,000 requirements: %.1fx (aim: at most 12x)\n", checks[1] / checks[0]);
  return 0;
}
