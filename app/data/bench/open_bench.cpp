// The central data object's open of a 10,000-requirement fixture beside the library's
// OpenProjectWithDialog of the same file alone (each timed without the close that follows,
// best of three, alternating): the data object's own share of the open is the difference. Also the number
// of options a close writes after one option was changed in a project opened before.
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <string>

#include "../tests/interceptingmanager.h"
#include "data/dorvanedata.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "platform/win/message_box.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  valdo::testsupport::InitSandbox();
  // The data object's category icons need a GUI application; no screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  valdo::win::SetMessageBoxHandler([](const valdo::win::MessageBoxRequest& r) {
    std::fprintf(stderr, "message: %s\n", r.text.c_str());
    return valdo::win::IDOK;
  });
  std::string path = (valdo::testsupport::NewFolder("bench") / "large.qtl").string();
  valdo::modeltool::storage::BuildFixture(path, {.packages = 20, .requirements = 10000, .tagsPerRequirement = 6,
                                                 .relations = 2000, .historyPerRequirement = 1});

  dorvane::DorvaneSession session;
  valdo::com::ComPtr<dorvane::testing::InterceptingManager> counting;
  dorvane::CDorvaneData::Startup startup;
  startup.createManager = [&] {
    auto real = valdo::com::CreateInstance<tessaly::_TLManager>(tessaly::kProgIdTLManager);
    counting = valdo::com::MakeCom<dorvane::testing::InterceptingManager>(real);
    return valdo::com::ComPtr<tessaly::_TLManager>(counting.Get());
  };
  startup.is64BitTool = [] { return false; };
  dorvane::CDorvaneData data(session, startup);
  data.LoadAppSettings();

  valdo::testsupport::Figure open{"CDorvaneData::Open of 10,000 requirements / the library's open alone", "s", "1.33"};
  valdo::testsupport::MeasureAlternating(
      open, 5,
      [&] {
        auto start = Clock::now();
        if (!data.m_pManager->OpenProjectWithDialog(path)) std::fprintf(stderr, "library open failed\n");
        double seconds = Seconds(start);
        data.m_pManager->CloseProject(false);
        return seconds;
      },
      [&] {
        auto start = Clock::now();
        if (!data.Open(path, false)) std::fprintf(stderr, "open failed\n");
        double seconds = Seconds(start);
        data.CloseProject();
        return seconds;
      });
  valdo::testsupport::PrintFigure(open);
  std::printf("the data object's own share of the open: %.1f%%\n", 100.0 * (open.ours - open.reference) / open.ours);

  // The open before wrote the defaults: now one change and the login time are all that differ.
  data.Open(path, false);
  session.OptionMap["ConfirmDelete"] = session.Option("ConfirmDelete") == "true" ? "false" : "true";
  int before = counting->Count("SetOption");
  data.CloseProject();
  std::printf("SetOption calls of a close after one change: %d (the change, and the login time when its second "
              "differs from the stored one)\n",
              counting->Count("SetOption") - before);
  return 0;
}
