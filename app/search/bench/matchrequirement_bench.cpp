// MatchRequirement with five conditions that all hold (so every one is read) over 100,000
// requirements pre-read by the real module, beside a plain loop that reads the same five
// properties from the same objects: the matching's own cost is the difference.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/message_box.h"
#include "search/reqconditionmatcher.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;
// Uses the steady clock, so a change of the system time during a run cannot distort a result.
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  valdo::testsupport::InitSandbox();
  // Must come before the QGuiApplication is made, since Qt picks its platform plugin there. A
  // platform already set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Answers each message box with OK and prints its text, so that the run does not wait for a
  // user.
  valdo::win::SetMessageBoxHandler([](const valdo::win::MessageBoxRequest& r) {
    std::fprintf(stderr, "message: %s\n", r.text.c_str());
    return valdo::win::IDOK;
  });
  // The first argument replaces the number of requirements; std::stoi throws when it is not a
  // number.
  const int count = argc > 1 ? std::stoi(argv[1]) : 100000;
  std::string path = (valdo::testsupport::NewFolder("bench") / "large.qtl").string();
  auto fixture = valdo::modeltool::storage::BuildFixture(
      path, {.packages = 50, .requirements = count, .tagsPerRequirement = 6, .relations = 0, .historyPerRequirement = 0});

  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  if (!data.m_pManager->OpenProjectWithDialog(path)) {
    std::fprintf(stderr, "open failed: %s\n", data.GetLastError().c_str());
    return 1;
  }
  // All objects are fetched before the timing starts, so neither measured loop pays for finding
  // them.
  std::vector<valdo::com::ComPtr<tessaly::_Requirement>> requirements;
  requirements.reserve(fixture.requirementIds.size());
  for (int64_t id : fixture.requirementIds) {
    // The fixture knows its requirements by stored id, while GetElementByTLAID wants a handle;
    // hence the two steps.
    int32_t handle = data.m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement, static_cast<int32_t>(id));
    requirements.push_back(data.GetElementByTLAID(handle).As<tessaly::_Requirement>());
  }

  // Summary, Status, Type, Version and Effort, as a user would set them.
  dorvane::ReqConditionSet set;
  // Each text is chosen to hold for every fixture requirement; the check at the end of main
  // confirms it.
  set.SetCondition(178, "Requirement");
  set.SetCondition(180, "Propos");
  set.SetCondition(218, "");
  set.SetCondition(217, "1.");
  set.SetCondition(181, "0");
  size_t matched = 0, readBytes = 0;
  valdo::testsupport::Figure figure{"MatchRequirement, 5 conditions, 100,000 requirements / reading the 5 properties",
                                    "s", "2"};
  // Both loops return their own elapsed time and leave their result in an outer variable.
  valdo::testsupport::MeasureAlternating(
      figure, 25,
      [&] {
        auto start = Clock::now();
        size_t bytes = 0;
        for (auto& r : requirements) {
          // The sizes are summed and later printed, which keeps the reads from being optimised
          // away. The effort is a number, so it is turned into text to give a size like the
          // others.
          bytes += r->get_Name().size() + r->get_Status().size() + r->get_RequirementType().size() +
                   r->get_Version().size() + std::to_string(r->get_WorkAmount()).size();
        }
        readBytes = bytes;
        return Seconds(start);
      },
      [&] {
        auto start = Clock::now();
        // Made once per search, as the find dialog does.
        dorvane::ReqConditionMatcher matcher(set);
        // Counting the matches gives the loop a visible result and supplies the number checked at
        // the end.
        size_t n = 0;
        for (auto& r : requirements) n += dorvane::MatchRequirement(matcher, r) ? 1 : 0;
        matched = n;
        return Seconds(start);
      });
  valdo::testsupport::PrintFigure(figure);
  std::printf("requirements %zu, matched %zu, bytes read by the plain loop %zu\n", requirements.size(), matched,
              readBytes);
  data.m_pManager->CloseProject(false);
  // The figure stands for five conditions read per requirement only if all of them matched;
  // otherwise the run counts as failed.
  if (matched != requirements.size()) {
    // The counts can differ only when there is at least one requirement, so front() exists here.
    // It is a sample of the data, not necessarily the one that failed.
    auto& r = requirements.front();
    std::fprintf(stderr, "not every requirement matched: name [%s] status [%s] type [%s] version [%s] effort %d\n",
                 r->get_Name().c_str(), r->get_Status().c_str(), r->get_RequirementType().c_str(),
                 r->get_Version().c_str(), r->get_WorkAmount());
    return 1;
  }
  return 0;
}
