// Figure of the picking pane's Expand All over a model of 20,000 elements in 500 packages,
// beside reading the same item lists from the data layer and filling a plain
// QStandardItemModel with them. Both start from an emptied item-list cache. Aim: 3x.
#include <QStandardItemModel>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "controls/viewimage.h"
#include "tessaly/item.h"
#include "benchapplication.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "trees/picking/itemlistfactory.h"
#include "trees/picking/projecttreepane.h"

namespace {

using namespace dorvane;
using valdo::testsupport::Clock;
using valdo::testsupport::SecondsSince;
namespace storage = valdo::modeltool::storage;

// Needs an existing project file, since the database is opened with OpenMode::Existing. Every
// insert runs in one transaction, so SQLite commits once and not per row. Each package takes
// elements / packages rows by integer division: 20,000 over 500 gives 40.
void AddModel(const std::string& path, int packages, int elements) {
  storage::Database db(path, storage::Database::OpenMode::Existing);
  db.execScript("begin");
  auto package = db.prepare("insert into t_package(Name, Parent_ID, tl_guid, TPos) values(?, ?, ?, ?)");
  auto element = db.prepare(
      "insert into t_object(Object_Type, Name, Alias, Package_ID, ParentID, pdata1, tl_guid, TPos) values(?, ?, '', ?, 0, ?, ?, ?)");
  // Pads n to seven digits behind the kind letter, so ("C", 42) starts with {C0000042. The letters
  // B, A and C keep the root, the packages and the classes from sharing a GUID.
  auto guid = [](const char* kind, int n) {
    char text[64];
    std::snprintf(text, sizeof text, "{%s%07d-0000-0000-0000-000000000000}", kind, n);
    return std::string(text);
  };
  package.bind(1, "Design").bind(2, 0).bind(3, guid("B", 0)).bind(4, 1).run();
  package.reset();
  // Read before the next insert, which would replace it; the packages below use it as their
  // parent.
  const int64_t model = db.lastInsertId();
  int made = 0;
  for (int p = 0; p < packages; ++p) {
    package.bind(1, "Package " + std::to_string(p)).bind(2, model).bind(3, guid("A", p)).bind(4, p).run();
    package.reset();
    const int64_t id = db.lastInsertId();
    // A package also has a row in t_object: it carries the same GUID as its t_package row, and
    // pdata1 holds the new Package_ID as text. Its own Package_ID column names the parent package.
    element.bind(1, "Package").bind(2, "Package " + std::to_string(p)).bind(3, model).bind(4, std::to_string(id))
        .bind(5, guid("A", p)).bind(6, p).run();
    element.reset();
    for (int e = 0; e < elements / packages; ++e, ++made) {
      // made runs on across packages, so names and GUIDs stay unique, while the position e starts
      // again at 0 in each package.
      element.bind(1, "Class").bind(2, "Class " + std::to_string(made)).bind(3, id).bindNull(4)
          .bind(5, guid("C", made)).bind(6, e).run();
      element.reset();
    }
  }
  db.execScript("commit");
}

// The reference: every list read from the data layer into a plain model.
size_t FillPlainModel(CDorvaneData& data, QStandardItemModel& model) {
  size_t rows = 0;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(int32_t, QStandardItem*)> fill = [&](int32_t parent, QStandardItem* into) {
    auto list = data.GetItemList(parent);
    // A null list ends the loop at once and counts as no children.
    for (int32_t i = 0; list && i < list->Count(); ++i) {
      auto item = list->GetAt(i).As<tessaly::_Item>();
      if (!item) continue;
      auto* row = new QStandardItem(QString::fromStdString(item->get_Name()));
      row->setData(QString::fromStdString(item->get_GUID()));
      into->appendRow(row);
      ++rows;
      // Leaves are skipped here, so no list is requested for an element without children.
      if (item->get_ChildCount() != 0) fill(item->get_TLAID(), row);
    }
  };
  fill(-1, model.invisibleRootItem());
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  std::string project = (valdo::testsupport::NewFolder("bench-picking") / "project.qtlx").string();
  storage::BuildFixture(project, {.packages = 2, .requirements = 10, .tagsPerRequirement = 2, .relations = 0,
                                  .historyPerRequirement = 0});
  AddModel(project, 500, 20000);
  DorvaneSession session;
  CDorvaneData data(session);
  if (!data.m_pManager->OpenProjectWithDialog(project)) {
    std::fprintf(stderr, "open failed: %s\n", data.GetLastError().c_str());
    return 1;
  }
  size_t plainRows = 0;
  int paneRows = 0;
  valdo::testsupport::Figure figure{"Picking pane Expand All, 20,000 elements in 500 packages (vs plain model)", "s", "3"};
  valdo::testsupport::MeasureAlternating(
      figure, 3,
      [&] {
        // Cleared before the clock starts: the clearing is not timed, but reading the lists again
        // is.
        data.ClearItemList(false);
        auto start = Clock::now();
        QStandardItemModel model;
        plainRows = FillPlainModel(data, model);
        return SecondsSince(start);
      },
      [&] {
        ReleaseItemListFactories();
        data.ClearItemList(false);
        auto start = Clock::now();
        CProjectTreePane pane(data, session, project, nullptr);
        pane.AllExpand();
        // Taken before the rows are counted, as that walk visits the whole model. The pane's
        // destruction also falls outside the time, as the plain model's does on the other side.
        const double s = SecondsSince(start);
        std::function<int(const QModelIndex&)> count = [&](const QModelIndex& parent) {
          int n = pane.Model().rowCount(parent);
          for (int r = 0; r < pane.Model().rowCount(parent); ++r) n += count(pane.Model().index(r, 0, parent));
          return n;
        };
        // The invalid index stands for the invisible root, so the sum starts with the top-level
        // rows.
        paneRows = count({});
        return s;
      });
  valdo::testsupport::PrintFigure(figure);
  std::fprintf(stderr, "rows: plain model %zu, pane %d; ratio %.2f\n", plainRows, paneRows,
               figure.ours / figure.reference);
  ReleaseItemListFactories();
  data.m_pManager->CloseProject(false);
  return 0;
}
