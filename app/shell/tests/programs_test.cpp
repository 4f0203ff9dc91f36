// The programs the real main window starts, offscreen, against fake programs in a program
// folder of the test's own: the Tools menu and Ctrl+F1, linked files through the bookmark
// viewer and the desktop's opener, the log monitor's state block, and the modelling tool.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <QTimer>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "fakepages.h"
#include "logmonitor.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/programs/customtools.h"
#include "shell/dialogs/changelogin.h"
#include "shell/programs/programcommands.h"
#include "shell/reports/reportcommands.h"
#include "resources/stringtable.h"
#include "shell/qtapartment.h"
#include "shell/tempfiles.h"
#include "trees/projecttreemodel.h"
#include "trees/projectview.h"
#include "shell/versioninfo.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/sandbox.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "platform/com/factory.h"
#include "platform/win/process.h"
#include "modeltool/tool_registry.h"
#include "platform/win/registry.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_state.h"
#include "ui/menu/commandmenu.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using testing::FakeTree;
using Lines = std::vector<std::string>;

// Writing to an existing path replaces the script, which lets a test swap the opener made by
// SetUp. The stream is a temporary and closes at the end of its statement, so the text is on disk
// before anything starts it.
void Script(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  ::chmod(path.c_str(), 0755);
}

// A file that does not exist gives an empty list, so tests can poll for the output of a program
// that has not written yet, or show that it never ran.
Lines ReadLines(const fs::path& path) {
  Lines out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A menu's items as it opens: "<id> <text>", "-" for a separator.
Lines OpenedItems(valdo::ui::CommandMenu& menu) {
  // The signal is sent by hand so that the menu fills its items as it does on opening, without a
  // popup on the screen.
  emit menu.Menu()->aboutToShow();
  Lines items;
  for (int i = 0; i < menu.ItemCount(); ++i)
    items.push_back(menu.IsSeparator(i) ? "-" : std::to_string(menu.ItemId(i)) + " " + menu.ItemText(i).toStdString());
  return items;
}

// The first requirement below a package, depth first, that a user may change: not locked and
// without child requirements.
int32_t FirstRequirement(tessaly::_ElementList& list) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    auto element = list.GetAt(i);
    // A cast to a kind the element does not have gives null, so an element is tried first as a
    // requirement and then as a package. A package without a match yields 0, and the loop goes on
    // with its next sibling.
    if (auto r = element.As<tessaly::_Requirement>(); r && !r->get_IsLocked() && !r->GetChildList()->get_HasElement())
      return r->get_TLAID();
    if (auto p = element.As<tessaly::_Package>())
      if (int32_t found = FirstRequirement(*p->GetChildList())) return found;
  }
  // 0 stands for no match, so callers check the result before they use it as an id.
  return 0;
}

// Whether the process is gone (or only waits to be reaped).
bool Ended(int process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string line;
  // The stat file disappears with the process, so a failed read means it is gone.
  if (!std::getline(stat, line)) return true;
  // The program's name stands in parentheses and may itself contain blanks or a closing
  // parenthesis, so the search is for the last one. In "123 (my tool) Z 1" the text after it
  // begins with " Z ", the state of a process not yet reaped.
  const size_t end = line.rfind(')');
  return end != std::string::npos && line.compare(end + 1, 3, " Z ") == 0;
}

// The tool ended by its process id, as a user's session ends it.
bool EndTool(int process) {
  // A process that is already gone makes kill fail, so a tool that ended too early fails the test
  // and is not taken for one ended here.
  if (::kill(process, SIGTERM) != 0) return false;
  return QTest::qWaitFor([&] { return Ended(process); }, 60000);
}

// The modelling tool behind a launcher that names its process (which the exec keeps) and gives
// it an input at its end, as a desktop launcher gives the program.
std::string ToolLauncher(const fs::path& out, const fs::path& pid) {
  // The shell writes its own process id and then replaces itself with the tool, which keeps that
  // id. The single quotes hold the paths together, since the program folder has a blank in its
  // name. Both output streams go to the out file, where the tests look for the READY line.
  std::string exe = testing::RegisterToolExecutable("#!/bin/sh\necho $$ > '" + pid.string() + "'\nexec '" TLAPP_PATH
                                                    "' \"$@\" > '" + out.string() + "' 2>&1 < /dev/null\n");
  ::chmod(exe.c_str(), 0755);
  return exe;
}

// SetUp prepares the folders and the opener, but no frame. A test first puts its fake programs,
// definitions and options in place, then calls MakeFrame, and only after that uses programs_ or
// opens a project.
class ProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both folders have a blank in their names, so a path passed on without quoting fails. The
    // project is a copy, which a test may change, rename or give users.
    program_ = valdo::testsupport::NewFolder("program folder");
    project_ = (valdo::testsupport::NewFolder("project folder") / "Shop.qtlx").string();
    fs::copy_file(std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx", project_);
    // The desktop's opener: records what it was asked to open.
    Script(program_ / "opener.sh", "printf '%s\\n' \"$1\" >> \"" + Opened().string() + "\"\n");
    ::setenv("VALDO_SHELL_OPEN", (program_ / "opener.sh").c_str(), 1);
  }
  // The frame holds a plain pointer to the data object, so it has to go first.
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }
  // The opener appends one line for each call. Until its first call the file does not exist and
  // reads as no lines.
  fs::path Opened() const { return program_ / "opened.txt"; }

  // A frame whose open either opens the project for real or only pretends (a server
  // project's string, with a data object that stays closed).
  void MakeFrame(bool realOpen) {
    // The registry is filled before the frame is built, because the services pass it on as a
    // pointer. The session, the data and the registry are all lent in that way and have to outlive
    // the frame.
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterMainCommands(registry_);
    RegisterPrograms(registry_);
    RegisterReports(registry_);
    // A project open opens the member tree, whatever its factory.
    registry_.factories.memberTree = [](CMainFrame&) { return std::unique_ptr<TreePage>(); };
    CMainFrame::Services s;
    s.session = &session_;
    s.data = data_.get();
    s.registry = &registry_;
    // The folder is handed over with a final slash. The build's folder macro already ends in one,
    // as the help page's path below shows.
    s.programFolder = programFolder_.empty() ? program_.string() + "/" : programFolder_;
    s.publishWindow = false;
    // With realOpen false the open reports success without touching the data object, so a server
    // project's string is accepted without a server.
    s.openProject = [this, realOpen](const std::string& text, bool) {
      // The options are written after the open, so a test's values replace those just read from
      // the project.
      bool ok = !realOpen || data_->Open(text, false);
      // Options as the project stores them.
      for (const auto& [key, value] : projectOptions_) session_.OptionMap[key] = value;
      return ok;
    };
    s.closeProject = [this, realOpen] {
      if (realOpen) data_->CloseProject();
    };
    frame_ = std::make_unique<CMainFrame>(std::move(s));
    // Borrowed from the frame: the pointer is valid as long as this frame lives, and a new frame
    // needs a new one.
    programs_ = &ProgramCommands::Of(*frame_);
    // Short waits keep the tests quick. The viewer's limit of 1.5 seconds lies well below the four
    // seconds that the slowest fake viewer sleeps.
    programs_->limits.monitorPause = std::chrono::milliseconds(50);
    programs_->limits.viewerLimit = std::chrono::milliseconds(1500);
  }
  void Show() {
    // Needed by tests that use focus, keys or modal dialogs; the others work with a frame that is
    // not shown.
    frame_->show();
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  }
  bool WaitIdle() {
    // Runs the event loop until no started program is being watched any more. It gives up after
    // ten seconds and returns false, so callers assert the result.
    return QTest::qWaitFor([&] { return programs_->PendingWaits() == 0; }, 10000);
  }

  // Declared before the session and the data, so it is made before them and destroyed after them.
  QtApartment apartment_;
  DorvaneSession session_;
  // A question without a prepared answer is answered No. A test that needs a Yes has to queue it
  // before the command runs.
  testing::MessageBoxes boxes_{valdo::win::IDNO};
  testing::DebugLines debug_;
  fs::path program_;
  std::string project_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  ProgramCommands* programs_ = nullptr;
  // Copied over the session's options by each open, so it has to be filled before OpenProject.
  std::map<std::string, std::string> projectOptions_;
  // The build's program folder for the tests of what it ships; empty: the test's own folder.
  std::string programFolder_;
};

// Change Login User of the real frame on a project with the modelling tool's security.
TEST_F(ProgramsTest, ChangeLoginUserWithAWrongThenARightPasswordSwitchesTheUser) {
  namespace tool = valdo::modeltool;
  {
    // The users are entered through a repository of its own, which exits at the end of this block,
    // before the frame opens the same file.
    auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(admin->OpenFile(project_));
    auto security = admin->get_Security();
    security->AddUser("alice", "Alice", "Archer", "a-pass");
    security->AddUser("bob", "Bob", "Baker", "b-pass");
    security->put_Enabled(true);
    admin->Exit();
  }
  MakeFrame(true);
  Show();
  ASSERT_TRUE(frame_->OpenProject(project_ + ";User=alice;Password=a-pass", false)) << ::testing::PrintToString(boxes_.Texts());
  ASSERT_FALSE(frame_->CurrentProject().empty());
  // Taken before the command, to show at the end that the name really changed.
  const std::string before = session_.m_strLoginUserName;
  boxes_.Clear();
  std::vector<std::string> passwords{"wrong", "b-pass"};
  // Counts the dialogs answered and is also the index of the next password.
  int shown = 0;
  // The dialog is modal, so RunCommand does not return while it is open and a timer has to fill it
  // in. The function looks again every 20 milliseconds until the login dialog is the active one.
  std::function<void()> answer = [&] {
    auto* dialog = qobject_cast<CLoginDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      QTimer::singleShot(20, answer);
      return;
    }
    dialog->findChild<QLineEdit*>(QStringLiteral("1003"))->setText(QStringLiteral("bob"));
    // The first dialog gets "wrong", the second "b-pass".
    dialog->findChild<QLineEdit*>(QStringLiteral("1007"))->setText(QString::fromStdString(passwords[shown++]));
    dialog->accept();
    // Only the refused first try is followed by another dialog. After the second there is no
    // password left to give.
    if (shown < 2) QTimer::singleShot(20, answer);
  };
  // Started before the command, since the next line comes back only when the dialogs are closed.
  QTimer::singleShot(20, answer);
  frame_->RunCommand(32788);
  EXPECT_EQ(shown, 2);
  // One box for the first password and none for the second.
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Unknown user or incorrect password."});
  EXPECT_NE(before, "bob");
  EXPECT_EQ(session_.m_strLoginUserName, "bob");
  EXPECT_TRUE(debug_.Containing("b-pass").empty()) << "the password is never logged";
}

// The project's command after a deletion, through the real Delete command of the frame.
TEST_F(ProgramsTest, DeletingARequirementRunsTheProjectsCommandWithTheDataFile) {
  // The script prints its number of arguments and then the data file converted from UTF-16LE, so
  // both appear in the log as lines that can be compared.
  Script(program_ / "hook.sh", "echo \"args=$#\"\niconv -f UTF-16LE -t UTF-8 \"$1\"\n");
  // $datafile$ becomes the path of a file filled from the template. For this deletion the template
  // gives "Requirement delete ID: " and the requirement's id, the line awaited below.
  projectOptions_ = {{"CanDelete", "true"},
                     {"NotDeleteRequirement", "false"},
                     {"UseTrash", "false"},
                     {"ExecuteCommandFlag", "4"},
                     {"ExecuteCommand", (program_ / "hook.sh").string()},
                     {"ExecuteCommandParameter", "$datafile$"},
                     {"DataFileTemplate", "$Change Item$ $Change Type$ ID: $ID$"}};
  MakeFrame(true);
  Show();
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  const int32_t requirement = FirstRequirement(*data_->GetRootPackage()->GetChildList());
  ASSERT_NE(requirement, 0);
  // Read before the deletion, because the requirement cannot be asked for it afterwards.
  const std::string id = data_->GetElementByTLAID(requirement).As<tessaly::_Requirement>()->GetRequirementID();
  auto tree = std::make_unique<FakeTree>(requirement);
  // The sheet takes over the tree, so a plain pointer is kept for setting the focus.
  FakeTree* treeWidget = tree.get();
  frame_->GetLeftView()->AddSheet(std::make_unique<SheetProperty>("Tree", "", std::move(tree), kTreePage));
  treeWidget->setFocus();
  QApplication::processEvents();
  boxes_.Clear();
  boxes_.Answer("", valdo::win::IDYES);  // the delete question
  // The command is confirmed in a box of its own. Without this answer the default No would keep it
  // from running.
  boxes_.Answer("This project runs a command", valdo::win::IDYES);
  frame_->RunCommand(32780);
  // The command's output is logged some time after RunCommand returns, so the test waits for the
  // line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !debug_.Containing("CExecuteCommand::Execute log [Requirement delete").empty(); },
                              10000))
      << ::testing::PrintToString(boxes_.Texts()) << ::testing::PrintToString(debug_.Containing("CExecuteCommand"));
  EXPECT_TRUE(debug_.Has("CExecuteCommand::Execute log [args=1]"));
  EXPECT_TRUE(debug_.Has("CExecuteCommand::Execute log [Requirement delete ID: " + id + "]"));
  // Exactly the delete question and the question about the command, and the second has to name the
  // program that will run.
  ASSERT_EQ(boxes_.Texts().size(), 2u);
  EXPECT_NE(boxes_.Texts()[1].find((program_ / "hook.sh").string()), std::string::npos);
}

TEST_F(ProgramsTest, ToolsMenuListsTheToolsAndTheItemAndCtrlF1RunTheSameTool) {
  fs::create_directories(program_ / "echo tool");
  fs::create_directories(program_ / "second");
  // One run writes its working folder, one line for each argument and a closing "--". With the
  // four arguments of this tool that makes six lines, which the waits below count in steps of six.
  Script(program_ / "echo tool" / "recorder.sh",
         "{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; echo --; } >> \"" + (program_ / "runs.txt").string() + "\"\n");
  // Without a shortcut the tool gets slot 1, so it is command 30010 with Ctrl+F1. The other tool
  // asks for slot 3 and becomes 30012 with Ctrl+F3. The status is used twice, once in quotes, and
  // both places are filled.
  std::ofstream(program_ / "echo tool" / "echo.ini")
      << "MENUNAME=Echo\nEXECFILE=recorder.sh\nARGUMENT=$f \"$%Status%\" $k $%Status%\n";
  std::ofstream(program_ / "second" / "s.ini") << "MENUNAME=Second\nEXECFILE=/bin/true\nARGUMENT=x\nSHORTCUT=3\n";
  MakeFrame(true);
  Show();
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  const int32_t requirement = FirstRequirement(*data_->GetRootPackage()->GetChildList());
  ASSERT_NE(requirement, 0);
  auto tree = std::make_unique<FakeTree>(requirement);
  FakeTree* treeWidget = tree.get();
  frame_->GetLeftView()->AddSheet(std::make_unique<SheetProperty>("Tree", "", std::move(tree), kTreePage));
  treeWidget->setFocus();
  QApplication::processEvents();
  // $k and $%Status% are filled from the active element, so the test stops here if the fake tree's
  // requirement is not the active one.
  ASSERT_EQ(frame_->GetActiveElement(false), requirement);

  valdo::ui::CommandMenu* tools = frame_->MainMenu()->SubMenu(QStringLiteral("T&ools"));
  ASSERT_NE(tools, nullptr);
  const Lines items = OpenedItems(*tools);
  ASSERT_GE(items.size(), 7u);
  // Only the start of the menu is compared here: the fixed items and the two tools between their
  // separators.
  EXPECT_EQ(Lines(items.begin(), items.begin() + 7),
            (Lines{"32826 Run Tarvolin", "0 &Tarvolin features", "32923 Run Execution Log &Viewer", "-",
                   "30010 Echo\tCTRL+F1", "30012 Second\tCTRL+F3", "-"}));
  ASSERT_GE(items.size(), 8u);
  EXPECT_EQ(items[7], "32823 &Project Options...") << "one separator after the tools";

  // The key is a window shortcut: it needs the active window.
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  QTest::keyClick(frame_.get(), Qt::Key_F1, Qt::ControlModifier);
  // The two runs would write their lines into one file at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReadLines(program_ / "runs.txt").size() == 6; }, 30000))
      << ::testing::PrintToString(ReadLines(program_ / "runs.txt"));
  QAction* item = nullptr;
  // The item's text goes on with a tab and the key, so it is found by its beginning.
  for (QAction* a : tools->Menu()->actions())
    if (a->text().startsWith(QStringLiteral("Echo"))) item = a;
  ASSERT_NE(item, nullptr);
  item->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReadLines(program_ / "runs.txt").size() == 12; }, 30000))
      << ::testing::PrintToString(ReadLines(program_ / "runs.txt"));
  auto status = data_->GetElementByTLAID(requirement).As<tessaly::_Requirement>()->get_Status();
  // An empty status would give "[]", which could not show that the value was looked up.
  ASSERT_FALSE(status.empty());
  // The shell may report its folder with links resolved, so the expected path is made canonical.
  const Lines run{fs::canonical(program_ / "echo tool").string(), "[" + project_ + "]", "[" + status + "]",
                  "[requirement]", "[" + status + "]", "--"};
  Lines both = run;
  both.insert(both.end(), run.begin(), run.end());
  EXPECT_EQ(ReadLines(program_ / "runs.txt"), both) << "the key and the item run the same tool, in its folder";
  // The kind alone decides this answer, and it is the word "non". A column the requirement does
  // not have gives empty text instead.
  EXPECT_EQ(programs_->GetAttributeText(0x04000001, "Status"), "non") << "a comment has no status";
  EXPECT_EQ(programs_->GetAttributeText(requirement, "No Such Column"), "");
  EXPECT_TRUE(boxes_.Shown().empty()) << boxes_.Texts().front();
}

TEST_F(ProgramsTest, WithoutToolsTheToolsMenuHasOneSeparatorWhereTheyWouldStand) {
  MakeFrame(false);
  valdo::ui::CommandMenu* tools = frame_->MainMenu()->SubMenu(QStringLiteral("T&ools"));
  ASSERT_NE(tools, nullptr);
  // The whole menu is compared, so a second separator or a leftover tool item would fail the test.
  const Lines items = OpenedItems(*tools);
  EXPECT_EQ(items, (Lines{"32826 Run Tarvolin", "0 &Tarvolin features", "32923 Run Execution Log &Viewer", "-",
                          "32823 &Project Options...", "32922 &Local Options..."}));
}

TEST_F(ProgramsTest, AnEmptySlotAndAnUnclosedAttributeShowTheSettingError) {
  fs::create_directories(program_ / "bad");
  // The attribute has no closing percent sign, so no argument list can be built from this
  // template.
  std::ofstream(program_ / "bad" / "bad.ini") << "MENUNAME=Bad\nEXECFILE=/bin/true\nARGUMENT=$%Status\n";
  MakeFrame(false);
  // 30025 is slot 6, which is empty. 30020 is slot 1, where the tool with the broken template
  // sits. Both end in the same message.
  programs_->ToolCustomAdd(30025);
  programs_->ToolCustomAdd(30020);
  EXPECT_EQ(boxes_.Texts(), (Lines{"Setting error. Cannot display.", "Setting error. Cannot display."}));
  EXPECT_TRUE(debug_.Containing("CMainFrame::ToolCustomAdd ExecFile").empty()) << "nothing started";
}

// result is the number that bookmarkFinished reports, and the two flags say what the frame does
// about it: hand the document to the opener, show the message, or both.
struct ViewerCase {
  const char* name;
  const char* viewerBody;  // what the fake viewer does after recording its arguments
  int result;
  bool documentOpened;
  bool message713;
};
class BookmarkViewer : public ProgramsTest, public ::testing::WithParamInterface<ViewerCase> {};

TEST_P(BookmarkViewer, ExitCodesDecideWhetherTheDocumentOpensToo) {
  const fs::path record = program_ / "viewer.txt";
  // The frame finds the viewer by this name in the program folder. The recording comes before the
  // case's own commands, so the arguments are known even if the viewer fails or is too slow.
  Script(program_ / "Wordpeek", "{ pwd; printf '[%s]\\n' \"$@\"; } > \"" + record.string() + "\"\n" + GetParam().viewerBody);
  MakeFrame(true);
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  boxes_.Clear();
  const std::string folder = fs::path(project_).parent_path().string();
  // A "#" in the file name and a capital extension, so a split at the first "#" or a comparison by
  // case would go wrong.
  const std::string document = folder + "/a#b.DOCX";
  std::ofstream(document) << "x";
  std::vector<int> results;
  QObject::connect(programs_, &ProgramCommands::bookmarkFinished, [&](int r) { results.push_back(r); });
  int ticks = 0;
  // A timer of the same thread can tick only while the event loop runs, so its count shows that
  // the wait does not block.
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  programs_->OpenFileLink(document + "#Intro");
  EXPECT_EQ(programs_->PendingWaits(), 1) << "the viewer is waited for without blocking";
  ASSERT_TRUE(WaitIdle());
  EXPECT_GT(ticks, 0) << "the window's timers ran during the wait";
  EXPECT_EQ(results, std::vector<int>{GetParam().result});
  EXPECT_EQ(ReadLines(record), (Lines{fs::canonical(folder).string(), "[" + document + "]", "[Intro]"}))
      << "split at the last \"#\", started in the project's folder";
  // That something was not opened cannot be waited for, so the opener gets a moment in which an
  // unwanted call would show.
  QTest::qWait(200);
  EXPECT_EQ(ReadLines(Opened()), GetParam().documentOpened ? Lines{document} : Lines{});
  EXPECT_EQ(boxes_.Texts(), GetParam().message713 ? Lines{"Failed to goto bookmark."} : Lines{});
  // The viewer sleeps four seconds against a limit of 1.5. The frame then reports 0 and opens
  // nothing itself; the log line is the only sign of it.
  if (std::string(GetParam().name) == "OutlivesTheLimit") {
    EXPECT_FALSE(debug_.Containing("CODE Store ERROR 2 258").empty());
  }
}

// Exit code 0 leaves the document to the viewer, 4 has the frame open it without a word, and 2
// opens it and shows the message as well.
INSTANTIATE_TEST_SUITE_P(Rows, BookmarkViewer,
                         ::testing::Values(ViewerCase{"Shown", "exit 0\n", 0, false, false},
                                           ViewerCase{"DocumentToo", "exit 4\n", 4, true, false},
                                           ViewerCase{"Failed", "exit 2\n", 2, true, true},
                                           ViewerCase{"OutlivesTheLimit", "sleep 4\n", 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramsTest, AServerProjectOpensFilesWithoutFolderWhileTheViewerStartsInTheProgramFolder) {
  const fs::path record = program_ / "viewer.txt";
  Script(program_ / "Wordpeek", "pwd > \"" + record.string() + "\"\nexit 4\n");
  MakeFrame(false);
  // The text before " --- " is the project's name and the rest a connection string, so no folder
  // can be taken from it.
  ASSERT_TRUE(frame_->OpenProject("Shop --- DBType=1;Connect=Provider=x;Password=secret", false));
  boxes_.Clear();
  fs::path relative = "notes.txt";
  programs_->ExecFileItem(relative.string());
  EXPECT_EQ(boxes_.Texts(), Lines{"Target not found or error occurred on start-up of program.(ErrCode:2)"})
      << "no project folder to take a relative name from";
  // The resolved path is empty, and the log shows that in its brackets.
  EXPECT_TRUE(debug_.Has("CMainFrame::ExecFileItem []"));
  boxes_.Clear();
  std::ofstream(program_ / "spec.doc") << "x";
  // The path is absolute, so the document is found without a project folder. The fake viewer exits
  // with 4, which sends the document on to the opener.
  programs_->OpenFileLink((program_ / "spec.doc#Intro").string());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadLines(record), Lines{fs::canonical(program_).string()});
  QTest::qWait(200);
  EXPECT_EQ(ReadLines(Opened()), Lines{(program_ / "spec.doc").string()});
}

TEST_F(ProgramsTest, FileItemsThatRunProgramsAskFirstAndOtherSchemesAreRefused) {
  MakeFrame(true);
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  boxes_.Clear();
  const fs::path folder = fs::path(project_).parent_path();
  // The script lies in the project's folder and has an execute bit, so it counts as a program
  // whichever way it is named.
  Script(folder / "run me.sh", "touch ran\n");
  programs_->ExecFileItem("run me.sh");
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_NE(boxes_.Texts()[0].find((folder / "run me.sh").string()), std::string::npos) << "the box names the file";
  QTest::qWait(200);
  EXPECT_EQ(ReadLines(Opened()), Lines{}) << "answered No";
  // The same program by its file: URL, with and without a host.
  for (const std::string& url : {"file://" + (folder / "run%20me.sh").string(), "FILE://localhost" + (folder / "run me.sh").string(),
                                 "file:" + (folder / "run me.sh").string()}) {
    // Cleared for each address, so that exactly one question is counted for it. The three forms
    // are an escaped blank, a capital scheme with localhost, and a path right after "file:".
    boxes_.Clear();
    programs_->ExecFileItem(url);
    ASSERT_EQ(boxes_.Texts().size(), 1u) << url;
    EXPECT_NE(boxes_.Texts()[0].find((folder / "run me.sh").string()), std::string::npos) << url;
  }
  QTest::qWait(200);
  EXPECT_EQ(ReadLines(Opened()), Lines{}) << "answered No";
  boxes_.Clear();
  // Refused without a question: a host other than localhost gives code 5, even though the same
  // path exists here.
  programs_->ExecFileItem("file://elsewhere" + (folder / "run me.sh").string());
  EXPECT_EQ(boxes_.Texts(), Lines{"Target not found or error occurred on start-up of program.(ErrCode:5)"})
      << "another machine's file";
  // The queued Yes is matched by the text of the question and is needed because the default is No.
  boxes_.Answer("The linked file", valdo::win::IDYES);
  programs_->ExecFileItem("run me.sh");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadLines(Opened()), Lines{(folder / "run me.sh").string()});
  // A plain text file without an execute bit opens without a question.
  std::ofstream(folder / "notes.txt") << "x";
  boxes_.Clear();
  programs_->ExecFileItem("file://" + (folder / "notes.txt").string());
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_EQ(ReadLines(Opened()).back(), (folder / "notes.txt").string()) << "opened by its path";

  boxes_.Clear();
  // A scheme that is not allowed gives code 5, an empty item code 0.
  programs_->ExecFileItem("javascript:alert(1)");
  programs_->ExecFileItem("");
  EXPECT_EQ(boxes_.Texts(), (Lines{"Target not found or error occurred on start-up of program.(ErrCode:5)",
                                   "Target not found or error occurred on start-up of program.(ErrCode:0)"}));
  ::setenv("DORVANE_TEST_DOCS", folder.c_str(), 1);
  std::ofstream(folder / "a.txt") << "x";
  // The name between the percent signs is looked up in the process environment, which was set just
  // above.
  programs_->ExecFileItem("%DORVANE_TEST_DOCS%/a.txt");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(ReadLines(Opened()).back(), (folder / "a.txt").string());
}

// The desktop's opener is watched without blocking the window; a failure it reports still
// shows the message.
TEST_F(ProgramsTest, TheOpenerIsWatchedWhileTheWindowKeepsWorking) {
  MakeFrame(true);
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  boxes_.Clear();
  const fs::path folder = fs::path(project_).parent_path();
  std::ofstream(folder / "slow.txt") << "x";
  std::ofstream(folder / "refused.txt") << "x";
  // Replaces the opener from SetUp. It takes a second for any file and ends with code 4 for names
  // that contain "refused", without recording them.
  Script(program_ / "opener.sh", "sleep 1\ncase \"$1\" in *refused*) exit 4;; esac\nprintf '%s\\n' \"$1\" >> \"" +
                                     Opened().string() + "\"\n");
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(10);
  programs_->ExecFileItem((folder / "slow.txt").string());
  EXPECT_EQ(programs_->PendingWaits(), 1) << "the opener is watched, not waited for";
  ASSERT_TRUE(WaitIdle());
  EXPECT_GT(ticks, 0) << "the window's timers ran meanwhile";
  EXPECT_EQ(ReadLines(Opened()), Lines{(folder / "slow.txt").string()});
  EXPECT_TRUE(boxes_.Texts().empty());
  programs_->ExecFileItem((folder / "refused.txt").string());
  // The call has already returned while the opener still sleeps, so a failure cannot be shown
  // before the wait below.
  EXPECT_TRUE(boxes_.Texts().empty()) << "not known yet";
  ASSERT_TRUE(WaitIdle());
  // The opener's exit code 4 reaches the user as code 31.
  EXPECT_EQ(boxes_.Texts(), Lines{"Target not found or error occurred on start-up of program.(ErrCode:31)"});
}

TEST_F(ProgramsTest, TheLogMonitorGetsTheStateBlockWhileTheWindowKeepsWorking) {
  MakeFrame(false);
  // No monitor program is in the folder yet, so the command stops at once with its message.
  programs_->OnLumilog();
  EXPECT_EQ(boxes_.Texts(), Lines{"File Not Found. (Lumilog)"});
  boxes_.Clear();

  const fs::path started = program_ / "monitor started";
  // The fake program only leaves a mark that it ran. It opens no window; the LogMonitor object
  // further down plays that part.
  Script(program_ / "Lumilog", "touch \"" + started.string() + "\"\n");
  // The password stands in the middle of the string, so the masked line also has to keep the
  // Timeout after it.
  ASSERT_TRUE(frame_->OpenProject("Shop --- DBType=1;Connect=Provider=x;User=u;Password=secret;Timeout=3", false));
  boxes_.Clear();
  programs_->OnLumilog();
  EXPECT_EQ(programs_->PendingWaits(), 1);
  // The monitor's window appears only after the program ran: the frame must still be polling.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(started); }, 10000));
  // Three times the pause of 50 milliseconds set in MakeFrame, so the frame has looked several
  // times and found nothing.
  QTest::qWait(150);
  EXPECT_EQ(programs_->PendingWaits(), 1) << "still looking for the window";
  // From here on there is a window to find, and the block is sent to it.
  tessaly::testing::LogMonitor monitor;
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(monitor.WaitForLine("CMainFrame::OnLumilog Success"));
  EXPECT_TRUE(monitor.WaitForLine("Dorvane Start"));
  EXPECT_TRUE(monitor.WaitForLine("bThreePane = 0"));
  EXPECT_TRUE(monitor.WaitForLine("CMainFrame::OnLumilog start = Shop --- DBType=1;Connect=Provider=x;User=u;Password=xxx;Timeout=3"));
  // Looks at all lines received, not only the project line with its mask.
  EXPECT_TRUE(monitor.LinesContaining("secret").empty());
  EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(ProgramsTest, RunTarvolinSaysWhenTheToolIsMissing) {
  // The build registers the modelling tool's server once it is built: take it away here.
  valdo::win::registry::DeleteTree(valdo::win::Hive::ClassesRoot, "TL.App");
  // The registration may also be present in the 64-bit view, where the tool would still be found.
  valdo::win::registry::DeleteTree(valdo::win::Hive::ClassesRoot, "TL.App", valdo::win::View::Registry64);
  MakeFrame(true);
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  boxes_.Clear();
  programs_->OnRunTarvolin();
  EXPECT_EQ(boxes_.Texts(), Lines{"Cannot find path to Tarvolin."});
}

TEST_F(ProgramsTest, HelpAndTheWebPagesGoToTheDesktopsOpener) {
  MakeFrame(false);
  // The test's own program folder has no help page, and the message names the full path that was
  // tried.
  programs_->OnHelp();
  EXPECT_EQ(boxes_.Texts(), Lines{"File Not Found. (" + program_.string() + "/help/index.html)"}) << "a folder without it";
  // The frame points to the registry, so it goes before the registry is replaced. An empty one is
  // needed because MakeFrame registers all commands again.
  frame_.reset();
  registry_ = ProgramRegistry();
  boxes_.Clear();
  // The page the build ships beside the program.
  programFolder_ = PROGRAM_FOLDER;
  MakeFrame(false);
  programs_->OnHelp();
  // Waiting after each call keeps the opener's lines in the order of the calls.
  ASSERT_TRUE(WaitIdle());
  programs_->OnWebsite();
  ASSERT_TRUE(WaitIdle());
  programs_->OnHelpUpdate();
  ASSERT_TRUE(WaitIdle());
  // The build number is sent with at least three digits, as the update page's address is built
  // elsewhere.
  EXPECT_EQ(ReadLines(Opened()),
            (Lines{std::string(PROGRAM_FOLDER) + "help/index.html", "https://www.valdo-systems.example/dorvane/",
                   "http://www.valdo-systems.example/support/checknewbuild.cgi?b=" +
                       FormatText("%03d", ProgramVersion().build)}));
  EXPECT_TRUE(debug_.Has("CMainFrame::OnHelpUpdate iRet 33"));
  EXPECT_TRUE(boxes_.Texts().empty()) << boxes_.Texts().front();
  // Written for users: the windows, the project's life and what the system does not do here.
  std::ifstream in(std::string(PROGRAM_FOLDER) + "help/index.html");
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* topic : {"The main window", "Opening and making a project", "Baselines", "Exchanging lists",
                            "The menus", "What Dorvane does not do on Linux", "Jet project files"})
    EXPECT_NE(page.find(topic), std::string::npos) << topic;
}

// The bookmark viewer the build makes, over a headless office: a link to a bookmark of a real
// document is shown by the viewer alone; a missing document comes back to the frame.
TEST_F(ProgramsTest, ABookmarkLinkOpensTheDocumentInTheBuiltViewer) {
  // The test needs an installed office and is skipped without one.
  if (!fs::exists("/usr/lib/libreoffice/program/soffice")) GTEST_SKIP() << "no office installed";
  // The process id keeps this office apart from one the user has open and from another run of the
  // test.
  const std::string pipe = "dorvane_programs_test_" + std::to_string(::getpid());
  const fs::path office = valdo::testsupport::NewFolder("office");
  ::setenv("VALDO_OFFICE_PIPE", pipe.c_str(), 1);
  ::setenv("VALDO_OFFICE_PROFILE", (office / "profile").c_str(), 1);
  ::setenv("VALDO_OFFICE_HEADLESS", "1", 1);
  ::setenv("VALDO_OFFICE_LOG", (office / "office.log").c_str(), 1);
  // A document with the bookmark "Goal", made by the office from a page with that anchor.
  const fs::path folder = fs::path(project_).parent_path();
  // The office turns the named anchor into a bookmark of the converted document.
  std::ofstream(folder / "Plan.html") << "<html><body><p>Intro.</p><p><a name=\"Goal\"></a>The goal.</p></body></html>";
  // The conversion uses a profile of its own, so it does not share one with the office that the
  // viewer starts later.
  auto made = valdo::win::RunProcess(
      {"/usr/lib/libreoffice/program/soffice", "-env:UserInstallation=file://" + (office / "convert").string(), "--headless",
       "--infilter=HTML (StarWriter)", "--convert-to", "docx:MS Word 2007 XML", "--outdir", folder.string(),
       (folder / "Plan.html").string()},
      std::chrono::seconds(180), {.workingDirectory = folder.string(), .outputFile = (office / "convert.log").string()});
  ASSERT_EQ(made.status, valdo::win::RunResult::Status::Exited);
  // A program that exited has not necessarily converted anything, so the file itself is checked
  // and the office's log is shown if it is missing.
  ASSERT_TRUE(fs::exists(folder / "Plan.docx")) << valdo::testsupport::ReadFile(office / "convert.log");

  // The build's folder holds the real viewer. The opener is still the recording script from SetUp.
  programFolder_ = PROGRAM_FOLDER;
  MakeFrame(true);
  // Starting an office can take far longer than the 1.5 seconds set in MakeFrame, so the limit is
  // raised after that call.
  programs_->limits.viewerLimit = std::chrono::seconds(150);
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  boxes_.Clear();
  std::vector<int> results;
  QObject::connect(programs_, &ProgramCommands::bookmarkFinished, [&](int r) { results.push_back(r); });
  // Waits 200 seconds, longer than the viewer's limit, so the frame always decides first; WaitIdle
  // would give up after ten.
  auto follow = [&](const std::string& link) {
    programs_->OpenFileLink(link);
    EXPECT_TRUE(QTest::qWaitFor([&] { return programs_->PendingWaits() == 0; }, 200000)) << link;
  };
  follow((folder / "Plan.docx").string() + "#Goal");
  follow((folder / "Plan.docx").string() + "#Nowhere");  // the viewer's own box, still shown
  // The viewer answers 4 for the missing document. The frame then tries to open it and shows code
  // 2.
  follow((folder / "None.docx").string() + "#Goal");
  EXPECT_EQ(results, (std::vector<int>{0, 0, 4})) << ::testing::PrintToString(boxes_.Texts());
  QTest::qWait(200);
  EXPECT_EQ(ReadLines(Opened()), Lines{}) << "the shown document is not opened again";
  EXPECT_EQ(boxes_.Texts(), Lines{"Target not found or error occurred on start-up of program.(ErrCode:2)"})
      << "only the missing document, which the frame tries to open itself";
  // The office the viewer started stays for the user; the test's own goes.
  for (const auto& entry : fs::directory_iterator("/proc")) {
    // The office is found by the pipe name on its command line. Entries without a readable command
    // line give empty text, so only a process folder with a number for its name reaches stoi. The
    // semicolon keeps a longer process id with the same beginning from matching.
    std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
    const std::string arguments((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (arguments.find("pipe,name=" + pipe + ";") != std::string::npos)
      ::kill(std::stoi(entry.path().filename().string()), SIGKILL);
  }
}

TEST_F(ProgramsTest, RunTarvolinRefusesAnEncryptedConnectionString) {
  // The tool is registered, so that the missing-tool message cannot be the one shown. The script
  // does nothing because the command has to stop before starting it.
  std::string exe = testing::RegisterToolExecutable("#!/bin/sh\n");
  ::chmod(exe.c_str(), 0755);
  MakeFrame(false);
  ASSERT_TRUE(frame_->OpenProject("Shop --- DBType=1;ConnectEx=abc", false));
  boxes_.Clear();
  programs_->OnRunTarvolin();
  EXPECT_EQ(boxes_.Texts(), Lines{"Can't run Tarvolin with the Encrypt Connection String."});
}

TEST_F(ProgramsTest, RunTarvolinPassesTheProjectAsOneArgument) {
  const fs::path record = program_ / "tool.txt";
  std::string exe = testing::RegisterToolExecutable("#!/bin/sh\nprintf '[%s]\\n' \"$@\" > \"" + record.string() + "\"\n");
  ::chmod(exe.c_str(), 0755);
  MakeFrame(true);
  // A blank in the file name as well as in the folder. The file is renamed before the open, so the
  // frame knows only the new path.
  std::string spaced = (fs::path(project_).parent_path() / "my shop.qtlx").string();
  fs::rename(project_, spaced);
  ASSERT_TRUE(frame_->OpenProject(spaced, false));
  boxes_.Clear();
  programs_->OnRunTarvolin();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ReadLines(record).empty(); }, 10000));
  // The brackets show where an argument ends: a path split at its blanks would give more than two
  // lines.
  EXPECT_EQ(ReadLines(record), (Lines{"[--serve]", "[" + spaced + "]"}));
  EXPECT_TRUE(boxes_.Shown().empty());
}

// Keys of commands after a selection made with the keyboard in the real project tree: a
// package clicked, Down onto a requirement, and Copy's key copies it.
TEST_F(ProgramsTest, CommandKeysFollowASelectionMadeWithTheKeyboard) {
  MakeFrame(true);
  // MakeFrame leaves a tree factory that makes nothing. The real one has to be in place before the
  // project is opened, because the open creates the tree.
  RegisterProjectTree(registry_);
  Show();
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  auto* view = dynamic_cast<CProjectView*>(frame_->GetLeftView()->CurrentTree());
  ASSERT_NE(view, nullptr);
  QTreeView* tree = view->Tree();
  ProjectTreeModel& model = view->Model();
  QModelIndex package;
  // indexBelow sees only rows whose parents are expanded, so each row is expanded before its
  // successor is asked for. The walk ends at the first package directly followed by a requirement,
  // which one press of Down can reach.
  for (QModelIndex i = model.index(0, 0); i.isValid() && !package.isValid(); i = tree->indexBelow(i)) {
    tree->expand(i);
    QModelIndex next = tree->indexBelow(i);
    if (model.KindOf(i) == ProjectTreeModel::Kind::Package && next.isValid() &&
        model.KindOf(next) == ProjectTreeModel::Kind::Requirement)
      package = i;
  }
  ASSERT_TRUE(package.isValid()) << "a package whose first item is a requirement";
  const int32_t requirement = model.HandleOf(tree->indexBelow(package));
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  // The click goes to the middle of the row's rectangle, which has to lie within the visible part
  // of the tree.
  tree->scrollTo(package);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(package).center());
  ASSERT_EQ(frame_->GetActiveElement(false), model.HandleOf(package));
  EXPECT_FALSE(frame_->CommandAction(57634)->isEnabled()) << "a package is not copied";
  // The selection now moves without a click. If the commands were not updated for it, Copy would
  // still be disabled from the package and its key would do nothing.
  QTest::keyClick(tree, Qt::Key_Down);
  ASSERT_EQ(frame_->GetActiveElement(false), requirement);
  // Nothing has been copied yet, so the value found after the key comes from that key.
  ASSERT_EQ(frame_->m_nClipboardElement, 0);
  QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(frame_->m_nClipboardElement, requirement) << "Ctrl+C copied the requirement reached with Down";
  EXPECT_EQ(frame_->m_nClipboardMode, 1);
  EXPECT_TRUE(frame_->CommandAction(57634)->isEnabled());
  EXPECT_TRUE(frame_->CommandAction(57637)->isEnabled()) << "Paste follows";
  // Back on the package, where Cut must not act. A cut would change the clipboard's mode, which is
  // therefore checked again.
  QTest::keyClick(tree, Qt::Key_Up);
  QTest::keyClick(tree, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(frame_->m_nClipboardMode, 1) << "a package is not cut: the copy stays";
  EXPECT_TRUE(boxes_.Shown().empty());
}

// Filter List of the real frame runs the page's filter under the wait cursor.
TEST_F(ProgramsTest, FilterListRunsUnderTheWaitCursor) {
  MakeFrame(false);
  Show();
  auto list = std::make_unique<testing::FakeList>(2);
  // The sheet takes over the list, so a plain pointer is kept to reach its filter and its counter.
  testing::FakeList* page = list.get();
  frame_->GetMainView()->OpenSheet(std::make_unique<SheetProperty>("Requirements", "", std::move(list), kListPage), true);
  // Stays empty if the filter does not run, which separates that failure from a wrong cursor.
  std::optional<Qt::CursorShape> during;
  // The cursor is read while the filter runs, because it is restored by the time RunCommand
  // returns. Without an override the arrow is noted, which fails the comparison below.
  page->Filter()->onRun = [&] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    during = cursor ? cursor->shape() : Qt::ArrowCursor;
  };
  frame_->RunCommand(32784);
  ASSERT_TRUE(during.has_value()) << "the filter ran";
  EXPECT_EQ(*during, Qt::WaitCursor);
  EXPECT_EQ(page->filtered, 1);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "restored afterwards";
}

// The real modelling tool on a project whose password was typed at the retry: the tool opens
// the project, and its arguments hold no password, nor is the handed-over file left behind.
TEST_F(ProgramsTest, RunTarvolinHandsThePasswordOutsideTheToolsArguments) {
  namespace tool = valdo::modeltool;
  {
    // The repository exits before the frame opens the project, and from then on the file asks for
    // a user and password.
    auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(admin->OpenFile(project_));
    admin->get_Security()->AddUser("alice", "Alice", "Archer", "a-pass");
    admin->get_Security()->put_Enabled(true);
    admin->Exit();
  }
  // A launcher that names its process, which the exec keeps.
  const fs::path out = program_ / "tool.out", pid = program_ / "tool.pid";
  // Registering the launcher is what counts; the path it returns is not needed here. It has to be
  // done before the command looks for the tool.
  ToolLauncher(out, pid);
  MakeFrame(true);
  // Stands in for the password prompt at the retry and can be set only once MakeFrame has made the
  // data object.
  data_->m_dialogs.askPassword = [] { return std::optional<std::string>("a-pass"); };
  // The string carries the wrong password, so the right one is known only from the prompt. It is
  // that one the tool must receive.
  ASSERT_TRUE(frame_->OpenProject(project_ + ";User=alice;Password=wrong", false)) << ::testing::PrintToString(boxes_.Texts());
  boxes_.Clear();
  programs_->OnRunTarvolin();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ReadLines(out).empty(); }, 60000));
  EXPECT_EQ(ReadLines(out).front().rfind("READY ", 0), 0u) << ::testing::PrintToString(ReadLines(out));
  const Lines pids = ReadLines(pid);
  ASSERT_EQ(pids.size(), 1u);
  // Linux shows a process's arguments here, separated by zero bytes, so the file is read as one
  // binary string.
  std::ifstream cmdline("/proc/" + pids[0] + "/cmdline", std::ios::binary);
  const std::string arguments((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  // An unreadable command line would be empty and would pass both searches below without proving
  // anything.
  ASSERT_FALSE(arguments.empty());
  EXPECT_EQ(arguments.find("a-pass"), std::string::npos) << arguments;
  EXPECT_EQ(arguments.find("Password"), std::string::npos) << arguments;
  // With an error code a temporary folder that does not exist gives an empty loop instead of an
  // exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ProcessTempFolder(), ec))
    EXPECT_NE(entry.path().extension(), ".project") << entry.path() << " left behind";
  EXPECT_TRUE(boxes_.Shown().empty());
  // The tool runs on after the test's command, so it is ended here by its id.
  EXPECT_TRUE(EndTool(std::stoi(pids[0])));
}

// Started from a desktop launcher the program's input is at its end: the tool it starts serves
// all the same, and the selection tools reach it until it is ended.
TEST_F(ProgramsTest, RunTarvolinLeavesAServingToolThatPickstaffReaches) {
  namespace tool = valdo::modeltool;
  std::string guid;
  {
    // The project's GUID is read first and the repository closed again, so that the tool started
    // later is the one that has the project open.
    auto repository = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(repository->OpenFile(project_));
    guid = repository->get_ProjectGUID();
    repository->Exit();
  }
  // The smallest id makes the choice the same in each run.
  const std::string element =
      testing::RunSqlite(project_, "select min(Object_ID) from t_object where Object_Type = 'Requirement'");
  // The selection add-in, as the tool's installer enters it.
  valdo::win::registry::SetString(valdo::win::Hive::CurrentUser, std::string(tool::kAddinsKey32) + "\\Pickwell", "",
                                  "Pickwell.MainClass");
  const fs::path out = program_ / "tool.out", pid = program_ / "tool.pid";
  ToolLauncher(out, pid);
  MakeFrame(true);
  ASSERT_TRUE(frame_->OpenProject(project_, false));
  boxes_.Clear();
  programs_->OnRunTarvolin();
  // The launcher writes the id before the tool starts, and the tool writes its READY line later.
  // Both are needed before the next steps.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ReadLines(out).empty() && !ReadLines(pid).empty(); }, 60000));
  ASSERT_EQ(ReadLines(out).front().rfind("READY ", 0), 0u) << ::testing::PrintToString(ReadLines(out));
  const int process = std::stoi(ReadLines(pid).front());
  // With a third argument Pickstaff brings the tool's main window forward, through the
  // selection add-in in the tool.
  const valdo::win::RunResult r =
      valdo::win::RunProcess({PROGRAM_FOLDER "pickstaff", guid, element, "1"}, std::chrono::seconds(60));
  EXPECT_EQ(r.exitCode, 0);
  // The launcher gave the tool an input that was at its end from the start, so a tool that stops
  // at the end of its input would be gone by now.
  EXPECT_FALSE(Ended(process)) << "the tool serves after its input ended";
  const valdo::win::HWND main = valdo::win::FindWindow("TLMainWindow");
  EXPECT_NE(main, 0);
  // The exit code alone does not show which window was reached, so the foreground window is
  // compared with the tool's main window.
  EXPECT_EQ(valdo::win::GetForegroundWindow(), main) << "Pickstaff reached the tool";
  EXPECT_TRUE(boxes_.Shown().empty());
  EXPECT_TRUE(EndTool(process));
}

}  // namespace
}  // namespace dorvane
