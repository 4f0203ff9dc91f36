// The program started on a 100,000-requirement project until its project tree and its
// requirement list are shown, beside the library's open of the same file alone. Each run is a
// process of its own, started afresh: the program's run goes as main() does (the application
// object's InitInstance with the project on its command line) and counts from the start of the
// process until both pages show their rows; the reference's process times OpenProjectWithDialog
// alone. The two alternate, best of three.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/dorvanedata.h"
#include "data/processheap.h"
#include "data/session.h"
#include "lists/listrequirementdialog.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/message_box.h"
#include "shell/app/dorvaneapp.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "tessaly/manager.h"
#include "tessaly/refinfo.h"
#include "tessaly/types.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "trees/treedialog.h"
#include "ui/report/reportcontrol.h"

namespace {

using valdo::testsupport::Clock;
using valdo::testsupport::SecondsSince;

constexpr int kRequirements = 100000;

// Messages would wait for a user: the runs answer OK and count them.
int g_messages = 0;
void AnswerMessages() {
  valdo::win::SetMessageBoxHandler([](const valdo::win::MessageBoxRequest& r) {
    std::fprintf(stderr, "message: %s\n", r.text.c_str());
    ++g_messages;
    return valdo::win::IDOK;
  });
}

void Report(int fd, const std::string& text) {
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(3);
  close(fd);
}

// The rows the current requirement list shows; -1 without one.
int ListRows(dorvane::CMainFrame& frame) {
  auto* list = dynamic_cast<dorvane::CListRequirementDialog*>(frame.GetMainView()->CurrentList());
  if (!list || !list->isVisible()) return -1;
  return list->GetReportControl()->rowCount();
}

int TreeRows(dorvane::CMainFrame& frame) {
  auto* tree = dynamic_cast<dorvane::CTreeDialog*>(frame.GetLeftView()->CurrentTree());
  if (!tree || !tree->isVisible() || !tree->Tree()->model()) return -1;
  return tree->Tree()->model()->rowCount();
}

// As main() runs the program; tells the parent "shown" once the tree and the list show rows
// and the events they caused are done, then ends the program as its window's close would.
int RunProgram(int argc, char** argv, const std::string& project, int fd) {
  dorvane::KeepLargeBlocksInTheHeap();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dorvane"));
  QApplication::setOrganizationName(QStringLiteral("Valdo Systems"));
  AnswerMessages();
  int code = 0;
  {
    dorvane::CDorvaneApp app;
    if (!app.InitInstance({project}) || !app.MainFrame()) {
      Report(fd, "failed: the program did not start\n");
      return 1;
    }
    dorvane::CMainFrame& frame = *app.MainFrame();
    const auto limit = Clock::now() + std::chrono::minutes(5);
    while ((TreeRows(frame) <= 0 || ListRows(frame) <= 0) && Clock::now() < limit)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    const int rows = ListRows(frame);
    if (TreeRows(frame) <= 0 || rows <= 0 || g_messages > 0)
      Report(fd, "failed: tree " + std::to_string(TreeRows(frame)) + " rows, list " + std::to_string(rows) +
                     " rows, " + std::to_string(g_messages) + " messages\n");
    else
      Report(fd, "shown " + std::to_string(rows) + "\n");
    frame.close();
    QApplication::processEvents();
    code = app.ExitInstance();
  }
  return code;
}

// The library's open alone, in the data object's manager as the program makes it.
int RunLibraryOpen(int argc, char** argv, const std::string& project, int fd) {
  QGuiApplication application(argc, argv);
  AnswerMessages();
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  const auto start = Clock::now();
  const bool opened = data.m_pManager->OpenProjectWithDialog(project);
  const double seconds = SecondsSince(start);
  Report(fd, opened ? std::to_string(seconds) + "\n" : "failed: " + data.m_pManager->GetLastError() + "\n");
  data.m_pManager->CloseProject(false);
  return opened ? 0 : 1;
}

// Starts this program again in the given role; what it reported, and the seconds from the start
// of the process until the report came.
std::pair<std::string, double> Child(const char* role, const std::string& project) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(2);
  const std::string fd = std::to_string(fds[1]);
  const auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    execl("/proc/self/exe", "dorvane_startup_bench", role, project.c_str(), fd.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  close(fds[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(n));
    if (text.find('\n') != std::string::npos) break;
  }
  const double seconds = SecondsSince(start);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (text.empty()) text = "failed: ended with status " + std::to_string(status) + "\n";
  return {text, seconds};
}

// A project whose status options are incomplete opens the options sheet and waits for the
// user: the fixture gets them once, as a user would set them, from its own names.
bool ConfigureStatuses(int argc, char** argv, const std::string& project) {
  QGuiApplication application(argc, argv);
  AnswerMessages();
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  data.LoadAppSettings();
  // The fixture has no statuses and types of its own: three statuses and a type. Not the default
  // type, whose presence would give every requirement without a type that type at the open.
  if (!data.m_pManager->OpenProjectWithDialog(project)) {
    std::fprintf(stderr, "the fixture did not open: %s\n", data.m_pManager->GetLastError().c_str());
    return false;
  }
  {
    auto info = data.m_pManager->GetReferenceInfo();
    int position = 0;
    for (const char* name : {"Proposed", "Approved", "Validated"}) {
      auto status = info->AddNewObject(tessaly::RefTypeRequirementStatus, name).As<tessaly::_RequirementStatus>();
      if (!status) return false;
      status->put_Name(name);
      status->put_Tpos(++position);
    }
    auto type = info->AddNewObject(tessaly::RefTypeRequirementType, "Business").As<tessaly::_RequirementType>();
    if (!type) return false;
    type->put_Name("Business");
    type->put_Tpos(1);
    if (!info->Update(tessaly::RefTypeRequirementStatus) || !info->Update(tessaly::RefTypeRequirementType)) {
      std::fprintf(stderr, "the statuses were not stored: %s\n", info->GetLastError().c_str());
      return false;
    }
  }
  data.m_pManager->CloseProject(false);
  if (!data.Open(project, false)) {
    std::fprintf(stderr, "the fixture did not open: %s\n", data.GetLastError().c_str());
    return false;
  }
  const std::vector<std::string>& statuses = data.m_aStatusNames;
  if (statuses.size() < 3 || data.m_aTypeNames.empty()) {
    std::fprintf(stderr, "the fixture has %zu statuses and %zu types\n", statuses.size(), data.m_aTypeNames.size());
    return false;
  }
  session.OptionMap["InitialStatus"] = statuses[0];
  session.OptionMap["ApproveStatus"] = statuses[1];
  session.OptionMap["FinishStatus"] = statuses[2];
  session.OptionMap["InitialType"] = data.m_aTypeNames[0];
  data.CloseProject();
  g_messages = 0;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4) {
    const std::string role = argv[1];
    const int fd = std::atoi(argv[3]);
    if (role == "--program") return RunProgram(1, argv, argv[2], fd);
    if (role == "--library") return RunLibraryOpen(1, argv, argv[2], fd);
  }
  valdo::testsupport::InitSandbox();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string project = (valdo::testsupport::NewFolder("bench") / "startup.qtlx").string();
  valdo::modeltool::storage::BuildFixture(project, {.packages = 100, .requirements = kRequirements,
                                                    .tagsPerRequirement = 6, .relations = 0,
                                                    .historyPerRequirement = 0});
  if (!ConfigureStatuses(argc, argv, project)) return 1;
  bool failed = false;
  std::string shown;
  valdo::testsupport::Figure figure{
      "the program started on a 100,000-requirement project until its tree and list are shown / the library's "
      "open alone",
      "s", "1.3"};
  valdo::testsupport::MeasureAlternating(
      figure, 3,
      [&] {
        auto [text, seconds] = Child("--library", project);
        if (text.rfind("failed", 0) == 0) {
          std::fprintf(stderr, "library open %s", text.c_str());
          failed = true;
          return seconds;
        }
        return std::atof(text.c_str());
      },
      [&] {
        auto [text, seconds] = Child("--program", project);
        if (text.rfind("shown", 0) != 0) {
          std::fprintf(stderr, "program %s", text.c_str());
          failed = true;
        }
        shown = text;
        return seconds;
      });
  valdo::testsupport::PrintFigure(figure);
  std::printf("the list showed %s", shown.c_str());
  return failed ? 1 : 0;
}
