// Figure of Replace All over 10,000 requirements beside the library's walk of the tree reading
// the same fields (name, detail, linked-document flag, approved, finished and locked); then a
// run that changes a few requirements, with the count of view refreshes beside the saves.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "controls/dialoghost.h"
#include "controls/replacewalker.h"
#include "data/dorvanedata.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/message_box.h"
#include "tessaly/elementlist.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

using namespace dorvane;
using Clock = std::chrono::steady_clock;

// Uses a steady clock, so a change of the system time during a run cannot distort the figure.
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Stands in for the windows around the walker: it counts refresh requests instead of drawing, and
// answers 0, no adjacent row, to the list query.
class CountingHost : public DialogHost {
 public:
  void UpdateAllViews(int, int32_t) override { ++updates; }
  int32_t GetAdjacentListItem(int32_t, bool) override { return 0; }
  int updates = 0;
};

// Walks packages and requirements depth first and returns the summed text sizes. A null list
// counts as 0 and ends that branch.
size_t ReadTree(const valdo::com::ComPtr<tessaly::_ElementList>& list) {
  size_t bytes = 0;
  if (!list) return 0;
  for (int32_t i = 0; i < list->Count(); ++i) {
    auto node = list->GetAt(i);
    if (auto r = node.As<tessaly::_Requirement>()) {
      // Only requirements that are neither approved, finished nor locked have their text read.
      // With a linked document, the name alone counts.
      if (!r->get_IsApproved() && !r->get_IsFinished() && !r->get_IsLocked())
        bytes += r->get_Name().size() + (r->IsUseLinkedDocument() ? 0 : r->get_DetailText().size());
      // Outside the test above, so the children of a locked or approved requirement are still
      // visited.
      bytes += ReadTree(r->GetChildList());
    } else if (auto p = node.As<tessaly::_Package>()) {
      bytes += p->get_Name().size() + ReadTree(p->GetChildList());
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment. It has to come before the
  // application object, which reads the variable when built.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  // Answers each message box with IDOK, so that no run stops to wait for a user.
  valdo::win::SetMessageBoxHandler([](const valdo::win::MessageBoxRequest&) { return valdo::win::IDOK; });
  std::string project = (valdo::testsupport::NewFolder("bench-replace") / "project.qtlx").string();
  valdo::modeltool::storage::BuildFixture(project, {.packages = 20, .requirements = 10000, .tagsPerRequirement = 6,
                                                    .relations = 0, .historyPerRequirement = 0});
  // Declared before data, which is built from it, so that it is destroyed after it.
  DorvaneSession session;
  CDorvaneData data(session);
  if (!data.m_pManager->OpenProjectWithDialog(project)) {
    std::fprintf(stderr, "open failed: %s\n", data.GetLastError().c_str());
    return 1;
  }
  data.m_pRootPackage = data.m_pManager->GetRootPackage();
  CountingHost host;
  // Makes a fresh walker for each run over the same data and host, so refreshes from all runs add
  // up in host.updates.
  auto walker = [&](std::string find, std::string with) {
    return ReplaceWalker(data, host, {.find = std::move(find), .replacement = std::move(with), .summaries = true,
                                      .details = true, .packageNames = true},
                         [] { return std::string(); });
  };
  // The first walk of each kind reads every requirement in; both figures are of warm walks.
  ReadTree(data.m_pRootPackage->GetChildList());

  valdo::testsupport::Figure figure{"Replace All, 10,000 requirements, nothing matches (vs library walk)", "s", "2"};
  valdo::testsupport::MeasureAlternating(
      figure, 3,
      [&] {
        auto start = Clock::now();
        // The volatile result keeps the compiler from dropping a walk whose value is otherwise
        // unused.
        volatile size_t n = ReadTree(data.m_pRootPackage->GetChildList());
        (void)n;
        return Seconds(start);
      },
      [&] {
        auto start = Clock::now();
        // The walker is built inside the timed part, so its construction counts towards the
        // figure.
        walker("no such text", "x").Run();
        return Seconds(start);
      });
  valdo::testsupport::PrintFigure(figure);

  auto start = Clock::now();
  // Unlike the measured runs, this one is meant to find matches; the outcome separates the
  // requirements saved from those that were not.
  ReplaceOutcome outcome = walker("Requirement 77", "Need 77").Run();
  std::fprintf(stderr, "changing run: %zu saved, %zu not saved, %d view refreshes, %.3f s\n", outcome.saved.size(),
               outcome.notSaved.size(), host.updates, Seconds(start));
  data.m_pManager->CloseProject(false);
  return 0;
}
