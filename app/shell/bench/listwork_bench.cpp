// Work on many requirements with the requirement list of the whole tree open, in the program as
// it starts, on projects of 3,000 and of 30,000 requirements (a package per 100, the first
// holding a tenth of them): Replace All over the summaries of about a third, the first package
// into the trash, and the CSV export of the list. Each once cost the list's rows for every
// requirement it touched; the figures are their growth, 30,000 / 3,000, aim 13. Each size runs
// in a process of its own; the shipped sample gives the fixtures its statuses and category.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "benchapplication.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "shell/app/dorvaneapp.h"
#include "shell/commands/deletecontroller.h"
#include "shell/commands/framecommands.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "testsupport/child.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "trees/projecttreemodel.h"
#include "trees/projectview.h"

namespace {

namespace storage = valdo::modeltool::storage;
using valdo::testsupport::Clock;
using valdo::testsupport::Figure;
using valdo::testsupport::SecondsSince;

constexpr uint32_t kRequirementList = 32789, kReplace = 32921, kExportCsv = 32774;

std::string Build(int requirements) {
  const std::string path = (valdo::testsupport::NewFolder("bench") / "work.qtlx").string();
  storage::BuildFixture(path, {.packages = requirements / 100, .requirements = requirements, .tagsPerRequirement = 6,
                               .relations = requirements / 10, .historyPerRequirement = 1});
  storage::Database db(path, storage::Database::OpenMode::Existing);
  db.execScript("update t_object set Package_ID = (select Package_ID from t_package where Name = 'Package 1'), "
                "TPos = Object_ID where Object_Type = 'Requirement' and Package_ID in (select Package_ID from t_package "
                "where Name like 'Package %' and cast(substr(Name, 9) as integer) between 2 and " +
                std::to_string(requirements / 1000) + ");");
  db.execScript("attach '" SAMPLE_PROJECT "' as s; insert into t_statustypes select * from s.t_statustypes; "
                "insert into t_requiretypes select * from s.t_requiretypes; insert into t_xref select * from s.t_xref "
                "where Type = 'DorvaneCategory'; insert into t_objectproperties(Object_ID, Property, Value, tl_guid) "
                "select o.Object_ID, p.Property, p.Value, lower(hex(randomblob(16))) from t_object o, "
                "s.t_objectproperties p where o.Name = '##DorvaneInfo##' and p.Object_ID = (select Object_ID from "
                "s.t_object where Name = '##DorvaneInfo##') and p.Property in ('ApproveStatus', 'FinishStatus', "
                "'InitialStatus', 'InitialType'); detach s;");
  return path;
}

// Runs the work; the first modal dialog that is not a progress window gets the steps.
double Timed(const std::function<void()>& work, const std::function<void(QDialog&)>& steps = {}) {
  QTimer answer;
  bool answered = false;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (answered || !steps || !d || d->objectName() == QStringLiteral("progress")) return;
    answered = true;
    steps(*d);
  });
  answer.start(0);
  const auto start = Clock::now();
  work();
  QApplication::processEvents();
  return SecondsSince(start);
}

void Click(QDialog& d, const char* button) {
  if (auto* b = d.findChild<QPushButton*>(QString::fromUtf8(button))) b->click();
}

// One size, as the program runs it: the three figures in seconds, a line of three numbers.
std::string RunSize(int argc, char** argv, int requirements) {
  dorvane::testing::BenchApplication application(argc, argv);
  // The delete asks Yes or No.
  valdo::win::SetMessageBoxHandler([](const valdo::win::MessageBoxRequest& r) {
    return (r.type & 0xF) == valdo::win::MB_YESNO ? valdo::win::IDYES : valdo::win::IDOK;
  });
  const std::string path = Build(requirements);
  dorvane::CDorvaneApp app;
  if (!app.InitInstance({path}) || !app.MainFrame()) return "failed: the program did not start";
  dorvane::CMainFrame& frame = *app.MainFrame();
  auto* tree = dynamic_cast<dorvane::CProjectView*>(frame.GetLeftView()->CurrentTree());
  if (!tree) return "failed: no project tree";
  dorvane::ProjectTreeModel& model = tree->Model();
  const QModelIndex root = model.index(0, 0);
  tree->Tree()->setCurrentIndex(root);
  frame.RunCommand(kRequirementList);
  QApplication::processEvents();

  const double replace = Timed([&] { frame.RunCommand(kReplace); }, [](QDialog& d) {
    if (auto* find = d.findChild<QLineEdit*>(QStringLiteral("1003"))) find->setText(QStringLiteral("Requirement 1"));
    if (auto* with = d.findChild<QLineEdit*>(QStringLiteral("1007"))) with->setText(QStringLiteral("Need 1"));
    Click(d, "1");
  });

  dorvane::DorvaneSession& session = frame.Session();
  session.OptionMap["CanDelete"] = "true";
  session.OptionMap["UseTrash"] = "true";
  session.OptionMap["NotDeleteRequirement"] = "false";
  if (model.canFetchMore(root)) model.fetchMore(root);
  QModelIndex first;
  for (int r = 0; r < model.rowCount(root) && !first.isValid(); ++r)
    if (model.data(model.index(r, 0, root)).toString() == QStringLiteral("Package 1")) first = model.index(r, 0, root);
  if (!first.isValid()) return "failed: no Package 1";
  tree->Tree()->setCurrentIndex(first);
  tree->Tree()->setFocus();
  QApplication::processEvents();
  // The package popup's Delete, on the package selected in the tree.
  const double trash = Timed([&] { dorvane::DeleteItems(frame, model.HandleOf(first), dorvane::kDeleteSingle); });
  if (model.IndexOf(model.HandleOf(first)).parent() == root) return "failed: Package 1 is not in the trash";

  // The export is short beside the others: the best of three.
  double exported = 1e9;
  for (int round = 0; round < 3; ++round) {
    const std::string csv = (valdo::testsupport::NewFolder("export") / "list.csv").string();
    exported = std::min(exported, Timed([&] { frame.RunCommand(kExportCsv); }, [&](QDialog& d) {
      if (auto* name = d.findChild<QLineEdit*>(QStringLiteral("1278"))) name->setText(QString::fromStdString(csv));
      Click(d, "1");
      d.reject();
    }));
    if (!std::filesystem::exists(csv)) return "failed: no export";
  }
  frame.close();
  QApplication::processEvents();
  app.ExitInstance();
  return std::to_string(replace) + " " + std::to_string(trash) + " " + std::to_string(exported);
}

}  // namespace

int main(int argc, char** argv) {
  double figures[2][3] = {};
  const int sizes[2] = {3000, 30000};
  for (int i = 0; i < 2; ++i) {
    const std::string line = valdo::testsupport::InChild([&] { return RunSize(argc, argv, sizes[i]) + "\n"; });
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &figures[i][0], &figures[i][1], &figures[i][2]) != 3) {
      std::fprintf(stderr, "%d requirements: %s\n", sizes[i], line.c_str());
      return 1;
    }
  }
  const char* names[3] = {"Replace All over a third of the summaries", "A tenth of the requirements into the trash",
                          "CSV export of the requirement list"};
  for (int f = 0; f < 3; ++f) {
    Figure growth{std::string(names[f]) + ", list open: growth 30,000 / 3,000", "s", "13"};
    growth.ours = figures[1][f];
    growth.reference = figures[0][f];
    valdo::testsupport::PrintFigure(growth);
  }
  return 0;
}
