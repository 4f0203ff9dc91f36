// Rebuilding the member tree of a project with 5,000 members in 200 divisions (read from the
// stored tree), beside reading the member list and filling a plain item model of the same
// shape; the aim is at most 3 times that.
#include <QStandardItemModel>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "shell/qtapartment.h"
#include "benchapplication.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "trees/membertreemodel.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

}  // namespace

// Writes a project with its members, stores the tree once, then times the plain model and the
// rebuild in turn. Answers 1 when the project does not open or the rebuilt tree has the wrong
// number of divisions.
int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  dorvane::QtApartment apartment;
  namespace storage = valdo::modeltool::storage;
  const std::string path = (valdo::testsupport::NewFolder("bench") / "Members.qtlx").string();
  storage::BuildFixture(path, {.packages = 1, .requirements = 1, .tagsPerRequirement = 0, .relations = 0,
                               .historyPerRequirement = 0});
  {
    // The enclosing block closes this connection before the project opens the same file.
    storage::Database db(path, storage::Database::OpenMode::Existing);
    // One transaction around the inserts spares a commit for each of the 5,000 rows.
    db.execScript("begin;");
    auto st = db.prepare("insert into t_projectmembers(Name, Organisation) values(?, ?)");
    for (int i = 0; i < 5000; ++i) {
      // The remainder spreads the members evenly: 0, 200, 400 and so on share Division 0, which
      // gives 25 members per division.
      st.bind(1, "Member " + std::to_string(i)).bind(2, "Division " + std::to_string(i % 200));
      st.run();
      st.reset();
    }
    db.execScript("commit;");
  }
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  if (!dorvane::testing::OpenBenchProject(data, path)) return 1;
  std::unique_ptr<dorvane::MemberStore> store = dorvane::MakeProjectMemberStore(data);
  dorvane::MemberTreeModel model;
  model.SetStore(store.get());
  model.Rebuild();  // stores the tree the measured rebuilds read

  valdo::testsupport::Figure figure{
      "member tree rebuild, 5,000 members in 200 divisions / member list read and plain model filled", "ms", "3"};
  valdo::testsupport::MeasureAlternating(
      figure, 5,
      [&] {
        // The clock starts before ReadAll, so reading the members counts on this side too.
        auto start = Clock::now();
        // Filled and dropped, as a rebuild drops the former tree.
        {
          QStandardItemModel plain;
          std::map<std::string, QStandardItem*> divisions;
          auto* project = new QStandardItem("Project");
          plain.appendRow(project);
          for (const dorvane::MemberRecord& m : store->ReadAll()) {
            // A reference to the map slot: it is null on the first member of a division, and the
            // item created then is kept for the later ones.
            QStandardItem*& division = divisions[m.organization];
            if (!division) {
              division = new QStandardItem(QString::fromStdString(m.organization));
              project->appendRow(division);
            }
            division->appendRow(new QStandardItem(QString::fromStdString(m.name)));
          }
        }
        // The inner block has ended, so the time includes destroying the plain model.
        return Ms(start);
      },
      [&] {
        auto start = Clock::now();
        model.Rebuild();
        return Ms(start);
      });
  // Guards the figure: a rebuild that lost divisions would look fast without having done the work.
  if (model.rowCount(model.ProjectNode()) != 200) {
    std::fprintf(stderr, "unexpected tree: %d divisions\n", model.rowCount(model.ProjectNode()));
    return 1;
  }
  valdo::testsupport::PrintFigure(figure);

  std::printf("ratio %.2f\n", figure.ours / figure.reference);
  data.CloseProject();
  return 0;
}
