// The central data object over the real data-access module, registered by the build: a start
// watched from outside, calls from another thread through the marshalled stream, the
// spreadsheet writer opened by LibreOffice, permissions of a secured project.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <future>

#include "apptesting.h"
#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "modeltool/security.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "shell/qtapartment.h"
#include "testsupport/sandbox.h"

using namespace dorvane;
namespace com = valdo::com;
namespace fs = std::filesystem;
namespace registry = valdo::win::registry;
using valdo::win::Hive;

namespace {

// The exit code stays at -1 until the probe's own is stored; the lines are kept without their
// newlines.
struct ChildRun {
  int exitCode = -1;
  std::vector<std::string> lines;
};

// Runs the probe with the debugger output on its standard error.
ChildRun RunProbe() {
  fs::path out = valdo::testsupport::NewFolder("probe") / "output.txt";
  // Set in the test's own environment for the child to inherit, and removed right after the run so
  // that later children start without it.
  setenv("VALDO_DEBUG_OUTPUT", "1", 1);
  valdo::win::ProcessOptions options;
  options.outputFile = out.string();
  valdo::win::RunResult r = valdo::win::RunProcess({DATA_PROBE_PATH}, std::chrono::seconds(60), options);
  unsetenv("VALDO_DEBUG_OUTPUT");
  ChildRun run;
  // A failure here does not stop the function, which returns a value; the caller still gets the
  // output that was written.
  EXPECT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  run.exitCode = r.exitCode;
  std::string text = valdo::testsupport::ReadFile(out);
  size_t start = 0;
  // Only text closed by a newline counts as a line: "a\nb\nc" gives "a" and "b", and the
  // unfinished "c" is dropped.
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    run.lines.push_back(text.substr(start, nl - start));
  return run;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::string NewProject() {
  std::string path = (valdo::testsupport::NewFolder("project") / "project.qtl").string();
  valdo::modeltool::storage::BuildFixture(path, {.packages = 2, .requirements = 4, .tagsPerRequirement = 2,
                                                 .relations = 0, .historyPerRequirement = 0});
  return path;
}

// Holds only the session and the box recorder. Each test creates its data object itself, because
// some have to prepare an apartment or a secured project first.
class RealModule : public ::testing::Test {
 protected:
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
};

}  // namespace

// With the manager's registration removed, the probe, a process of its own, cannot create it. The
// failure must show in three ways: exit code, debug line and message box.
TEST(StartFromOutside, WithTheModuleUnregisteredTheProgramSaysWhyAndFails) {
  ASSERT_TRUE(registry::DeleteTree(Hive::ClassesRoot, tessaly::kProgIdTLManager));
  ChildRun run = RunProbe();
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(AnyContains(run.lines, "CDorvaneData::CDorvaneData IDispatchPtr is NULL"));
  EXPECT_TRUE(AnyContains(run.lines, "MessageBox [Dorvane][DLL Initialization failed.]"));
  EXPECT_FALSE(AnyContains(run.lines, "TLManager::")) << "no manager, so nothing of it ran, no Quit either";
}

TEST(StartFromOutside, OverTheRegisteredModuleItStartsAndQuitsWithoutAnErrorLine) {
  ChildRun run = RunProbe();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(AnyContains(run.lines, "TLManager::Init finish []"));
  // Scans the whole output for signs of trouble. The space in " NG" keeps a word such as "PNG"
  // from matching, and "MessageBox [" is how the test above sees a box in the output.
  for (const std::string& line : run.lines) {
    EXPECT_EQ(line.find("ErrHandler"), std::string::npos) << line;
    EXPECT_EQ(line.find(" NG"), std::string::npos) << line;
    EXPECT_EQ(line.find("MessageBox ["), std::string::npos) << line;
  }
}

TEST_F(RealModule, AWorkerThreadReachesTheManagerThroughTheStreamOnTheUserInterfaceThread) {
  QCoreApplication& app = *QCoreApplication::instance();
  // Created before the data object and so destroyed after it; calls from the worker are served
  // through it on this thread.
  QtApartment apartment;
  CDorvaneData data(session_);
  ASSERT_TRUE(data.m_pManager->OpenProjectWithDialog(NewProject())) << data.GetLastError();
  EXPECT_EQ(data.CreatePackage(-12345, "nowhere"), 0);  // leaves a reason to read
  // The answers fetched directly on this thread are the reference for the worker's. They must not
  // be empty, because the worker's answers stay empty if unmarshalling fails, and two empty
  // strings would compare equal.
  std::string directError = data.GetLastError();
  std::string directOption = data.m_pManager->GetOptionByName("RootPackageID");
  ASSERT_FALSE(directError.empty());
  ASSERT_FALSE(directOption.empty());

  // Every call served for another thread arrives as a queued call of the loop.
  struct Counter : QObject {
    std::atomic<int> served{0};
    // Counts and returns false, so the event still reaches its receiver. Swallowing it would leave
    // the worker waiting for its answer.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MetaCall && QThread::currentThread() == qApp->thread()) ++served;
      return false;
    }
  } counter;
  app.installEventFilter(&counter);

  com::ComPtr<com::IStream> stream = data.GetNewStream();
  ASSERT_NE(stream.Get(), nullptr);
  QEventLoop loop;
  struct Answers {
    std::string error, option;
    bool onWorker;
  };
  auto worker = std::async(std::launch::async, [&] {
    Answers a{};
    com::ComPtr<com::IDispatch> proxy;
    // The call releases the stream itself, so Detach gives up the pointer's ownership; otherwise
    // it would be released twice.
    if (com::SUCCEEDED(com::CoGetInterfaceAndReleaseStream(stream.Detach(), com::IDispatch::kIID, proxy.PutVoid()))) {
      a.error = com::CallMethod(proxy.Get(), "GetLastError").ToString();
      a.option = com::CallMethod(proxy.Get(), "GetOptionByName", {"RootPackageID"}).ToString();
    }
    a.onWorker = QThread::currentThread() != qApp->thread();
    // Released before the quit is posted, while the loop on the other thread still runs and can
    // serve whatever the release needs.
    proxy.Reset();
    // Queued because the loop belongs to the other thread. If the worker is done before exec
    // starts, the event waits in the queue and ends the loop then.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    return a;
  });
  // Ends the loop after 20 seconds if the worker's quit does not arrive.
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  // This thread has to process events here: the worker's calls are answered on it, and waiting on
  // the future straight away would block both.
  loop.exec();
  Answers a = worker.get();
  app.removeEventFilter(&counter);
  EXPECT_TRUE(a.onWorker);
  EXPECT_EQ(a.error, directError);
  EXPECT_EQ(a.option, directOption);
  // Unmarshalling, then a name lookup and a call for each of the two members.
  EXPECT_GE(counter.served.load(), 5);
  data.m_pManager->CloseProject(false);
}

TEST_F(RealModule, AnEmptyExportIsASheetThatLibreOfficeOpens) {
  CDorvaneData data(session_);
  // The rows to write and the exact CSV expected after conversion. No rows still give a valid
  // sheet, exported as one bare newline; the comma in "Start, quickly" makes the converter quote
  // that cell.
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    std::string csv;
  } cases[] = {
      {"empty", {}, "\n"},
      {"two_rows", {{"ID", "Summary"}, {"REQ-1", "Start, quickly"}}, "ID,Summary\nREQ-1,\"Start, quickly\"\n"},
  };
  // One LibreOffice start converts every sheet: its first start with a fresh profile is slow.
  fs::path folder = valdo::testsupport::NewFolder("sheets");
  // The profile lies in the test's folder, apart from any the user has, and --outdir puts each CSV
  // beside its sheet.
  std::vector<std::string> command{"soffice", "-env:UserInstallation=file://" + (folder / "lo-profile").string(),
                                   "--headless", "--convert-to", "csv", "--outdir", folder.string()};
  // All sheets are written first and their paths added to the one command line, so the conversion
  // can only start after this loop.
  for (const Case& c : cases) {
    fs::path sheet = folder / (std::string(c.name) + ".xlsx");
    ASSERT_TRUE(data.WriteExcel(sheet.string(), c.rows)) << c.name << ": " << data.GetLastError();
    ASSERT_TRUE(fs::exists(sheet)) << c.name;
    command.push_back(sheet.string());
  }
  valdo::win::ProcessOptions options;
  options.workingDirectory = folder.string();
  // The converter's output is kept in a file so that it can be printed when an expected CSV is
  // absent.
  options.outputFile = (folder / "soffice.txt").string();
  valdo::win::RunResult r = valdo::win::RunProcess(command, std::chrono::seconds(100), options);
  ASSERT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  ASSERT_EQ(r.exitCode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path csv = folder / (std::string(c.name) + ".csv");
    ASSERT_TRUE(fs::exists(csv)) << valdo::testsupport::ReadFile(folder / "soffice.txt");
    EXPECT_EQ(valdo::testsupport::ReadFile(csv), c.csv);
  }
}

TEST_F(RealModule, OptionPermissionNeedsBothPermissionsOfTheLoginUser) {
  std::string path = NewProject();
  {
    auto admin = com::CreateInstance<valdo::modeltool::IRepository>(valdo::modeltool::kProgIdRepository);
    ASSERT_TRUE(admin->OpenFile(path));
    auto security = admin->get_Security();
    security->AddUser("both", "Both", "User", "pw");
    security->AddUser("three", "Three", "Only", "pw");
    security->AddUser("seven", "Seven", "Only", "pw");
    // Granting is cumulative: the second call for "both" must add 7 and leave 3 in place. The
    // other two users hold one of the permissions each, so either one alone is shown to be too
    // little.
    security->GrantUserPermission("both", 3);
    security->GrantUserPermission("both", 7);
    security->GrantUserPermission("three", 3);
    security->GrantUserPermission("seven", 7);
    security->put_Enabled(true);
    admin->Exit();
  }
  // One data object serves all three logins, and the permitted user comes first. An answer carried
  // over from that login would make the next two cases fail.
  CDorvaneData data(session_);
  struct Case {
    const char* user;
    bool permitted;
  } cases[] = {{"both", true}, {"three", false}, {"seven", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    ASSERT_TRUE(data.m_pManager->OpenProjectWithDialog(path + ";User=" + c.user + ";Password=pw"))
        << data.GetLastError();
    EXPECT_TRUE(data.GetEnableUserSecurity());
    EXPECT_EQ(data.HasOptionPermission(), c.permitted);
    data.m_pManager->CloseProject(false);
  }
}

// Exactly one box appears, and the reason can still be read from the manager afterwards:
// GetLastError gives the same text that was shown.
TEST_F(RealModule, APackageUnderAnUnknownParentShowsTheLibrarysReasonAndAnswersZero) {
  CDorvaneData data(session_);
  ASSERT_TRUE(data.m_pManager->OpenProjectWithDialog(NewProject()));
  EXPECT_EQ(data.CreatePackage(-12345, "nowhere"), 0);
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_FALSE(boxes_.Texts()[0].empty());
  EXPECT_EQ(boxes_.Texts()[0], data.GetLastError());
  data.m_pManager->CloseProject(false);
}
