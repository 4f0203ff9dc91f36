// The project tree over large projects: the rebuild of a 100,000-requirement project in 500
// packages beside the same of a 10,000-requirement project of 500 packages (the levels load
// lazily, so the size below the collapsed packages should not count); the opening of a package
// of 5,000 requirements beside a raw SQLite read of the same rows with their ID and category
// tags put into a plain sorted QStandardItemModel; and 1,000 kind-4 hints on that level. The
// rebuild reads every top package's children list (whether it holds requirements decides its
// opening), so the 5,000-row list is read there and the opening measures the nodes alone.
#include <QStandardItemModel>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <string>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "tessaly/package.h"
#include "benchapplication.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "trees/projectview.h"
#include "frametesting.h"

namespace {

namespace storage = valdo::modeltool::storage;
using valdo::testsupport::Clock;
using valdo::testsupport::SecondsSince;

constexpr int kBigPackage = 5000;

// 500 packages; with gather, Package 1 takes requirements of the others up to 5,000.
std::string Build(const char* name, int requirements, bool gather) {
  std::string path = (valdo::testsupport::NewFolder("bench") / name).string();
  auto built = storage::BuildFixture(path, {.packages = 500, .requirements = requirements, .tagsPerRequirement = 6,
                                            .relations = 0, .historyPerRequirement = 0});
  if (gather) {
    storage::Database db(path, storage::Database::OpenMode::Existing);
    const int64_t first = built.packageIds.front();
    const int have = requirements / 500;
    db.prepare("update t_object set Package_ID = ? where Object_ID in (select Object_ID from t_object where "
               "Object_Type = 'Requirement' and Package_ID <> ? limit ?)")
        .bind(1, first)
        .bind(2, first)
        .bind(3, kBigPackage - have)
        .run();
  }
  return path;
}

struct Program {
  dorvane::DorvaneSession session;
  std::unique_ptr<dorvane::CDorvaneData> data;
  dorvane::ProgramRegistry registry;
  std::unique_ptr<dorvane::CMainFrame> frame;

  dorvane::CProjectView& Open(const std::string& path) {
    if (frame) {
      frame->CloseProject(true);
    } else {
      data = std::make_unique<dorvane::CDorvaneData>(session);
      data->LoadAppSettings();
      auto s = dorvane::testing::TestFrameServices(session, *data, registry);
      frame = std::make_unique<dorvane::CMainFrame>(std::move(s));
    }
    if (!frame->OpenProject(path, false)) std::fprintf(stderr, "open failed: %s\n", path.c_str());
    session.OptionMap["ShowIDTree"] = "true";
    session.OptionMap["IDSortTree"] = "true";
    auto* view = dynamic_cast<dorvane::CProjectView*>(frame->GetLeftView()->CurrentTree());
    if (!view) {
      std::fprintf(stderr, "no project tree\n");
      std::exit(1);
    }
    return *view;
  }
};

QModelIndex PackageNamed(dorvane::ProjectTreeModel& model, const std::string& name) {
  const QModelIndex root = model.index(0, 0);
  for (int r = 0; r < model.rowCount(root); ++r) {
    const QModelIndex child = model.index(r, 0, root);
    auto package = model.Element(model.HandleOf(child)).As<tessaly::_Package>();
    if (package && package->get_Name() == name) return child;
  }
  return {};
}

// The rows of the package as a plain model would take them: one SELECT, then sorted items.
double RawLevel(const std::string& path, const dorvane::CProjectView& view) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "select o.Name, i.Value, c.Value from t_object o, t_package p "
                     "left join t_objectproperties i on i.Object_ID = o.Object_ID and i.Property = 'RequirementID' "
                     "left join t_objectproperties c on c.Object_ID = o.Object_ID and c.Property = 'RequirementCategory' "
                     "where o.Package_ID = p.Package_ID and p.Name = 'Package 1' and o.Object_Type = 'Requirement'",
                     -1, &st, nullptr);
  QStandardItemModel model;
  const QIcon icon(QPixmap::fromImage(view.ElementImages().Image(dorvane::kImageFirstCategory)));
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto text = [&](int column) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
      return QString::fromUtf8(p ? p : "");
    };
    auto* item = new QStandardItem(icon, text(1) + " " + text(0));
    item->setData(text(2), Qt::UserRole + 1);
    model.appendRow(item);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  model.sort(0);
  const double seconds = SecondsSince(start);
  if (model.rowCount() != kBigPackage) std::fprintf(stderr, "raw rows: %d\n", model.rowCount());
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  const std::string small = Build("small.qtl", 10000, false);
  const std::string large = Build("large.qtl", 100000, true);

  Program program;
  dorvane::AddShellCommandRows(program.registry.commands);
  dorvane::RegisterProjectTree(program.registry);

  // Rebuilds, each project's best of five.
  double smallRebuild = 1e9, largeRebuild = 1e9;
  size_t smallNodes = 0, largeNodes = 0;
  {
    dorvane::CProjectView& view = program.Open(small);
    for (int i = 0; i < 5; ++i) {
      const auto start = Clock::now();
      view.RefreshTree();
      smallRebuild = std::min(smallRebuild, SecondsSince(start));
    }
    smallNodes = view.Model().MappedCount();
  }
  dorvane::CProjectView& view = program.Open(large);
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    view.RefreshTree();
    largeRebuild = std::min(largeRebuild, SecondsSince(start));
  }
  largeNodes = view.Model().MappedCount();
  valdo::testsupport::Figure rebuild{"RefreshTree of 100,000 requirements / of 10,000 (500 packages each)", "s", "1.5"};
  rebuild.ours = largeRebuild;
  rebuild.reference = smallRebuild;
  valdo::testsupport::PrintFigure(rebuild);
  std::printf("rebuild ratio %.2f; nodes after the rebuild: %zu and %zu (none below a collapsed package)\n",
              largeRebuild / smallRebuild, largeNodes, smallNodes);

  // The 5,000-requirement level: filled and sorted by the model, against the raw read.
  dorvane::ProjectTreeModel& model = view.Model();
  valdo::testsupport::Figure level{"opening a package of 5,000 requirements / raw SELECT into a sorted item model", "s",
                                   "3"};
  valdo::testsupport::MeasureAlternating(
      level, 3, [&] { return RawLevel(large, view); },
      [&] {
        view.RefreshTree();
        const QModelIndex package = PackageNamed(model, "Package 1");
        const auto start = Clock::now();
        model.Load(package);
        const double seconds = SecondsSince(start);
        if (model.rowCount(package) != kBigPackage) std::fprintf(stderr, "level rows: %d\n", model.rowCount(package));
        return seconds;
      });
  valdo::testsupport::PrintFigure(level);
  std::printf("level ratio %.2f\n", level.ours / level.reference);

  // 1,000 kind-4 hints on the loaded level: each reads its own element once, the sort reads
  // only the keys cached in the nodes.
  const QModelIndex package = PackageNamed(model, "Package 1");
  std::vector<int32_t> handles;
  for (int r = 0; r < 1000 && r < model.rowCount(package); ++r) handles.push_back(model.HandleOf(model.index(r, 0, package)));
  const auto start = Clock::now();
  for (int32_t handle : handles) {
    dorvane::CDorvaneHint hint;
    hint.SetValue(handle);
    view.OnUpdateSheet(dorvane::hint::kRefreshElement, &hint);
  }
  const double hints = SecondsSince(start);
  std::printf("1,000 kind-4 hints on the 5,000-row level: %.3f s, %.3f ms per hint (one level fill: %.3f s)\n", hints,
              1000.0 * hints / static_cast<double>(handles.size()), level.ours);
  program.frame.reset();
  return 0;
}
