// The program as its own process, offscreen, over the registered data-access module: one
// instance, the start without a window for the registration only, the window other programs
// find by its class and title, and WM_CLOSE with what it leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "apptesting.h"
#include "damaged_files.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "modeltool/security.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/temp_files.h"
#include "platform/win/named_pipe.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_state.h"
#include "shell/pipe/pipeclient.h"
#include "shell/profile.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace win = valdo::win;
using namespace std::chrono_literals;

// A running program and the file its output goes to; each run has its own file.
struct Started {
  std::unique_ptr<win::Process> process;
  fs::path log;
};

// Does not wait for the program to be ready. Callers wait for its window, its pipe or a line of
// its log.
Started Start(const std::vector<std::string>& arguments) {
  Started s;
  s.log = valdo::testsupport::NewFolder("run") / "log.txt";
  std::vector<std::string> argv = {DORVANE_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  win::ProcessOptions options;
  options.outputFile = s.log.string();
  s.process = win::Process::Start(argv, options);
  return s;
}

// Reads the file anew at each call, so it can be asked repeatedly while the program still writes.
std::string Log(const Started& s) { return valdo::testsupport::ReadFile(s.log); }

// The program's window of that process once it shows the title.
win::HWND WaitForWindow(int pid, const std::string& titlePart, std::chrono::seconds limit = 60s) {
  // A steady clock, so a change of the system time neither cuts the wait short nor draws it out.
  // On a time-out the answer is 0, which the callers check for. An empty titlePart is found in
  // every title and so accepts any window of the class.
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    for (const win::WindowInfo& w : win::ProcessWindows(pid))
      if (w.className == "DorvaneWindow" && w.title.find(titlePart) != std::string::npos) return w.window;
    std::this_thread::sleep_for(50ms);
  }
  return 0;
}

// A copy of the sample project: its status options are complete, so the open asks nothing and
// opens no options sheet that would hold the window's close.
std::string Fixture() {
  fs::path path = valdo::testsupport::NewFolder("project") / "Shop.qtlx";
  fs::copy_file(fs::path(DORVANE_PATH).parent_path() / "DorvaneSample.qtlx", path);
  // copy_file takes the permissions along, so a sample installed read-only would give a copy the
  // program could not write to.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  return path.string();
}

class ProgramProcess : public ::testing::Test {
 protected:
  // Set before any start, because the child processes inherit this environment. The data folder
  // lies in the sandbox, where the tests later look for the desktop entry and the recent
  // documents.
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VALDO_DEBUG_OUTPUT", "1", 1);
    setenv("XDG_DATA_HOME", (valdo::testsupport::SandboxDir() / "data").c_str(), 1);
  }
  // Ends what a failed ASSERT left running. The process is empty if the test did not start it, and
  // Wait(0ms) without a value means that it still runs. Only these two are covered: a test that
  // starts a third program ends it itself.
  void TearDown() override {
    for (Started* s : {&first_, &second_})
      if (s->process && !s->process->Wait(0ms)) s->process->Terminate();
  }
  Started first_, second_;
};

TEST_F(ProgramProcess, TheWindowShowsTheProjectAndASecondStartRaisesItAndEnds) {
  std::string project = Fixture();
  first_ = Start({project});
  win::HWND window = WaitForWindow(first_.process->Id(), "Shop.qtlx");
  ASSERT_NE(window, 0) << Log(first_);
  // Found by the class alone here, and by class and title together further down.
  EXPECT_EQ(win::FindWindow("DorvaneWindow"), window);
  // The exact title is needed for the search by title, as WaitForWindow compares only a part of
  // it.
  std::string title;
  for (const win::WindowInfo& w : win::EnumWindows())
    if (w.window == window) title = w.title;
  EXPECT_NE(win::FindWindow("DorvaneWindow", title), 0);

  // Another window comes to the front; the second start brings the first back.
  win::SetForegroundWindow(0);
  second_ = Start({});
  // The second program ends with 0, so a caller sees no error; that it gave way to the first shows
  // in its log.
  ASSERT_EQ(second_.process->Wait(60s), std::optional<int>(0)) << Log(second_);
  EXPECT_NE(Log(second_).find("Dorvane Duplicate Check NG"), std::string::npos) << Log(second_);
  EXPECT_EQ(win::GetForegroundWindow(), window);
  EXPECT_TRUE(win::ProcessWindows(second_.process->Id()).empty());

  // WM_CLOSE: placement written, only its own temporary folder removed.
  std::string foreign = win::GetTempFileName("", "dv");
  ASSERT_TRUE(win::PostMessage(window, win::WM_CLOSE, 0, 0));
  ASSERT_EQ(first_.process->Wait(60s), std::optional<int>(0)) << Log(first_);
  // -1 is the value given back for a missing entry, so any other shows that the placement was
  // written.
  EXPECT_NE(GetProfileInt(kSettingsSection, "Right", -1), -1);
  EXPECT_NE(GetProfileInt(kSettingsSection, "Bottom", -1), -1);
  EXPECT_TRUE(fs::exists(foreign));
  // Searches the temporary folder for names that begin with "dorvane-", the process ID and "-".
  // rfind with position 0 finds a match at the start of the name alone.
  for (const auto& entry : fs::directory_iterator(win::GetTempPath()))
    EXPECT_EQ(entry.path().filename().string().rfind("dorvane-" + std::to_string(first_.process->Id()) + "-", 0),
              std::string::npos)
        << entry.path();
  EXPECT_NE(Log(first_).find("CDorvaneApp::ExitInstance end"), std::string::npos);
}

// Ended by SIGTERM (a session's end, a user's kill) the program ends as after its window's
// close: its pipe is gone with it and its project closed.
TEST_F(ProgramProcess, SigtermEndsTheProgramAsItsCloseDoesAndLeavesNoPipe) {
  std::string project = Fixture();
  first_ = Start({project});
  ASSERT_NE(WaitForWindow(first_.process->Id(), "Shop.qtlx"), 0) << Log(first_);
  // The file behind the pipe's name, which is made from the process ID.
  const std::string pipe = win::PipePath("\\\\.\\pipe\\NamedPipe\\dv" + std::to_string(first_.process->Id()));
  // Shows that the pipe is at this path while the program runs; without this, its absence at the
  // end would prove nothing.
  ASSERT_TRUE(fs::exists(pipe)) << pipe;
  ASSERT_EQ(::kill(first_.process->Id(), SIGTERM), 0);
  // An exit code of 0 means that the program ended by itself: the signal's default action would
  // have killed it without one.
  ASSERT_EQ(first_.process->Wait(60s), std::optional<int>(0)) << Log(first_);
  EXPECT_FALSE(fs::exists(pipe)) << pipe << " left behind";
  EXPECT_NE(Log(first_).find("CDorvaneApp::ExitInstance end"), std::string::npos) << Log(first_);
}

TEST_F(ProgramProcess, ALoginOnTheCommandLineReachesNeitherTheCaptionNorTheWindowRecordNorTheRecentDocuments) {
  std::string project = Fixture();
  {
    namespace tool = valdo::modeltool;
    // The user is entered through the repository before the program starts, so the login on the
    // command line is really needed. The block ends with the repository closed and its objects
    // released, ahead of the program opening the same file.
    auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(admin->OpenFile(project)) << admin->GetLastError();
    auto security = admin->get_Security();
    security->AddUser("dave", "Dave", "Dunn", "s3cret");
    security->put_Enabled(true);
    admin->Exit();
  }
  // The login follows the path after a semicolon, in the same argument.
  first_ = Start({project + ";User=dave;Password=s3cret"});
  win::HWND window = WaitForWindow(first_.process->Id(), "Shop.qtlx");
  ASSERT_NE(window, 0) << Log(first_);
  // The title has to begin with the bare file name; rfind gives 0 just in that case.
  EXPECT_EQ(win::GetWindowText(window).rfind("Shop.qtlx", 0), 0u) << win::GetWindowText(window);
  for (const win::WindowInfo& w : win::ProcessWindows(first_.process->Id())) {
    EXPECT_EQ(w.title.find("s3cret"), std::string::npos) << w.title;
    EXPECT_EQ(w.title.find("User="), std::string::npos) << w.title;
  }
  // What other programs read of the window: the records in the runtime folder.
  for (const auto& entry : fs::recursive_directory_iterator(std::getenv("XDG_RUNTIME_DIR")))
    if (entry.is_regular_file())
      EXPECT_EQ(valdo::testsupport::ReadFile(entry.path()).find("s3cret"), std::string::npos) << entry.path();
  // The desktop's recent documents name the file alone; the open adds it after the caption.
  const fs::path store = valdo::testsupport::SandboxDir() / "data" / "recently-used.xbel";
  // At most 600 rounds of 100 ms, so 60 seconds. The window can show its title before the entry is
  // written.
  for (int wait = 0; wait < 600 && !fs::exists(store); ++wait) std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(fs::exists(store)) << Log(first_);
  const std::string xbel = valdo::testsupport::ReadFile(store);
  // The closing quote belongs to the comparison: it shows that nothing follows the path in the
  // entry.
  EXPECT_NE(xbel.find("href=\"file://" + project + "\""), std::string::npos) << xbel;
  EXPECT_EQ(xbel.find("s3cret"), std::string::npos) << xbel;
  EXPECT_EQ(xbel.find("User="), std::string::npos) << xbel;
  ASSERT_TRUE(win::PostMessage(window, win::WM_CLOSE, 0, 0));
  ASSERT_EQ(first_.process->Wait(60s), std::optional<int>(0)) << Log(first_);
  // Read after the program has ended, so the lines of its shutdown are covered too.
  EXPECT_EQ(Log(first_).find("s3cret"), std::string::npos) << "nor the log";
}

TEST_F(ProgramProcess, AllowMultiInAnyCaseLetsASecondInstanceRun) {
  // Written before the first start, so both programs find it. This test uses "TRUE" and the one
  // with the selection tool "true".
  WriteProfileString(kSettingsSection, "AllowMulti", "TRUE");
  first_ = Start({});
  ASSERT_NE(WaitForWindow(first_.process->Id(), "Dorvane"), 0) << Log(first_);
  second_ = Start({});
  ASSERT_NE(WaitForWindow(second_.process->Id(), "Dorvane"), 0) << Log(second_);
  // No exit code means that the second program still runs beside the first. TearDown ends both.
  EXPECT_FALSE(second_.process->Wait(0ms).has_value());
}

TEST_F(ProgramProcess, ADisabledFirstWindowDoesNotStopASecondInstanceButAMinimizedOneDoes) {
  first_ = Start({});
  win::HWND window = WaitForWindow(first_.process->Id(), "Dorvane");
  ASSERT_NE(window, 0) << Log(first_);
  // A minimized window still counts as a running program: the second start gives way to it and
  // restores it.
  win::ShowWindow(window, win::SW_MINIMIZE);
  second_ = Start({});
  ASSERT_EQ(second_.process->Wait(60s), std::optional<int>(0)) << Log(second_);
  EXPECT_NE(Log(second_).find("Dorvane Duplicate Check NG"), std::string::npos);
  EXPECT_FALSE(win::IsIconic(window)) << "restored";

  // A disabled window does not count, so the third program opens its own window and logs no
  // duplicate.
  win::EnableWindow(window, false);
  Started third = Start({});
  EXPECT_NE(WaitForWindow(third.process->Id(), "Dorvane"), 0) << Log(third);
  EXPECT_EQ(Log(third).find("Dorvane Duplicate Check NG"), std::string::npos);
  // Ended here because TearDown knows only first_ and second_.
  third.process->Terminate();
}

using testing::RunSqlite;

// The pipe of the process once it serves it.
// A selection tool beside its copy of the library; what it printed.
std::string RunRelayProbe(const std::vector<std::string>& arguments) {
  // The tool and the library go into a new folder side by side, the library under the name
  // Relaybox.so.
  fs::path tool = valdo::testsupport::NewFolder("tool");
  fs::copy_file(RELAY_PROBE, tool / "relay_probe");
  fs::copy_file(RELAYBOX_LIBRARY, tool / "Relaybox.so");
  fs::path out = valdo::testsupport::NewFolder("probe") / "out.txt";
  win::ProcessOptions options;
  options.outputFile = out.string();
  std::vector<std::string> argv = {(tool / "relay_probe").string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  win::RunResult r = win::RunProcess(argv, 60s, options);
  // The tool has 60 seconds. Any other status fails the test, while the exit code is not looked
  // at; what the tool found is read from its output.
  EXPECT_EQ(r.status, win::RunResult::Status::Exited);
  return valdo::testsupport::ReadFile(out);
}

// Connecting is the check itself. The client is local, so the connection is not kept for the
// caller.
bool WaitForPipe(int pid, std::chrono::seconds limit = 60s) {
  CPipeClient client;
  return client.Connect("dv" + std::to_string(pid), limit);
}

TEST_F(ProgramProcess, ASelectionToolFindsTheProgramServingItsProjectAmongTwo) {
  WriteProfileString(kSettingsSection, "AllowMulti", "true");
  std::string mine = Fixture();
  fs::path otherFolder = valdo::testsupport::NewFolder("other");
  std::string other = (otherFolder / "Other.qtlx").string();
  fs::copy_file(mine, other);
  // The copied file has the same project GUID as its source. It gets another one here, or the tool
  // could not tell the two programs apart.
  RunSqlite(other, "update usys_system set \"Value\" = '{0A1B2C3D-1111-2222-3333-444455556666}' where Property = 'ProjectGUID'");
  std::string guid = RunSqlite(mine, "select \"Value\" from usys_system where Property = 'ProjectGUID'");
  ASSERT_FALSE(guid.empty());
  ASSERT_NE(guid, "{0A1B2C3D-1111-2222-3333-444455556666}");
  // The lowest ID of a requirement, so the choice is the same at each run.
  std::string id = RunSqlite(mine, "select min(Object_ID) from t_object where Object_Type = 'Requirement'");

  first_ = Start({other});
  second_ = Start({mine});
  win::HWND otherWindow = WaitForWindow(first_.process->Id(), "Other.qtlx");
  win::HWND myWindow = WaitForWindow(second_.process->Id(), "Shop.qtlx");
  ASSERT_NE(otherWindow, 0) << Log(first_);
  ASSERT_NE(myWindow, 0) << Log(second_);
  // The window's title does not tell that the pipe is served yet, so this is waited for separately
  // before the tool looks for it.
  ASSERT_TRUE(WaitForPipe(first_.process->Id()));
  ASSERT_TRUE(WaitForPipe(second_.process->Id()));
  // The other program is in front when the tool starts, so finding this project's window there
  // afterwards is the tool's doing.
  win::SetForegroundWindow(otherWindow);

  // The tool asks in other letters than the project has.
  std::string lower = guid;
  // tolower is defined for the values of an unsigned char, hence the cast before the call.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string said = RunRelayProbe({"select", lower, id});
  EXPECT_TRUE(said.ends_with("find 1\nselect 1\nforeground 1\n")) << said;  // after its debugger lines
  EXPECT_EQ(win::GetForegroundWindow(), myWindow);
  EXPECT_NE(Log(second_).find("CPipeReceiver::SelectRequirement RESULT [OK]"), std::string::npos) << Log(second_);
  // The other program was asked for its GUID, as the next check shows, but did not get the
  // selection.
  EXPECT_EQ(Log(first_).find("CPipeReceiver::SelectRequirement"), std::string::npos);
  EXPECT_NE(Log(first_).find("CPipeReceiver::GetOpendProjectGUID RESULT [OK,{0A1B2C3D-1111-2222-3333-444455556666}]"),
            std::string::npos)
      << "asked, and passed over";

  // The program ends cleanly while a client holds its pipe open.
  CPipeClient holder;
  // Stays connected and silent while the window is closed; the program has to end all the same.
  ASSERT_TRUE(holder.Connect("dv" + std::to_string(second_.process->Id()), 5s));
  ASSERT_TRUE(win::PostMessage(myWindow, win::WM_CLOSE, 0, 0));
  ASSERT_EQ(second_.process->Wait(60s), std::optional<int>(0)) << Log(second_);
  std::string reply;
  EXPECT_FALSE(holder.ReadLine(reply, 5s));
}

// Asks the program that serves the project to open the requirement in its Requirement window,
// as a selection tool does.
void OpenThroughATool(const std::string& projectGuid, const std::string& id) {
  // The last argument is the page. With it the requirement opens in its window; the call without
  // one in the test above only selects.
  EXPECT_NE(RunRelayProbe({"select", projectGuid, id, "1"}).find("select 1"), std::string::npos);
}

// Waits, bounded, until the answer of ask holds the text.
bool Eventually(const std::function<std::string()>& ask, const std::string& text, std::chrono::seconds limit = 120s) {
  // Asks at once and then every 100 ms. The answer may be a growing log or a value in the project
  // file, so ask has to fetch it anew at each call.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ask().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// Adds nothing to the fixture; it gives the test below a suite name of its own.
class CrashEditor : public ProgramProcess {};

// The real program killed while its Requirement window holds a requirement: the mark stayed for
// every user for ever. The next program's editor takes it over; a mark without a holder (a
// lasting lock) stays.
TEST_F(CrashEditor, TheNextProgramsEditorEditsARequirementAKilledProgramHeld) {
  const std::string project = Fixture();
  const std::string guid = RunSqlite(project, "select \"Value\" from usys_system where Property = 'ProjectGUID'");
  const std::string id = RunSqlite(project, "select min(Object_ID) from t_object where Object_Type = 'Requirement'");
  // Both read the project file anew at each call: style gives the requirement's mark, holder the
  // process entered as holding it.
  auto style = [&] { return RunSqlite(project, "select Style from t_object where Object_ID = " + id); };
  auto holder = [&] { return RunSqlite(project, "select ProcessID from tl_lockholders"); };

  first_ = Start({project});
  ASSERT_NE(WaitForWindow(first_.process->Id(), "Shop.qtlx"), 0) << Log(first_);
  ASSERT_TRUE(WaitForPipe(first_.process->Id()));
  OpenThroughATool(guid, id);
  // The tool's answer does not wait for the editor to have marked the requirement, so the holder's
  // entry is what the test waits for before the kill.
  ASSERT_TRUE(Eventually(holder, std::to_string(first_.process->Id()))) << Log(first_);
  EXPECT_EQ(style().rfind("Locked=true;", 0), 0u) << style();
  ::kill(first_.process->Id(), SIGKILL);
  // Any end will do: a killed program has no exit code of its own choosing. The wait makes sure
  // that the process is gone before the next one looks for it.
  ASSERT_TRUE(first_.process->Wait(60s).has_value());
  EXPECT_EQ(style().rfind("Locked=true;", 0), 0u) << "the killed program gave nothing back";

  second_ = Start({project});
  ASSERT_NE(WaitForWindow(second_.process->Id(), "Shop.qtlx"), 0) << Log(second_);
  ASSERT_TRUE(WaitForPipe(second_.process->Id()));
  OpenThroughATool(guid, id);
  // The log line ends in 6 when the editor has taken the requirement over and in 7 when, as in the
  // last part of this test, the lock stays.
  ASSERT_TRUE(Eventually([&] { return Log(second_); }, "CRequest::InitData END 6")) << Log(second_);
  EXPECT_NE(Log(second_).find("taken over from a holder that is gone"), std::string::npos);
  // The entry now names the second program, so the mark was taken over and not just ignored.
  EXPECT_EQ(holder(), std::to_string(second_.process->Id()));
  second_.process->Terminate();
  // Waited for before the holders are deleted, so that this program can no longer change the
  // entry.
  ASSERT_TRUE(second_.process->Wait(60s).has_value());

  // A mark that names no holder is a lasting lock: the next editor shows it read-only.
  RunSqlite(project, "delete from tl_lockholders");
  Started third = Start({project});
  ASSERT_NE(WaitForWindow(third.process->Id(), "Shop.qtlx"), 0) << Log(third);
  ASSERT_TRUE(WaitForPipe(third.process->Id()));
  OpenThroughATool(guid, id);
  EXPECT_TRUE(Eventually([&] { return Log(third); }, "CRequest::InitData END 7")) << Log(third);
  EXPECT_EQ(style().rfind("Locked=true;", 0), 0u) << style();
  // The third program did not enter itself: showing a requirement read-only takes no lock.
  EXPECT_EQ(holder(), "");
  third.process->Terminate();
  third.process->Wait(60s);
}

// Joins the program's fixture, with its environment and its clean-up, to one damage case for each
// test.
class CorruptProjectInTheProgram : public ProgramProcess,
                                   public ::testing::WithParamInterface<valdo::modeltool::testing::DamageCase> {};

// The real program started on each damaged file: it says why, never hangs, and leaves the
// file and its journal as they were.
TEST_P(CorruptProjectInTheProgram, SaysWhyAndLeavesTheFileAsItWas) {
  using valdo::modeltool::testing::FileAndJournal;
  const auto& c = GetParam();
  // The path that Damage gives back is the one used from here on, not that of the fixture.
  const std::string path = valdo::modeltool::testing::Damage(c.name, Fixture());
  // Taken before the start, so that whatever the program does to the file or its journal shows in
  // the comparison at the end.
  const auto before = FileAndJournal(path);
  first_ = Start({path});
  // The shortcut check refuses a pipe before anything opens it, as it refuses a missing file.
  const std::string reason = std::string(c.name) == "pipe" ? "File Not Found. (" + path + ")" : c.reason;
  EXPECT_TRUE(Eventually([&] { return Log(first_); }, reason)) << Log(first_);
  // With an empty title part any window of the program will do, as a file that cannot be opened
  // gives no title to wait for.
  const win::HWND window = WaitForWindow(first_.process->Id(), "");
  ASSERT_NE(window, 0) << Log(first_);
  const std::string log = Log(first_);
  // Cuts the first message box out of the log, from its beginning up to "] answered". The reason
  // might be in the log without the user seeing it, so it has to be inside this piece. Without a
  // box the piece is empty and the check fails with the whole log.
  const size_t box = log.find("MessageBox [Dorvane][");
  const std::string shown = box == std::string::npos ? "" : log.substr(box, log.find("] answered", box) - box);
  EXPECT_NE(shown.find(reason), std::string::npos) << "the user is told why\n" << log;
  ASSERT_TRUE(win::PostMessage(window, win::WM_CLOSE, 0, 0));
  EXPECT_TRUE(first_.process->Wait(120s).has_value()) << "the program hangs";
  // Compared inside EXPECT_TRUE, so a failure prints the sentence and not the contents of the
  // files.
  EXPECT_TRUE(FileAndJournal(path) == before) << "the file or its journal changed";
}

// Each case carries its own name in the test's name, so a single one can be run by itself.
INSTANTIATE_TEST_SUITE_P(Files, CorruptProjectInTheProgram,
                         ::testing::ValuesIn(valdo::modeltool::testing::kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });


// The pipe's element commands take requirements only, by GUID and by the tool's element ID
// alike: a package's own element is none, also once its GUID was asked.
TEST_F(ProgramProcess, ThePipeSelectsARequirementAndNoPackageByGuidOrById) {
  const std::string project = Fixture();
  // One text of ID, comma and GUID from a single row, so both surely belong to the same element.
  // Packages whose name begins with ## are left out.
  const std::string package = RunSqlite(project, "select Object_ID || ',' || tl_guid from t_object where Object_Type "
                                                 "= 'Package' and Name not like '##%' order by Object_ID limit 1");
  const std::string requirement = RunSqlite(project, "select Object_ID || ',' || tl_guid from t_object where "
                                                     "Object_Type = 'Requirement' order by Object_ID limit 1");
  // A query that finds no row gives a text without a comma; the test then stops here instead of
  // asking for nothing.
  ASSERT_NE(package.find(','), std::string::npos);
  ASSERT_NE(requirement.find(','), std::string::npos);
  // Split at the first comma: "12,{A}" gives "12" and "{A}".
  auto id = [](const std::string& row) { return row.substr(0, row.find(',')); };
  auto guid = [](const std::string& row) { return row.substr(row.find(',') + 1); };
  first_ = Start({project});
  ASSERT_NE(WaitForWindow(first_.process->Id(), "Shop.qtlx"), 0) << Log(first_);
  CPipeClient client;
  ASSERT_TRUE(client.Connect("dv" + std::to_string(first_.process->Id()), 60s));
  // May block in this thread, because the program that answers is another process.
  auto ask = [&](const std::string& request) {
    std::string reply;
    EXPECT_TRUE(client.Write(request)) << request;
    EXPECT_TRUE(client.ReadLine(reply, 60s)) << request;
    return reply;
  };
  EXPECT_EQ(ask("SelectRequirement," + id(package)), "NG");
  EXPECT_EQ(ask("SelectRequirement,GUID," + guid(package)), "NG");
  // The same request as the first. The one by GUID in between has made the program look at the
  // package, and that must not make its ID acceptable.
  EXPECT_EQ(ask("SelectRequirement," + id(package)), "NG") << "after its GUID was asked";
  EXPECT_EQ(ask("UpdateRequirement," + id(package)), "NG");
  // Over the same connection a requirement is accepted in both ways, so the refusals above come
  // from the element's kind.
  EXPECT_EQ(ask("SelectRequirement," + id(requirement)), "OK");
  EXPECT_EQ(ask("SelectRequirement,GUID," + guid(requirement)), "OK");
}

TEST_F(ProgramProcess, RegOnlyEndsWithoutAWindow) {
  // The flag is taken with a slash or a dash and in either case.
  for (const char* flag : {"/regonly", "-REGONLY"}) {
    Started run = Start({flag});
    ASSERT_EQ(run.process->Wait(60s), std::optional<int>(0)) << Log(run);
    EXPECT_NE(Log(run).find("have /regonly flag"), std::string::npos) << Log(run);
    // The frame's name is not in the log, so no window was made, not even for a moment; the search
    // after it would see only one that was left.
    EXPECT_EQ(Log(run).find("CMainFrame"), std::string::npos);
    EXPECT_EQ(win::FindWindow("DorvaneWindow"), 0);
  }
  // The desktop learnt the program and its project types.
  fs::path data = valdo::testsupport::SandboxDir() / "data";
  const std::string entry = valdo::testsupport::ReadFile(data / "applications" / "dorvane.desktop");
  // The path stands in quotes so that blanks in it do not split it; %f is where the desktop puts
  // the file to open.
  EXPECT_NE(entry.find("Exec=\"" DORVANE_PATH "\" %f"), std::string::npos);
  // Its icon is the program's, installed beside it: a PNG of 64 x 64.
  const std::string icon = (fs::path(DORVANE_PATH).parent_path() / "dorvane.png").string();
  EXPECT_NE(entry.find("\nIcon=" + icon + "\n"), std::string::npos) << entry;
  const std::string png = valdo::testsupport::ReadFile(icon);
  // 24 bytes reach to the end of the height: 8 of signature, 4 of length, 4 of chunk type, 4 each
  // of width and height. The reads below need them all.
  ASSERT_GE(png.size(), 24u) << icon;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // PNG stores numbers with the highest byte first, so 00 00 00 40 gives 64. Each byte becomes
  // unsigned before it is shifted, or one from 80 up would fill the upper bits with its sign.
  auto number = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
  };
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(number(16), 64u);
  EXPECT_EQ(number(20), 64u);
  EXPECT_NE(valdo::testsupport::ReadFile(data / "mime" / "packages" / "dorvane.xml").find("*.qtlx"), std::string::npos);
}

}  // namespace
}  // namespace dorvane

namespace dorvane {
namespace {

// The script prints the path of the user's copy. The line breaks at its end are removed so that
// the text can be used as a path.
std::string RunSampleScript(const std::string& folder) {
  fs::path out = valdo::testsupport::NewFolder("script") / "out.txt";
  win::ProcessOptions options;
  options.outputFile = out.string();
  win::RunResult r = win::RunProcess({SAMPLE_SCRIPT, folder}, 30s, options);
  EXPECT_EQ(r.status, win::RunResult::Status::Exited);
  EXPECT_EQ(r.exitCode, 0) << valdo::testsupport::ReadFile(out);
  std::string text = valdo::testsupport::ReadFile(out);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(SampleProjectScript, CopiesTheSampleOnceAndWritable) {
  // A data folder of its own, set before the script runs because the script inherits it.
  fs::path data = valdo::testsupport::NewFolder("xdgdata");
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  fs::path program = valdo::testsupport::NewFolder("program");
  valdo::testsupport::WriteFile(program / "DorvaneSample.qtlx", "sample");
  // Read-only, so the write permission checked on the copy has to come from the script and not
  // from the source.
  fs::permissions(program / "DorvaneSample.qtlx", fs::perms::owner_read, fs::perm_options::replace);

  std::string first = RunSampleScript(program.string());
  EXPECT_EQ(first, (data / "valdo-systems" / "DorvaneSample.qtlx").string());
  EXPECT_EQ(valdo::testsupport::ReadFile(first), "sample");
  EXPECT_NE(fs::status(first).permissions() & fs::perms::owner_write, fs::perms::none);

  // Different contents stand for the user's work. The second run has to print the same path and
  // leave them; a fresh copy would bring back "sample".
  valdo::testsupport::WriteFile(first, "the user's changes");
  EXPECT_EQ(RunSampleScript(program.string()), first);
  EXPECT_EQ(valdo::testsupport::ReadFile(first), "the user's changes");
}

}  // namespace
}  // namespace dorvane
