// The Manage Baselines dialog's long commands as a user runs them, through the dialog itself on
// projects of 3,000 and of 30,000 requirements (a package per 100, tags, relations and history):
// New Baseline, Show Differences (the comparison and its load into the window), Restore to
// Baseline (the turnout information saved, the restore and the reload of the project) and
// Restore to Turnout info. Seconds at 3,000 and the growth to 30,000 of each, in CPU time (the
// commands are single-threaded and their commits wait for no disk; the clock's for
// information), best of three rounds, the sizes alternating. An argument "small" runs the 3,000
// alone.
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "baselines/baselinedialog.h"
#include "baselines/baselineresult.h"
#include "benchapplication.h"
#include "controls/xedit.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/message_box.h"
#include "shell/frame/mainframe.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

namespace storage = valdo::modeltool::storage;
using dorvane::CBaseline;
using valdo::testsupport::Took;

// The command names of the figures, in the order they run.
constexpr const char* kNew = "New Baseline";
constexpr const char* kDiff = "Show Differences";
constexpr const char* kRestore = "Restore to Baseline";
constexpr const char* kTurnout = "Restore to Turnout info";

std::string Build(int requirements) {
  const std::string path =
      (valdo::testsupport::NewFolder("baselines") / ("b" + std::to_string(requirements) + ".qtl")).string();
  storage::BuildFixture(path, {.packages = requirements / 100, .requirements = requirements, .tagsPerRequirement = 6,
                               .relations = requirements / 10, .historyPerRequirement = 1});
  return path;
}

// The command's seconds on the clock and in CPU time; the longest stretch in which the program
// ran no timer (it did not repaint either) goes to stderr.
Took Timed(const char* command, const std::function<void()>& work) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  double longest = 0;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    last = now;
  });
  watch.start();
  const Took took = valdo::testsupport::Measured(work);
  watch.stop();
  const auto end = Clock::now();
  longest = std::max(longest, std::chrono::duration<double>(end - last).count());
  std::fprintf(stderr, "%s: longest stretch without a repaint %.3f s\n", command, longest);
  return took;
}

// One round of the four commands on the project; the best seconds of each are kept.
void Round(const std::string& path, std::map<std::string, Took>& best) {
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  // As the program runs: the library's services count on the commands' progress windows.
  dorvane::HandLibraryProgressView(data, true);
  if (!dorvane::testing::OpenBenchProject(data, path)) return;
  std::unique_ptr<CBaseline> dialog;
  dorvane::BaselineDialogContext context;
  context.data = &data;
  context.session = &session;
  context.projectString = path;
  context.reloadProject = [&] {
    data.CloseProject();
    if (!data.Open(path, false)) std::fprintf(stderr, "the reload failed: %s\n", data.GetLastError().c_str());
    dialog->RefreshList();
  };
  dialog = std::make_unique<CBaseline>(std::move(context), nullptr);
  dialog->show();
  dialog->m_onNameDialog = [](dorvane::CBaseLineNew& named) {
    named.NameEdit()->setText(QStringLiteral("Measured"));
    named.VersionEdit()->setText(QStringLiteral("1"));
    named.accept();
  };
  auto selectFirst = [&] {
    dialog->List()->setCurrentItem(dialog->List()->topLevelItem(0));
    dialog->List()->topLevelItem(0)->setSelected(true);
  };
  auto keep = [&](const char* command, const Took& took) { best[command].Keep(took); };

  const int rows = dialog->List()->topLevelItemCount();
  keep(kNew, Timed(kNew, [&] { dialog->OnNew(); }));
  if (dialog->List()->topLevelItemCount() != rows + 1) std::fprintf(stderr, "New Baseline made no row\n");
  // The model moves away from the baseline: a tenth of the requirements changed.
  {
    storage::Database db(path, storage::Database::OpenMode::Existing);
    db.execScript("update t_object set Note = Note || ' changed' where Object_Type = 'Requirement' and "
                  "Object_ID % 10 = 0");
  }
  selectFirst();
  keep(kDiff, Timed(kDiff, [&] { dialog->OnDiff(); }));
  auto windows = dialog->findChildren<dorvane::CBaselineResult*>();
  if (windows.isEmpty()) std::fprintf(stderr, "Show Differences showed no window\n");
  qDeleteAll(windows);
  selectFirst();
  keep(kRestore, Timed(kRestore, [&] { dialog->OnRestore(); }));
  keep(kTurnout, Timed(kTurnout, [&] { dialog->OnRestoreNew(); }));
  dialog.reset();
  data.CloseProject();
  dorvane::HandLibraryProgressView(data, false);
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  // Every question of the commands answered Yes, as a user going on does.
  valdo::win::SetMessageBoxHandler([](const valdo::win::MessageBoxRequest& r) {
    std::fprintf(stderr, "message: %s\n", r.text.c_str());
    return (r.type & 0xF) == valdo::win::MB_YESNO ? valdo::win::IDYES : valdo::win::IDOK;
  });
  const bool small = argc > 1 && std::string(argv[1]) == "small";
  const std::string fewPath = Build(3000);
  const std::string manyPath = small ? std::string() : Build(30000);
  // Best of three rounds, the two sizes alternating, so that both meet the same load.
  std::map<std::string, Took> few, many;
  for (int round = 0; round < 3; ++round) {
    Round(fewPath, few);
    if (!small) Round(manyPath, many);
  }
  for (const char* command : {kNew, kDiff, kRestore, kTurnout}) {
    valdo::testsupport::Figure figure{std::string(command) + " of 3,000 requirements (seconds; no reference)", "s"};
    figure.ours = few.count(command) ? few.at(command).wall : 0;
    figure.reference = 1;
    valdo::testsupport::PrintFigure(figure);
  }
  if (small) return 0;
  for (const char* command : {kNew, kDiff, kRestore, kTurnout})
    valdo::testsupport::PrintGrowth(command, "30,000 / 3,000 requirements", many[command], few[command], "13");
  return 0;
}
