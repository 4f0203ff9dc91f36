// The main window answering other programs, over a fixture project opened by the real frame
// offscreen with the real project tree: the pipe's four commands through real sockets, and the
// window messages another process sends.
#include <QApplication>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "fakepages.h"
#include "modeltool/storage/fixture.h"
#include "platform/text/utf.h"
#include "platform/win/process.h"
#include "platform/win/window_state.h"
#include "shell/commands/factories.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/frame/pipereceiver.h"
#include "shell/pages/requirementwindows.h"
#include "shell/pages/sheetproperty.h"
#include "shell/pipe/pipeclient.h"
#include "shell/profile.h"
#include "shell/qtapartment.h"
#include "tessaly/manager.h"
#include "tessaly/types.h"
#include "testsupport/sandbox.h"
#include "trees/projectview.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace storage = valdo::modeltool::storage;
namespace win = valdo::win;
using namespace std::chrono_literals;
using testing::FakeList;
using testing::RunSqlite;

// A requirement window of this process, as the editor's would enter itself in the list.
struct TestRequirementWindow : RequirementWindow {
  // Keeps the value the frame ends the window with. The tests expect 1 once a selection has ended
  // it and 0 while nothing has; a call with 0 would look like no call at all.
  void OnCloseRequirementWindow(win::WPARAM how) override { closedWith = static_cast<int>(how); }
  int closedWith = 0;
};

// The requirement window as the frame drives it: what it was opened on when it ran.
class RecordingDialog : public RequirementDialog {
 public:
  // The dialog is handed to the frame as a unique_ptr, so the test has no hold on it afterwards.
  // It therefore writes into the fixture's vector, which has to outlive it.
  explicit RecordingDialog(std::vector<std::pair<int32_t, int>>& opened) : opened_(opened) {}
  bool SetRequirement(int32_t element) override {
    element_ = element;
    return true;
  }
  // The requests in these tests name requirements that exist already, so a parent for a new one
  // counts as a test failure.
  void SetParentTLAID(int32_t) override { ADD_FAILURE() << "not a new change"; }
  int GetParentLockMessage() override { return 0; }
  std::string GetParentLockText(int) override { return {}; }
  // The page is an index from 0: a pipe request that ends in ",2" arrives here as 1.
  void SetActivePage(int page) override { page_ = page; }
  bool SelectElement(int32_t) override {
    ADD_FAILURE() << "opened at a page, not at an element";
    return false;
  }
  // Returns at once instead of waiting for a user, so the frame can go on and answer the request.
  // The entry is made here and not in SetRequirement, so a dialog that was created but not run
  // leaves opened_ empty.
  int Exec() override {
    opened_.push_back({element_, page_});
    return 1;
  }

 private:
  std::vector<std::pair<int32_t, int>>& opened_;
  int32_t element_ = 0;
  // -1 shows a run for which no page was set, because 0 is a real page.
  int page_ = -1;
};

// Runs work on another thread while this (the user-interface) thread serves the calls it
// hands over.
template <class F>
auto WhileServing(F&& work) {
  // The launch policy matters: a deferred task would not start before get(), wait_for would keep
  // answering "deferred", and the loop below would not end.
  auto future = std::async(std::launch::async, std::forward<F>(work));
  while (future.wait_for(0ms) != std::future_status::ready) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QCoreApplication::processEvents();  // what the work posted before it ended
  // Also rethrows here, in the test's thread, what the work threw.
  return future.get();
}

// Sends one line and waits for its answer. Write and ReadLine block, while the frame that has to
// answer lives in this thread, so they run on another one through WhileServing. A failed write or
// read gives a text that equals no expected answer, so the caller's comparison fails with it.
std::string Ask(CPipeClient& client, const std::string& line) {
  return WhileServing([&] {
    std::string reply;
    if (!client.Write(line) || !client.ReadLine(reply, 30s)) return std::string("<no answer>");
    return reply;
  });
}

// Each test gets a new project file and a frame without a project. Open() is a separate step so
// that a test can also ask the frame before any project is open.
class OtherPrograms : public ::testing::Test {
 protected:
  // The settings are loaded and the registry is filled before MakeFrame, because the frame is
  // given pointers to both the data and the registry.
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("project") / "Pipes.qtlx").string();
    // Four requirements, so Tlid and Handle take 0 to 3; a larger number makes the at() in Tlid
    // throw.
    built_ = storage::BuildFixture(project_, {.packages = 2, .requirements = 4, .tagsPerRequirement = 6,
                                              .relations = 0, .historyPerRequirement = 0});
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterProjectTree(registry_);
    // The page owns the list and list_ only borrows it. The pointer ends with the page and is set
    // anew each time this factory runs.
    registry_.pages.requirementList = [this](CMainFrame&) {
      auto list = std::make_unique<FakeList>(0);
      list_ = list.get();
      return std::make_unique<SheetProperty>("Requirements", "", std::move(list), kListPage);
    };
    // Every dialog made here reports into the same opened_, in the order in which they run.
    registry_.factories.requirementDialog = [this](CMainFrame&, int mode) {
      EXPECT_EQ(mode, kRequirementDialogNormal);
      return std::make_unique<RecordingDialog>(opened_);
    };
    MakeFrame();
  }
  // Destroys the old frame before the new one is built. The assignment alone would build the new
  // one while the old one still lived, and both would belong to the one pipe name this process
  // has.
  void MakeFrame() {
    frame_.reset();
    CMainFrame::Services s;
    s.session = &session_;
    s.data = data_.get();
    s.registry = &registry_;
    s.programFolder = "/opt/dorvane/";
    frame_ = std::make_unique<CMainFrame>(std::move(s));
    frame_->show();
  }
  // The frame goes first because it holds plain pointers to the data, the session and the
  // registry.
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }
  // A failed ASSERT leaves this function and not the test that called it. The message gives the
  // number of message boxes shown, since a box is a likely sign of why the open failed.
  void Open() {
    ASSERT_TRUE(frame_->OpenProject(project_, false)) << boxes_.Texts().size();
    ASSERT_NE(list_, nullptr);
  }
  // The element handle and the tool's id of the fixture's requirement n (from 0).
  int64_t Tlid(int n) const { return built_.requirementIds.at(static_cast<size_t>(n)); }
  // Translates through the manager of the open project, so the tests call it after Open(). The id
  // is narrowed to the 32 bits the lookup takes.
  int32_t Handle(int n) const {
    return data_->m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement, static_cast<int32_t>(Tlid(n)));
  }
  // Connects at the first use and then keeps the connection, so that successive requests of a test
  // travel over the same one. The pipe's name is "dv" and the process ID, here that of the test
  // itself.
  CPipeClient& Client() {
    if (!client_.HasPipe()) {
      EXPECT_TRUE(client_.Connect("dv" + std::to_string(getpid()), 5s));
    }
    return client_;
  }
  // The kinds in order of arrival since the list was made or its record last cleared.
  std::vector<int> ReceivedKinds() const {
    std::vector<int> kinds;
    for (const testing::Received& r : list_->received) kinds.push_back(r.kind);
    return kinds;
  }
  // Runs the sender program with the actions while the window serves them; its output.
  std::string FromAnotherProcess(const std::vector<std::string>& actions) {
    // A new folder for each run keeps the output of an earlier sender out of the text that is
    // compared.
    fs::path out = valdo::testsupport::NewFolder("sender") / "out.txt";
    win::ProcessOptions options;
    options.outputFile = out.string();
    std::vector<std::string> argv = {WINDOW_SENDER};
    argv.insert(argv.end(), actions.begin(), actions.end());
    std::unique_ptr<win::Process> sender = win::Process::Start(argv, options);
    // The loop below asks whether there is an exit code, not what it is: an optional that holds 0
    // is true and ends the loop too. Waiting with 0ms keeps this thread free to serve the
    // messages, without which a sender waiting for its answer could not end.
    std::optional<int> code;
    while (!(code = sender->Wait(0ms))) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Posted messages are on the window's socket by now.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(code, std::optional<int>(0)) << valdo::testsupport::ReadFile(out);
    return valdo::testsupport::ReadFile(out);
  }
  // Two lower-case digits a byte, so a CR becomes "0d". The loop variable is unsigned because a
  // negative char would be widened with its sign: the byte e3 would become ffffffe3, of which the
  // three-character buffer keeps "ff".
  static std::string Hex(const std::string& bytes) {
    std::string hex;
    char two[3];
    for (unsigned char c : bytes) {
      std::snprintf(two, sizeof two, "%02x", c);
      hex += two;
    }
    return hex;
  }
  // Builds one action for the sender, as how:message:wParam:lParam. "send" prints the window's
  // answer and "post" whether it was posted, so a post says nothing of the outcome.
  static std::string Message(const char* how, win::UINT message, int64_t wParam = 0, int64_t lParam = 0) {
    return std::string(how) + ":" + std::to_string(message) + ":" + std::to_string(wParam) + ":" + std::to_string(lParam);
  }

  // Members are destroyed in the reverse of this order, so the apartment is there before all the
  // others and goes last. The client outlives the frame, which the test that ends the window with
  // a connection open relies on.
  QtApartment apartment_;
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  std::string project_;
  storage::FixtureProject built_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  FakeList* list_ = nullptr;
  // Element handle and page index of each requirement window that was run.
  std::vector<std::pair<int32_t, int>> opened_;
  CPipeClient client_;
};

// Asks before the open, during it and after the close over one connection, so the answer has to
// follow the project's present state and not the state at connecting.
TEST_F(OtherPrograms, TheProjectGuidIsAnsweredOnlyWhileAProjectIsOpen) {
  EXPECT_EQ(Ask(Client(), "GetOpenedProjectGUID"), "NG");
  Open();
  // With an empty GUID the next check would pass on a bare "OK,".
  ASSERT_FALSE(data_->GetProjectGUID().empty());
  EXPECT_EQ(Ask(Client(), "GetOpenedProjectGUID"), "OK," + data_->GetProjectGUID());
  frame_->CloseProject(true);
  EXPECT_EQ(Ask(Client(), "GetOpenedProjectGUID"), "NG");
}

// Each row sends one request and looks at its four effects: the answer, the tree's selection, the
// end of the open requirement windows, and the page opened, if the request named one.
TEST_F(OtherPrograms, SelectRequirementSelectsInTheTreeEndsTheWindowsAndOpensTheAskedPage) {
  Open();
  struct Row {
    const char* name;
    std::string request;
    int requirement;  // -1: none selected
    // Counted from 0, while the request counts from 1. No value means that no requirement window
    // may run.
    std::optional<int> openedPage;
  };
  const std::string guid3 = data_->GetElementGUIDByTLAID(Handle(3));
  const Row rows[] = {
      {"an element id without a page", "SelectRequirement," + std::to_string(Tlid(1)), 1, std::nullopt},
      {"page 2 opens page index 1", "SelectRequirement," + std::to_string(Tlid(2)) + ",2", 2, 1},
      {"by GUID with page 1", "SelectRequirement,GUID," + guid3 + ",1", 3, 0},
      {"trailing text after the digits", "SelectRequirement," + std::to_string(Tlid(0)) + "abc", 0, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // New for each row, so its closedWith starts at 0 and the 1 found below comes from this row's
    // request.
    TestRequirementWindow open;
    // The rows without a page expect an empty record, which an entry of the row before would
    // spoil.
    opened_.clear();
    EXPECT_EQ(Ask(Client(), r.request), "OK");
    EXPECT_EQ(frame_->GetCurrentTreeItem(), Handle(r.requirement));
    EXPECT_EQ(open.closedWith, 1) << "the open requirement windows end without saving";
    if (r.openedPage)
      EXPECT_EQ(opened_, (std::vector<std::pair<int32_t, int>>{{Handle(r.requirement), *r.openedPage}}));
    else
      EXPECT_TRUE(opened_.empty());
  }
  // The list's record is not cleared between the rows, so four requests leave four of these hints;
  // other kinds may lie between them.
  std::vector<int> kinds = ReceivedKinds();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), hint::kSelectFromOutside), 4);
}

TEST_F(OtherPrograms, ARequirementOpensOnlyWhenTheTreeSelectedIt) {
  Open();
  // Another tree tab is current: the selection from outside does not reach its selection.
  frame_->GetLeftView()->AddSheet(std::make_unique<SheetProperty>(
      "Other tree", "", std::make_unique<testing::FakeTree>(Handle(0)), kTreePage));
  // The setup the test rests on: the current tree shows requirement 0 while the request will name
  // requirement 1.
  ASSERT_EQ(frame_->GetCurrentTreeItem(), Handle(0));
  TestRequirementWindow open;
  // The answer is OK and the windows are ended although the selection did not follow. Only the
  // opening depends on it: the current tree item is still Handle(0) and not the one asked for, so
  // page 1 stays closed.
  EXPECT_EQ(Ask(Client(), "SelectRequirement," + std::to_string(Tlid(1)) + ",1"), "OK");
  EXPECT_EQ(open.closedWith, 1);
  EXPECT_TRUE(opened_.empty()) << "not the requirement the tree happens to show";
}

TEST_F(OtherPrograms, MalformedAndUnknownRequestsAreRefusedAndTheConnectionGoesOn) {
  Open();
  // Compared at the end, to show that no refused request moved the selection.
  const int32_t before = frame_->GetCurrentTreeItem();
  // Two kinds of refusal. A known command with a missing or unknown element gets "NG", as does an
  // empty line; a name that is not known gets "NG,Command Not Found". Names are compared exactly,
  // so another case or a trailing blank makes a name unknown.
  const std::pair<const char*, const char*> rows[] = {
      {"SelectRequirement,GUID", "NG"},
      {"SelectRequirement,GUID,{00000000-0000-0000-0000-000000000000}", "NG"},
      {"SelectRequirement,999999", "NG"},
      {"SelectRequirement", "NG"},
      {"UpdateRequirement", "NG"},
      {"", "NG"},
      {"selectRequirement,1", "NG,Command Not Found"},
      {"SetForeground ", "NG,Command Not Found"},
      {"GetOpenedProjectGUID ,x", "NG,Command Not Found"},
  };
  for (const auto& [request, reply] : rows) EXPECT_EQ(Ask(Client(), request), reply) << "[" << request << "]";
  // A GUID of an element that is no requirement.
  const std::string package = data_->GetElementGUIDByTLAID(data_->GetRootPackage()->get_TLAID());
  // An empty GUID would turn the requests below into malformed ones, and their NG would not show
  // that a package is refused.
  ASSERT_FALSE(package.empty());
  for (const char* command : {"SelectRequirement", "UpdateRequirement"})
    EXPECT_EQ(Ask(Client(), std::string(command) + ",GUID," + package), "NG") << command;
  EXPECT_EQ(frame_->GetCurrentTreeItem(), before);
  EXPECT_TRUE(opened_.empty());
  // After eleven refusals the connection still gives a full answer.
  EXPECT_EQ(Ask(Client(), "GetOpenedProjectGUID"), "OK," + data_->GetProjectGUID()) << "the same connection";
}

TEST_F(OtherPrograms, SetForegroundRaisesTheWindowAndStillAnswersNG) {
  // Called for its effect before the command; "|| true" keeps its result from deciding the test.
  ASSERT_TRUE(win::SetForegroundWindow(0) || true);
  frame_->showMinimized();
  // The NG comes even though the window is raised, so a client cannot read success from this
  // answer. The two checks below look at the window itself.
  EXPECT_EQ(Ask(Client(), "SetForeground"), "NG");
  EXPECT_FALSE(frame_->isMinimized());
  EXPECT_EQ(win::GetForegroundWindow(), frame_->Handle());
}

TEST_F(OtherPrograms, UpdateRequirementRefreshesTheNodeAndRefusesADeletedElement) {
  Open();
  // Puts the tree's current index on requirement 1, whose text is read further down.
  EXPECT_EQ(Ask(Client(), "SelectRequirement," + std::to_string(Tlid(1))), "OK");
  // The node's text is read from the real tree view, so the cast also checks that the current tree
  // is the project tree.
  auto* tree = dynamic_cast<CProjectView*>(frame_->GetLeftView()->CurrentTree());
  ASSERT_NE(tree, nullptr);
  // Changes the file behind the program's back. The new name can reach the tree only if the update
  // request reads the element again.
  RunSqlite(project_, "update t_object set Name = 'Renamed outside' where Object_ID = " + std::to_string(Tlid(1)));
  // Drops the hints of the open and the selection, so that exactly one refresh hint is expected
  // afterwards.
  list_->received.clear();
  EXPECT_EQ(Ask(Client(), "UpdateRequirement," + std::to_string(Tlid(1))), "OK");
  EXPECT_EQ(ReceivedKinds(), std::vector<int>{hint::kRefreshElement});
  // Only the end is compared, because the node's text may carry something before the name.
  EXPECT_TRUE(tree->Tree()->currentIndex().data().toString().endsWith(QStringLiteral("Renamed outside")))
      << tree->Tree()->currentIndex().data().toString().toStdString();

  RunSqlite(project_, "delete from t_object where Object_ID = " + std::to_string(Tlid(2)));
  list_->received.clear();
  // The element was known when the project was opened, so this NG shows that the request looks at
  // the file and not just at what was loaded.
  EXPECT_EQ(Ask(Client(), "UpdateRequirement," + std::to_string(Tlid(2))), "NG");
  EXPECT_TRUE(list_->received.empty()) << "nothing announced for an element that is gone";
}

TEST_F(OtherPrograms, TwoClientsHaveTheirOwnConnectionsAndOneEndingLeavesTheOther) {
  Open();
  CPipeClient first, second;
  ASSERT_TRUE(first.Connect("dv" + std::to_string(getpid()), 5s));
  ASSERT_TRUE(second.Connect("dv" + std::to_string(getpid()), 5s));
  // One client asks from a further thread and the other from the worker, so both requests can be
  // under way at once while this thread serves them.
  auto both = WhileServing([&] {
    auto a = std::async(std::launch::async, [&] {
      std::string r;
      return first.Write("SelectRequirement," + std::to_string(Tlid(0))) && first.ReadLine(r, 30s) ? r : "";
    });
    std::string b;
    bool ok = second.Write("GetOpenedProjectGUID") && second.ReadLine(b, 30s);
    // a.get() waits for the first client, so both answers are there before the serving stops.
    return std::make_pair(a.get(), ok ? b : "");
  });
  EXPECT_EQ(both.first, "OK");
  EXPECT_EQ(both.second, "OK," + data_->GetProjectGUID());
  // Ended before the second client asks again, since the next answer has to come without the first
  // connection.
  first.Close();
  EXPECT_EQ(Ask(second, "SelectRequirement," + std::to_string(Tlid(3))), "OK")
      << "the first client's end took nothing of the second's";
  EXPECT_EQ(frame_->GetCurrentTreeItem(), Handle(3));
}

TEST_F(OtherPrograms, TheWindowEndsCleanlyWithAConnectionOpen) {
  Open();
  EXPECT_EQ(Ask(Client(), "GetOpenedProjectGUID"), "OK," + data_->GetProjectGUID());
  // A client that has sent nothing, beside client_, which has had an answer: the frame's end has
  // to close both connections.
  CPipeClient idle;
  ASSERT_TRUE(idle.Connect("dv" + std::to_string(getpid()), 5s));
  frame_.reset();
  std::string reply;
  EXPECT_FALSE(client_.ReadLine(reply, 5s)) << "the server's end closed";
  EXPECT_FALSE(idle.ReadLine(reply, 5s));
  EXPECT_FALSE(CPipeClient().Connect("dv" + std::to_string(getpid()), 0ms)) << "the pipe is gone";
}

TEST_F(OtherPrograms, AnotherProcessAsksForAProjectAndHandsInWordTextForANewRequirement) {
  // Without a project the window answers 0; after Open() the same message gets 1.
  EXPECT_EQ(FromAnotherProcess({Message("send", UM_IS_PROJECT_OPEN)}), "send 0\n");
  Open();
  list_->received.clear();
  // The first CR ends the name and the rest becomes the note, where a CR turns into CR LF and the
  // \a is dropped. So the name is "From Word" and the note "Line two with a cell mark\r\nLine
  // three".
  const std::string text = "From Word\rLine two\a with a cell mark\rLine three";
  // The order of the actions counts: the copy hands the text over and the posted message then
  // makes the requirement from it.
  EXPECT_EQ(FromAnotherProcess({Message("send", UM_IS_PROJECT_OPEN),
                                "copy:1036:" + Hex(valdo::text::Utf8ToUtf16LeBytes(text)),
                                Message("post", UM_REGIST_FROM_WORD_ADDIN)}),
            "send 1\ncopy 1\npost 1\n");
  EXPECT_EQ(frame_->m_strPendingWordText, text) << "kept after the requirement is made";
  ASSERT_FALSE(list_->received.empty());
  EXPECT_EQ(list_->received.back().kind, hint::kElementChanged);
  // The tool's name carries the requirement ID the project gives a new requirement.
  EXPECT_EQ(RunSqlite(project_, "select count(*) from t_object where Name like '% - From Word'"), "1")
      << RunSqlite(project_, "select Object_ID, Name, Object_Type from t_object");
  // Found by the end of the name, which the count above has shown to fit one row.
  std::string note = RunSqlite(project_, "select Note from t_object where Name like '% - From Word'");
  EXPECT_NE(note.find("Line two with a cell mark\r\nLine three"), std::string::npos) << note;
  EXPECT_EQ(note.find('\a'), std::string::npos);

  // Without a CR the whole text is the name; the record's terminator is optional.
  EXPECT_EQ(FromAnotherProcess({"copy:1036:" + Hex(valdo::text::Utf8ToUtf16LeBytes("Only a name") + std::string(2, '\0')),
                                Message("post", UM_REGIST_FROM_WORD_ADDIN)}),
            "copy 1\npost 1\n");
  // ifnull lets a missing note and an empty one both count as no note.
  EXPECT_EQ(RunSqlite(project_, "select count(*) from t_object where Name like '% - Only a name' and ifnull(Note, '') = ''"), "1")
      << RunSqlite(project_, "select Name, Note from t_object where Name like '%Only a name'");
  // Looks through all boxes of the test, so a failure reported at either of the two hand-ins is
  // caught.
  for (const std::string& shown : boxes_.Texts()) EXPECT_NE(shown, "Failed to create Requirement.");
}

TEST_F(OtherPrograms, SelectRequirementFromAnotherProcessOnlyEndsTheWindowsForANegativePage) {
  // Made before a project is open, so it can show that the message leaves open windows alone while
  // nothing is selected.
  TestRequirementWindow early;
  EXPECT_EQ(FromAnotherProcess({Message("post", UM_SELECT_REQUIREMENT, 0)}), "post 1\n");
  EXPECT_EQ(early.closedWith, 0) << "no tree selection: nothing happens";
  EXPECT_TRUE(opened_.empty());

  Open();
  // Opening a project already selects something in the tree. The messages below act on that
  // selection, as they name no element themselves.
  ASSERT_NE(frame_->GetCurrentTreeItem(), 0);
  TestRequirementWindow open;
  EXPECT_EQ(FromAnotherProcess({Message("post", UM_SELECT_REQUIREMENT, -1)}), "post 1\n");
  EXPECT_EQ(open.closedWith, 1);
  EXPECT_TRUE(opened_.empty());
  // The page of this message is an index from 0 and reaches the window unchanged: 1 opens page 1,
  // where the pipe's ",1" would open page 0.
  EXPECT_EQ(FromAnotherProcess({Message("send", UM_SELECT_REQUIREMENT, 1)}), "send 1\n");
  EXPECT_EQ(opened_, (std::vector<std::pair<int32_t, int>>{{frame_->GetCurrentTreeItem(), 1}}));
}

TEST_F(OtherPrograms, InTheThreePaneLayoutTheEditorPaneShowsTheSelectedRequirement) {
  // Written before MakeFrame, because the frame that SetUp built did not have the setting. The
  // check after it makes sure that the new frame took it up.
  WriteProfileInt(kSettingsSection, "ThreePain", 1);
  MakeFrame();
  ASSERT_TRUE(frame_->IsThreePane());
  Open();
  TestRequirementWindow open;
  list_->received.clear();
  EXPECT_EQ(Ask(Client(), "SelectRequirement," + std::to_string(Tlid(2)) + ",3"), "OK");
  EXPECT_EQ(open.closedWith, 1);
  EXPECT_TRUE(opened_.empty()) << "no stand-alone window in this layout";
  // The request leaves two hints, and the second carries the requirement's handle to the editor
  // pane. The size is asserted first because the next lines index the record.
  ASSERT_EQ(list_->received.size(), 2u);
  EXPECT_EQ(list_->received[1].kind, hint::kShowInEditorPane);
  EXPECT_EQ(list_->received[1].value, Handle(2));
}

TEST_F(OtherPrograms, AnotherProcessBroadcastsOnlyTheKindsThatSelectOrRefresh) {
  Open();
  list_->received.clear();
  // All four sends are answered with 1, also those that are not passed on, so the sender cannot
  // tell them apart. Of the four, only the selection reaches the list.
  EXPECT_EQ(FromAnotherProcess({Message("send", UM_UPDATE_ALL_VIEWS, hint::kElementDeleted, Handle(1)),
                                Message("send", UM_UPDATE_ALL_VIEWS, hint::kAskRowCheck, Handle(1)),
                                Message("send", UM_UPDATE_ALL_VIEWS, hint::kFrameCommand, hint::kProjectClosed),
                                Message("send", UM_UPDATE_ALL_VIEWS, hint::kSelectFromOutside, Handle(2))}),
            "send 1\nsend 1\nsend 1\nsend 1\n");
  EXPECT_EQ(ReceivedKinds(), std::vector<int>{hint::kSelectFromOutside});
  // The third message asked for a project close by way of a frame command; the page that is still
  // there shows that it was not carried out.
  EXPECT_EQ(frame_->GetMainView()->PageCount(), 1) << "no page closed";
  // The hint that is let through also moves the tree to the handle it carries.
  EXPECT_EQ(frame_->GetCurrentTreeItem(), Handle(2));
}

TEST_F(OtherPrograms, AHandedInPathIsOpenedByTheNextFileOpenAndForgotten) {
  std::string other = (valdo::testsupport::NewFolder("other") / "Other.qtlx").string();
  storage::BuildFixture(other, {.packages = 1, .requirements = 1, .tagsPerRequirement = 6, .relations = 0,
                                .historyPerRequirement = 0});
  Open();
  // The number of the copy is that of the command run below. The path goes as its plain bytes,
  // unlike the Word text, which goes as UTF-16, and the answer is 0 although the path is kept.
  EXPECT_EQ(FromAnotherProcess({"copy:57601:" + Hex(other)}), "copy 0\n");
  EXPECT_EQ(frame_->m_strPendingOpenPath, other);
  // Runs the command with no path of its own; it takes the handed-in one in place of asking, and
  // replaces the open project.
  frame_->RunCommand(57601);
  EXPECT_EQ(frame_->CurrentProject(), other);
  // Emptied by its use, so a later open does not take the same path again.
  EXPECT_EQ(frame_->m_strPendingOpenPath, "");
}

}  // namespace
}  // namespace dorvane
