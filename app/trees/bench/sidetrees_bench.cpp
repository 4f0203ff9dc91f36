// The by-status tree and the source tree over a project of many requirements and relations,
// each against a raw read of the same data into a plain item model.
//   sidetrees_bench [requirements]   (100,000 by default; as many relations)
#include <QStandardItemModel>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sqlite3.h>
#include <string>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/qtapartment.h"
#include "benchapplication.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "trees/attributetree.h"
#include "trees/relationshiptree.h"
#include "trees/sidetreeregistration.h"
#include "frametesting.h"

namespace {

namespace storage = valdo::modeltool::storage;
using valdo::testsupport::Clock;
using valdo::testsupport::SecondsSince;

// A NULL column gives an empty string. fromUtf8 copies the bytes, which matters because SQLite's
// pointer is only valid until the next step or finalize.
QString Text(sqlite3_stmt* st, int column) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
  return QString::fromUtf8(p ? p : "");
}

// The requirements with their version and status, grouped into a two-level item model.
double RawByStatus(const std::string& path, int* rows) {
  // The clock covers opening the database, the query, building the items and sorting them. The
  // model is destroyed after the return value is computed, so its teardown is not timed.
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  // The left join keeps requirements that have no RequirementID tag; their text then begins with
  // an empty ID.
  sqlite3_prepare_v2(db,
                     "select o.Object_ID, o.Name, o.Version, o.Status, i.Value from t_object o left join "
                     "t_objectproperties i on i.Object_ID = o.Object_ID and i.Property = 'RequirementID' "
                     "where o.Object_Type = 'Requirement'",
                     -1, &st, nullptr);
  QStandardItemModel model;
  // Both maps only point at group items; the model owns them once they are appended.
  std::map<QString, QStandardItem*> versions, statuses;
  int count = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QString version = Text(st, 2), status = Text(st, 3);
    // operator[] inserts a null pointer for a new key, and the reference lets the new item be
    // stored in that same slot.
    QStandardItem*& v = versions[version];
    if (!v) {
      v = new QStandardItem(version);
      model.appendRow(v);
    }
    // The version is part of the key, so the same status under two versions makes two groups, each
    // below its own version item.
    QStandardItem*& s = statuses[version + " " + status];
    if (!s) {
      s = new QStandardItem(status);
      v->appendRow(s);
    }
    auto* item = new QStandardItem(Text(st, 4) + " " + Text(st, 1));
    item->setData(sqlite3_column_int(st, 0), Qt::UserRole + 1);
    s->appendRow(item);
    ++count;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Sorts the requirements within each status group by their text. Versions and statuses stay in
  // the order in which the query first met them.
  for (auto& [key, group] : statuses) group->sortChildren(0);
  *rows = count;
  return SecondsSince(start);
}

// The connectors of the three relation kinds and the top level of the source tree.
double RawRelations(const std::string& path, int* top) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "select Start_Object_ID, End_Object_ID from t_connector where Connector_Type in "
                     "('Dependency', 'Aggregation', 'Nesting')",
                     -1, &st, nullptr);
  std::set<int> ends;
  // Collects the requirements that some other object points to. A connector from an object to
  // itself is passed over, so it does not take that object off the top level: with 1 to 2 and 3 to
  // 3, only 2 is collected.
  while (sqlite3_step(st) == SQLITE_ROW)
    if (sqlite3_column_int(st, 0) != sqlite3_column_int(st, 1)) ends.insert(sqlite3_column_int(st, 1));
  sqlite3_finalize(st);
  // The first statement is finalized before st is reused. The set has to be complete by now, since
  // the loop below filters against it.
  sqlite3_prepare_v2(db, "select Object_ID, Name from t_object where Object_Type = 'Requirement'", -1, &st, nullptr);
  QStandardItemModel model;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (ends.count(sqlite3_column_int(st, 0))) continue;
    auto* item = new QStandardItem(Text(st, 1));
    // An empty child makes the item expandable without reading what lies below it.
    item->appendRow(new QStandardItem);
    model.appendRow(item);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  *top = model.rowCount();
  return SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  const int requirements = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string path = (valdo::testsupport::NewFolder("bench") / "side.qtl").string();
  // The requirement count is also the relation count, so both trees grow with the one argument.
  storage::BuildFixture(path, {.packages = 100, .requirements = requirements, .tagsPerRequirement = 6,
                               .relations = requirements, .historyPerRequirement = 0});

  // Declared before the session, the data and the frame, so it is destroyed after them.
  dorvane::QtApartment apartment;
  dorvane::DorvaneSession session;
  auto data = std::make_unique<dorvane::CDorvaneData>(session);
  data->LoadAppSettings();
  dorvane::ProgramRegistry registry;
  // The side trees are registered before the frame services receive the registry and before its
  // factories are called below.
  dorvane::RegisterSideTrees(registry);
  auto s = dorvane::testing::TestFrameServices(session, *data, registry);
  auto frame = std::make_unique<dorvane::CMainFrame>(std::move(s));
  if (!frame->OpenProject(path, false)) {
    std::fprintf(stderr, "open failed\n");
    return 1;
  }

  auto statusPage = registry.factories.attributeTree(*frame, {217, 180, 0, 0, true, true});
  // A borrowed pointer: statusPage owns the tree, so byStatus is valid only until the reset at the
  // end.
  auto* byStatus = dynamic_cast<dorvane::CTreeAttribute*>(statusPage.get());
  int rawRows = 0;
  valdo::testsupport::Figure status{"by-status rebuild / raw SELECT with version and status into groups", "s", "3"};
  valdo::testsupport::MeasureAlternating(
      status, 3, [&] { return RawByStatus(path, &rawRows); },
      [&] {
        // Only the rebuild is timed. The page was made and the project opened beforehand, whereas
        // the raw side opens the file anew in each round.
        const auto start = Clock::now();
        byStatus->RefreshTree();
        return SecondsSince(start);
      });
  valdo::testsupport::PrintFigure(status);
  std::printf("by status: %d requirements read raw, ratio %.2f\n", rawRows, status.ours / status.reference);

  auto sourcePage = registry.factories.relationshipTree(*frame, 0);
  auto* source = dynamic_cast<dorvane::CTreeRelationship*>(sourcePage.get());
  int rawTop = 0;
  valdo::testsupport::Figure relations{"source tree rebuild / raw SELECT of the connectors and the top level", "s", "5"};
  valdo::testsupport::MeasureAlternating(
      relations, 3, [&] { return RawRelations(path, &rawTop); },
      [&] {
        const auto start = Clock::now();
        source->RefreshTree();
        return SecondsSince(start);
      });
  valdo::testsupport::PrintFigure(relations);
  // The two counts are printed side by side for comparison; a difference does not change the exit
  // code.
  std::printf("source tree: %d top-level nodes (raw %d), ratio %.2f\n", source->Model().rowCount(), rawTop,
              relations.ours / relations.reference);
  // Both pages were made with the frame, so they are released before it.
  statusPage.reset();
  sourcePage.reset();
  frame.reset();
  return 0;
}
