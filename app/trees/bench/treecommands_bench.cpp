// The project tree's long commands on projects of 3,000 and of 30,000 requirements (a package
// per 100, every fifth requirement with a child requirement), in the shown main window:
// - Expand All on the root, against a QTreeView shown over a QStandardItemModel of the same
//   tree read by one SELECT and opened with expandAll; and its growth, 30,000 / 3,000.
// - Empty Trash of a tenth of the requirements (their packages put into the trash), against
//   the same rows deleted by SQL through SQLite, one transaction per element as the command
//   deletes them; and its growth. Both start from the same file, and end with as many rows.
#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>

#include "benchapplication.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "frametesting.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "testsupport/sqlreference.h"
#include "trees/projecttreemenus.h"
#include "trees/projectview.h"
#include "trees/treedialog.h"

namespace {

namespace storage = valdo::modeltool::storage;
using valdo::testsupport::Clock;
using valdo::testsupport::Figure;
using valdo::testsupport::SecondsSince;

std::string Build(const std::string& name, int requirements, int64_t& rootPackage) {
  std::string path = (valdo::testsupport::NewFolder("bench") / name).string();
  rootPackage = storage::BuildFixture(path, {.packages = requirements / 100, .requirements = requirements, .tagsPerRequirement = 6,
                               .relations = requirements / 10, .historyPerRequirement = 1}).rootPackageId;
  // Every fifth requirement below the one before it: a third level to open.
  storage::Database db(path, storage::Database::OpenMode::Existing);
  db.execScript("update t_object set ParentID = Object_ID - 1 where Object_Type = 'Requirement' and Object_ID % 5 = 0 and "
          "exists (select 1 from t_object p where p.Object_ID = t_object.Object_ID - 1 and "
          "p.Object_Type = 'Requirement' and p.Package_ID = t_object.Package_ID and p.ParentID = 0);");
  return path;
}

std::string Copy(const std::string& path, const char* name) {
  const std::string copy = (valdo::testsupport::NewFolder("copy") / name).string();
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

struct Program {
  dorvane::DorvaneSession session;
  std::unique_ptr<dorvane::CDorvaneData> data;
  dorvane::ProgramRegistry registry;
  std::unique_ptr<dorvane::CMainFrame> frame;

  Program() {
    dorvane::AddShellCommandRows(registry.commands);
    dorvane::RegisterProjectTree(registry);
  }
  dorvane::CProjectView& Open(const std::string& path) {
    if (frame) {
      frame->CloseProject(true);
    } else {
      data = std::make_unique<dorvane::CDorvaneData>(session);
      data->LoadAppSettings();
      frame = std::make_unique<dorvane::CMainFrame>(dorvane::testing::TestFrameServices(session, *data, registry));
      frame->resize(1000, 700);
      frame->show();
    }
    if (!frame->OpenProject(path, false)) std::fprintf(stderr, "open failed: %s\n", path.c_str());
    session.OptionMap["ShowIDTree"] = "true";
    session.OptionMap["CanDelete"] = "true";
    session.OptionMap["UseTrash"] = "true";
    auto* view = dynamic_cast<dorvane::CProjectView*>(frame->GetLeftView()->CurrentTree());
    if (!view) {
      std::fprintf(stderr, "no project tree\n");
      std::exit(1);
    }
    return *view;
  }
};

// The same tree as a plain model would take it: one SELECT of the packages and requirements
// below the root with their IDs, items made and hung below their parents, then expandAll.
double RawExpand(const std::string& path, int64_t rootPackage) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "select 0, p.Package_ID, p.Parent_ID, 0, p.Name, '' from t_package p where p.Parent_ID = ?1 "
                     "union all select 1, o.Object_ID, o.Package_ID, o.ParentID, o.Name, i.Value from t_object o "
                     "join t_package p on p.Package_ID = o.Package_ID and p.Parent_ID = ?1 "
                     "left join t_objectproperties i on i.Object_ID = o.Object_ID and i.Property = 'RequirementID' "
                     "where o.Object_Type = 'Requirement' order by 1, 4",
                     -1, &st, nullptr);
  sqlite3_bind_int64(st, 1, rootPackage);
  QStandardItemModel model;
  auto* root = new QStandardItem(QStringLiteral("Requirements"));
  model.appendRow(root);
  std::map<int64_t, QStandardItem*> packages, requirements;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const bool requirement = sqlite3_column_int(st, 0) == 1;
    const int64_t id = sqlite3_column_int64(st, 1), package = sqlite3_column_int64(st, 2),
                  parent = sqlite3_column_int64(st, 3);
    auto text = [&](int column) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
      return QString::fromUtf8(p ? p : "");
    };
    auto* item = new QStandardItem(requirement ? text(5) + QStringLiteral(" ") + text(4) : text(4));
    if (!requirement) {
      root->appendRow(item);
      packages[id] = item;
      continue;
    }
    QStandardItem* up = parent ? requirements[parent] : packages[package];
    (up ? up : root)->appendRow(item);
    requirements[id] = item;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  QTreeView view;
  view.setHeaderHidden(true);
  view.header()->setStretchLastSection(false);
  view.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view.setUniformRowHeights(true);
  view.setModel(&model);
  view.resize(300, 600);
  view.show();
  QApplication::processEvents();
  view.expandAll();
  QApplication::processEvents();
  return SecondsSince(start);
}

double OursExpand(Program& program, const std::string& path) {
  dorvane::CProjectView& view = program.Open(path);
  QApplication::processEvents();
  const auto start = Clock::now();
  view.Tree()->setCurrentIndex(view.Model().index(0, 0));
  view.RouteCommand(dorvane::kExpandAll);
  QApplication::processEvents();
  const double seconds = SecondsSince(start);
  // Every requirement has its node, below an opened parent.
  static int reported = 0;
  if (reported++ % 3 == 0) std::printf("nodes after Expand All: %zu\n", view.Model().MappedCount());
  return seconds;
}

// The packages of a tenth of the requirements into the trash (through the library, untimed).
void FillTrash(Program& program, int requirements) {
  auto root = program.data->GetRootPackage();
  auto list = root->GetChildList();
  std::vector<valdo::com::ComPtr<tessaly::_Package>> packages;
  for (int32_t i = 0; i < list->Count() && static_cast<int>(packages.size()) < requirements / 1000; ++i)
    if (auto p = list->GetAt(i).As<tessaly::_Package>()) packages.push_back(p);
  for (auto& p : packages)
    if (!p->Delete(true)) std::fprintf(stderr, "not into the trash: %s\n", p->GetLastError().c_str());
}

// A copy of the project with the packages of a tenth of its requirements in the trash, closed
// again so that the file holds everything (untimed; both sides start from it).
std::string Filled(Program& program, const std::string& built, int requirements, const char* name) {
  const std::string path = Copy(built, name);
  program.Open(path);
  FillTrash(program, requirements);
  program.frame->CloseProject(true);
  return path;
}

double OursEmptyTrash(Program& program, const std::string& filled, std::string& result) {
  result = Copy(filled, "trash.qtlx");
  dorvane::CProjectView& view = program.Open(result);
  view.RefreshTree();
  QApplication::processEvents();
  const auto start = Clock::now();
  view.RouteCommand(dorvane::kCmdEmptyTrash);
  QApplication::processEvents();
  const double seconds = SecondsSince(start);
  if (program.data->GetTrashPackage()->GetChildList()->Count() != 0) std::fprintf(stderr, "the trash is not empty\n");
  program.frame->CloseProject(true);
  return seconds;
}

// The same rows deleted by SQL, as the command deletes them: the trash's packages from the last
// down, in each the requirements below a requirement before it, then the package; one
// transaction per element in the open project's journal (write-ahead, normal sync), each
// taking the element's tags, history entries and relations with it. The element lists are read
// as the tree gives them: a package's packages, then its top elements.
class RawTrash {
 public:
  explicit RawTrash(const std::string& path) : db_(valdo::testsupport::OpenAsProject(path)) {
    Prepare(childPackages_, "select Package_ID from t_package where Parent_ID = ?1 order by TPos, Package_ID");
    Prepare(topElements_, "select Object_ID from t_object where Package_ID = ?1 and ParentID = 0 and "
                          "Object_Type <> 'Package' order by TPos, Object_ID");
    Prepare(childElements_, "select Object_ID from t_object where ParentID = ?1 order by TPos, Object_ID");
    for (const char* sql : {"delete from t_objectproperties where Object_ID = ?1", "delete from t_objectconstraint where Object_ID = ?1",
                            "delete from t_connector where Start_Object_ID = ?1 or End_Object_ID = ?1",
                            "delete from t_object where Object_ID = ?1"})
      Prepare(elementRows_.emplace_back(), sql);
    for (const char* sql : {"delete from t_object where pdata1 = cast(?1 as text) and Object_Type = 'Package'",
                            "delete from t_package where Package_ID = ?1"})
      Prepare(packageRows_.emplace_back(), sql);
  }
  ~RawTrash() {
    for (sqlite3_stmt* st : {childPackages_, topElements_, childElements_}) sqlite3_finalize(st);
    for (sqlite3_stmt* st : elementRows_) sqlite3_finalize(st);
    for (sqlite3_stmt* st : packageRows_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
  void Empty() {
    sqlite3_stmt* trash = nullptr;
    sqlite3_prepare_v2(db_, "select Package_ID from t_package where tl_guid = (select Value from t_objectproperties "
                       "where Property = 'TrashPackageID')", -1, &trash, nullptr);
    const int64_t id = sqlite3_step(trash) == SQLITE_ROW ? sqlite3_column_int64(trash, 0) : 0;
    sqlite3_finalize(trash);
    const std::vector<int64_t> packages = Ids(childPackages_, id);
    for (auto p = packages.rbegin(); p != packages.rend(); ++p) DeletePackage(*p);
  }

 private:
  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::fprintf(stderr, "raw delete: %s: %s\n", sql, error ? error : "?");
      sqlite3_free(error);
    }
  }
  void Prepare(sqlite3_stmt*& st, const char* sql) {
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) std::fprintf(stderr, "raw delete: %s\n", sqlite3_errmsg(db_));
  }
  static std::vector<int64_t> Ids(sqlite3_stmt* st, int64_t key) {
    std::vector<int64_t> ids;
    sqlite3_bind_int64(st, 1, key);
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    return ids;
  }
  void Delete(const std::vector<sqlite3_stmt*>& statements, int64_t id) {
    Exec("begin");
    for (sqlite3_stmt* st : statements) {
      sqlite3_bind_int64(st, 1, id);
      if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "raw delete: %s\n", sqlite3_errmsg(db_));
      sqlite3_reset(st);
    }
    Exec("commit");
  }
  void DeleteElement(int64_t id) {
    for (int64_t child : Ids(childElements_, id)) DeleteElement(child);
    Delete(elementRows_, id);
  }
  void DeletePackage(int64_t id) {
    for (int64_t child : Ids(childPackages_, id)) DeletePackage(child);
    for (int64_t element : Ids(topElements_, id)) DeleteElement(element);
    Delete(packageRows_, id);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* childPackages_ = nullptr;
  sqlite3_stmt* topElements_ = nullptr;
  sqlite3_stmt* childElements_ = nullptr;
  std::vector<sqlite3_stmt*> elementRows_, packageRows_;
};

double RawEmptyTrash(const std::string& filled, std::string& result) {
  result = Copy(filled, "raw.qtlx");
  const auto start = Clock::now();
  RawTrash(result).Empty();
  return SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  // An argument "small" runs the 3,000 figures alone (for a profile).
  const int count = argc > 1 && std::string(argv[1]) == "small" ? 1 : 2;
  const int sizes[2] = {3000, 30000};
  std::string paths[2];
  int64_t roots[2] = {0, 0};
  for (int i = 0; i < count; ++i) paths[i] = Build("tree" + std::to_string(sizes[i]) + ".qtlx", sizes[i], roots[i]);
  Program program;

  Figure expand[2], trash[2];
  for (int i = 0; i < count; ++i) {
    const int rounds = sizes[i] > 3000 ? 2 : 3;
    const std::string n = sizes[i] > 3000 ? "30,000" : "3,000";
    expand[i] = {"Expand All on the root, " + n + " requirements / QTreeView over a QStandardItemModel", "s", "3"};
    const int64_t root = roots[i];
    valdo::testsupport::MeasureAlternating(
        expand[i], rounds, [&] { return RawExpand(paths[i], root); }, [&] { return OursExpand(program, paths[i]); });
    valdo::testsupport::PrintFigure(expand[i]);
    const std::string filled = Filled(program, paths[i], sizes[i], "filled.qtlx");
    trash[i] = {"Empty Trash of " + std::to_string(sizes[i] / 10) + " of " + n + " requirements / SQL delete of the rows", "s",
                "3"};
    std::string raw, ours;
    valdo::testsupport::MeasureAlternating(
        trash[i], 2, [&] { return RawEmptyTrash(filled, raw); },
        [&] { return OursEmptyTrash(program, filled, ours); });
    if (!valdo::testsupport::SameRowCounts(ours, raw, "Empty Trash")) return 1;
    valdo::testsupport::PrintFigure(trash[i]);
  }
  if (count < 2) return 0;
  Figure growth{"Expand All growth: 30,000 / 3,000 requirements", "s", "13"};
  growth.ours = expand[1].ours;
  growth.reference = expand[0].ours;
  valdo::testsupport::PrintFigure(growth);
  Figure trashGrowth{"Empty Trash growth: 3,000 of 30,000 / 300 of 3,000 requirements", "s", "13"};
  trashGrowth.ours = trash[1].ours;
  trashGrowth.reference = trash[0].ours;
  valdo::testsupport::PrintFigure(trashGrowth);
  program.frame.reset();
  return 0;
}
