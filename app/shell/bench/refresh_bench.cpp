// RefreshElementsRecursive over a 10,000-requirement project with five open pages, beside the
// bare walk of the same child lists; the aim is at most 3 times the walk. Then the menu refresh
// with an unchanged selection: the project is asked nothing. Offscreen, on the real main window.
#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/message_box.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/pages/sheetpage.h"
#include "shell/pages/sheetproperty.h"
#include "shell/qtapartment.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace com = valdo::com;

// Elapsed time as fractional seconds, read from a steady clock so that a change of the system time
// cannot distort a run. The measured lambdas multiply it by 1000 because their figure is in ms.
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A page that does what a list or tree page does with a refresh: looks the element up among
// the rows it shows.
class RowsPage : public QWidget, public dorvane::TreePage {
 public:
  // Strong focus lets the setFocus() in main take hold. The selected element is fixed here, which
  // keeps the selection the same through the repeated menu refreshes.
  explicit RowsPage(int32_t selected) : selected_(selected) { setFocusPolicy(Qt::StrongFocus); }
  QWidget* Window() override { return this; }
  // The tests run left to right, so a null hint is never dereferenced and other kinds of update
  // cost no lookup. The counter is not reset between runs; main divides the sum by the number of
  // runs.
  void OnUpdateSheet(int kind, dorvane::CDorvaneHint* hint) override {
    if (kind == dorvane::hint::kRefreshElement && hint && rows_.count(hint->GetValue())) ++refreshed;
  }
  int32_t GetSelectedElementID() override { return selected_; }
  std::unordered_set<int32_t> rows_;
  int refreshed = 0;

 private:
  int32_t selected_;
};

// Counts the requirements at all depths, by recursion; packages are descended into but not
// counted. A package with two requirements, one of which has a child, gives 3. The handles of one
// list are stored before those of the lists below it. A null list counts 0, and null handles leave
// the counting alone, as in the timed runs.
size_t Walk(com::ComPtr<tessaly::_ElementList> list, std::vector<int32_t>* handles) {
  if (!list) return 0;
  size_t n = 0;
  std::vector<com::ComPtr<tessaly::_ElementList>> below;
  for (int32_t i = 0, count = list->Count(); i < count; ++i) {
    com::ComPtr<com::IDispatch> element = list->GetAt(i);
    if (auto requirement = element.As<tessaly::_Requirement>()) {
      ++n;
      if (handles) handles->push_back(requirement->get_TLAID());
      below.push_back(requirement->GetChildList());
    } else if (auto package = element.As<tessaly::_Package>()) {
      below.push_back(package->GetChildList());
    }
  }
  for (auto& children : below) n += Walk(children, handles);
  return n;
}

}  // namespace


int main(int argc, char** argv) {
  valdo::testsupport::InitSandbox();
  // Has to be set before the QApplication is constructed, which picks its platform then. A
  // platform already chosen in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  dorvane::QtApartment apartment;
  // Messages of the open are printed and answered with OK.
  valdo::win::SetMessageBoxHandler([](const valdo::win::MessageBoxRequest& r) {
    std::fprintf(stderr, "message: %s\n", r.text.c_str());
    return valdo::win::IDOK;
  });
  const std::string path = (valdo::testsupport::NewFolder("bench") / "refresh.qtlx").string();
  valdo::modeltool::storage::BuildFixture(
      path, {.packages = 20, .requirements = 10000, .tagsPerRequirement = 6, .relations = 0, .historyPerRequirement = 0});

  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  data.LoadAppSettings();
  dorvane::ProgramRegistry registry;
  dorvane::AddShellCommandRows(registry.commands);
  dorvane::RegisterMainCommands(registry);
  dorvane::CMainFrame::Services services;
  services.session = &session;
  services.data = &data;
  services.registry = &registry;
  services.publishWindow = false;
  // The services hold plain pointers to session, data and registry. These are declared before the
  // frame and so are destroyed after it; keep that order.
  dorvane::CMainFrame frame(std::move(services));
  if (!frame.OpenProject(path, false)) {
    std::fprintf(stderr, "the project did not open\n");
    return 1;
  }
  com::ComPtr<tessaly::_ElementList> root = data.m_pRootPackage->GetChildList();
  std::vector<int32_t> handles;
  const size_t requirements = Walk(root, &handles);  // also loads every list once

  std::vector<RowsPage*> pages;
  for (int i = 0; i < 5; ++i) {
    // front() needs at least one handle, so the walk above must have found a requirement.
    auto page = std::make_unique<RowsPage>(handles.front());
    // Each page shows a fifth of the requirements.
    for (size_t h = static_cast<size_t>(i); h < handles.size(); h += 5) page->rows_.insert(handles[h]);
    // The raw pointer has to be taken before the page is moved into its sheet; the counters are
    // read through it later.
    pages.push_back(page.get());
    frame.GetLeftView()->AddSheet(
        std::make_unique<dorvane::SheetProperty>("Page " + std::to_string(i), "", std::move(page), dorvane::kTreePage));
  }

  constexpr int kRuns = 5;
  valdo::testsupport::Figure walk{"RefreshElementsRecursive, 10,000 requirements, 5 pages / the bare child-list walk",
                                  "ms", "3"};
  valdo::testsupport::MeasureAlternating(
      walk, kRuns,
      [&] {
        auto start = Clock::now();
        Walk(root, nullptr);
        return Seconds(start) * 1000;
      },
      [&] {
        auto start = Clock::now();
        dorvane::RefreshElementsRecursive(frame, root);
        return Seconds(start) * 1000;
      });
  int refreshed = 0;
  for (RowsPage* p : pages) refreshed += p->refreshed;

  // The menu refresh: the selection stays, the project is not asked again.
  frame.show();
  pages.back()->setFocus();
  QApplication::processEvents();
  // This first update may read the project for the new selection, so it comes before the baseline
  // count is taken. Only the reads of the 200 repeats after it are counted.
  frame.UpdateCommandStates();
  const int readsBefore = frame.RequirementFactReads();
  constexpr int kRefreshes = 200;
  auto start = Clock::now();
  for (int i = 0; i < kRefreshes; ++i) frame.UpdateCommandStates();
  const double menus = Seconds(start);
  const int reads = frame.RequirementFactReads() - readsBefore;

  valdo::testsupport::PrintFigure(walk);
  std::printf("requirements %zu in 20 packages, %d page refreshes per run\n", requirements, refreshed / kRuns);
  std::printf("menu refresh with the same selection: %.3f ms each, %d reads of the project in %d refreshes (aim 0)\n",
              menus * 1000 / kRefreshes, reads, kRefreshes);
  frame.CloseProject(true);
  // The exit status depends on the reads alone; the ratio to the walk is printed but does not fail
  // the run.
  return reads == 0 ? 0 : 1;
}
