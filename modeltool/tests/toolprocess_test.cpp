// The tool process "TL.App", driven through its standard input.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <functional>

#include "addin_fixture.h"
#include "child_process.h"
#include "modeltool/ids.h"
#include "platform/com/guid.h"
#include "platform/win/window_messages.h"
#include "repository_fixture.h"

namespace valdo::modeltool::testing {
namespace {

using Lines = std::vector<std::string>;

// Runs the tool as a child process on a project prepared in this process, and checks it from three
// sides: its one-line replies, the log its add-in writes, and the database opened again after it
// has ended. The fixture closes its own repository before a tool starts. The process tests are
// parameterised over both storage backends, while the registration test at the end reads only the
// registry.
bool Contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The base SetUp comes first, as it supplies the repository and model used here. The add-in is
// registered before any tool starts, because the tool loads its add-ins once at start-up. The two
// elements are kept after CloseFile for their IDs and GUIDs.
class ToolProcessTest : public RepositoryTest {
 protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    RegisterAddin(win::Hive::CurrentUser, "A", "TLTest.AddinA");
    modelId_ = Model()->get_PackageID();
    first_ = AddElement(Model(), "First");
    second_ = AddElement(Model(), "Second");
    repo_->CloseFile();
  }

  std::unique_ptr<ChildProcess> Start() {
    auto tool = std::make_unique<ChildProcess>(std::vector<std::string>{TLAPP_PATH, path_});
    // READY is printed only after the add-ins are loaded and the project is open, so commands can
    // follow at once; a failed open gives an ERROR line instead.
    auto ready = tool->ReadLine();
    EXPECT_TRUE(ready && ready->rfind("READY ", 0) == 0) << ready.value_or("<nothing>");
    return tool;
  }

  AddinLog log_;
  int32_t modelId_ = 0;
  ComPtr<IElement> first_, second_;
};

TEST_P(ToolProcessTest, TheDriverFiresTheEventsAndRecordsSelections) {
  // The child inherits the environment when it is started, so the variable is set before Start and
  // can be removed right after without affecting this tool.
  setenv("VALDO_TEST_ADDIN_REFUSE_DROP", std::to_string(second_->get_ElementID()).c_str(), 1);
  auto tool = Start();
  unsetenv("VALDO_TEST_ADDIN_REFUSE_DROP");
  // The reply carries a tab as the two characters backslash and t.
  EXPECT_EQ(tool->Ask("addins"), "OK ExcludeAddins\\t | loaded\\tA\\tTLTest.AddinA");
  EXPECT_EQ(tool->Ask("pid"), "OK " + std::to_string(tool->Pid()));

  std::string reply = tool->Ask("newdiagram " + std::to_string(modelId_) + " SysML1.4::Requirement Requirements view");
  ASSERT_EQ(reply.rfind("OK ", 0), 0u) << reply;
  // The diagram ID lies between "OK " and the next space: for "OK 7 1" that space is at index 4,
  // so one character from index 3 gives "7".
  std::string diagramId = reply.substr(3, reply.find(' ', 3) - 3);
  EXPECT_EQ(reply, "OK " + diagramId + " 1");  // the add-in answered handled

  std::string first = std::to_string(first_->get_ElementID());
  reply = tool->Ask("drop " + first + " 100 200");
  ASSERT_EQ(reply.rfind("OK ", 0), 0u) << reply;
  std::string instance = reply.substr(3);
  // A refusal by the add-in is a normal outcome and is answered with OK, not ERROR.
  EXPECT_EQ(tool->Ask("drop " + std::to_string(second_->get_ElementID()) + " 5 5"), "OK cancelled");
  // The selection comes from the add-in, which selects the element in its new-object event; the
  // cancelled drop never got that far.
  EXPECT_EQ(tool->Ask("selections"), "OK Element:" + first + ":" + first_->get_ElementGUID());
  EXPECT_EQ(tool->Ask("compartments " + first_->get_ElementGUID()),
            "OK TestCompartment\\tName=TestCompartment;OwnerGUID=" + first_->get_ElementGUID() + ";Type=4;");
  EXPECT_EQ(tool->Ask("exit"), "OK");
  // The log is read only after the process has ended, since TL_FileClose is written on its way
  // out.
  EXPECT_EQ(tool->Wait(), 0);

  Lines lines = log_.Lines();
  EXPECT_TRUE(Contains(lines, "TLTest.AddinA TL_OnPostNewDiagram " + diagramId));
  EXPECT_TRUE(Contains(lines, "TLTest.AddinA TL_OnPreDropFromTree " + first + " 4 100 200"));
  EXPECT_TRUE(Contains(lines, "TLTest.AddinA TL_OnPostNewDiagramObject " + first));
  EXPECT_EQ(lines.back(), "TLTest.AddinA TL_FileClose");

  // The drop placed the element's object with its corner at (100, -200); the refused one none.
  ASSERT_TRUE(repo_->OpenFile(path_));
  // Y grows upwards in the table, so the drop at 200 is stored as top -200. The object is 110 wide
  // and 70 high: right is 100 + 110 = 210, bottom is -200 - 70 = -270. The single row also shows
  // that the refused drop stored nothing.
  EXPECT_EQ(Body(Query("select Instance_ID, Object_ID, RectLeft, RectTop, RectRight, RectBottom from "
                       "t_diagramobjects where Diagram_ID = " + diagramId)),
            "<Result><Data><Row><Instance_ID>" + instance + "</Instance_ID><Object_ID>" + first +
                "</Object_ID><RectLeft>100</RectLeft><RectTop>-200</RectTop><RectRight>210</RectRight>"
                "<RectBottom>-270</RectBottom></Row></Data></Result>");
  EXPECT_EQ(Body(Query("select Diagram_Type, Name from t_diagram where Diagram_ID = " + diagramId)),
            "<Result><Data><Row><Diagram_Type>SysML1.4::Requirement</Diagram_Type><Name>Requirements view</Name>"
            "</Row></Data></Result>");
}

TEST_P(ToolProcessTest, BadCommandsGetAnErrorAndTheToolKeepsRunning) {
  auto tool = Start();
  // An empty expectation accepts any text after "ERROR ". No diagram is open in this run, yet
  // "drop x 1 2" must complain about the number, so the arguments are checked before the diagram.
  const std::pair<std::string, std::string> cases[] = {
      {"fly", "ERROR unknown command: fly"},
      {"newobject " + std::to_string(first_->get_ElementID()), "ERROR No diagram is open."},
      {"drop x 1 2", "ERROR Not a number for the element ID: \"x\""},
      {"opendiagram 999", "ERROR No diagram has the ID 999."},
      {"open /nonexistent/project.qtl", ""},
  };
  for (const auto& [command, expected] : cases) {
    std::string reply = tool->Ask(command);
    if (expected.empty())
      EXPECT_EQ(reply.rfind("ERROR ", 0), 0u) << command << ": " << reply;
    else
      EXPECT_EQ(reply, expected) << command;
  }
  // The same process still answers after all the errors.
  EXPECT_EQ(tool->Ask("pid"), "OK " + std::to_string(tool->Pid()));
  tool->Send("exit");
  tool.reset();
}

TEST_P(ToolProcessTest, EndOfInputEndsTheToolAndClosesTheModel) {
  auto tool = Start();
  // The project is opened twice, at start and by command, and closed twice, by command and at the
  // end of the input, hence the two log lines.
  EXPECT_EQ(tool->Ask("close"), "OK");
  EXPECT_EQ(tool->Ask("open " + path_), "OK");
  tool->CloseInput();
  EXPECT_EQ(tool->Wait(), 0);
  Lines lines = log_.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "TLTest.AddinA TL_FileClose"), 2) << "the close command, then the end";
}

// Started for a user (--serve) the tool reads no input: its input at its end, it still serves,
// until a close message to its main window or SIGTERM ends it, closing the model on the way.
TEST_P(ToolProcessTest, AServingToolOutlivesItsInputAndEndsAtACloseMessageOrSigterm) {
  const std::function<void(ChildProcess&, win::HWND)> ends[] = {
      [](ChildProcess&, win::HWND window) { EXPECT_TRUE(win::PostMessage(window, win::WM_CLOSE, 0, 0)); },
      [](ChildProcess& tool, win::HWND) { EXPECT_EQ(::kill(tool.Pid(), SIGTERM), 0); },
  };
  // Both runs write to the same log, so the expected number of closes grows from 1 to 2.
  int closes = 0;
  for (const auto& end : ends) {
    ChildProcess tool({TLAPP_PATH, "--serve", path_});
    auto ready = tool.ReadLine();
    ASSERT_TRUE(ready && ready->rfind("READY ", 0) == 0) << ready.value_or("<nothing>");
    tool.CloseInput();
    // The window is found by its class name alone, so each tool must have ended before the next
    // one starts; Wait below sees to that.
    const win::HWND window = win::FindWindow("TLMainWindow");
    ASSERT_NE(window, 0);
    // A sent message is answered only by a tool that still serves.
    EXPECT_TRUE(win::SendMessageTimeout(window, win::WM_NULL, 0, 0, std::chrono::seconds(20)).Ok());
    end(tool, window);
    EXPECT_EQ(tool.Wait(), 0);
    Lines lines = log_.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "TLTest.AddinA TL_FileClose"), ++closes);
  }
}

// A project it cannot open ends the tool with its reason and exit code 1, the window thread
// stopped on the way out.
TEST_P(ToolProcessTest, AProjectItCannotOpenEndsTheToolWithExitCodeOne) {
  // Started directly, because Start expects a READY line that never comes here.
  ChildProcess tool({TLAPP_PATH, "/nonexistent/project.qtl"});
  std::optional<std::string> reply = tool.ReadLine();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->rfind("ERROR ", 0), 0u) << *reply;
  EXPECT_EQ(tool.ReadLine(), std::nullopt) << "nothing after the reason";
  EXPECT_EQ(tool.Wait(), 1);
}

// Without this instantiation the TEST_P cases above would not run.
VALDO_ON_BOTH_BACKENDS(ToolProcessTest);

TEST(ToolProcessRegistrationTest, TheBuildRegistersTheProgramAsLocalServer) {
  // Follows the path COM takes to a local server: ProgID to CLSID, then CLSID to the program's
  // path.
  auto clsid = win::registry::GetString(win::Hive::ClassesRoot, std::string(kProgIdApp) + "\\CLSID", "");
  ASSERT_TRUE(clsid);
  EXPECT_EQ(*clsid, com::GuidToString(kClsidApp));
  auto server = win::registry::GetString(win::Hive::ClassesRoot, "CLSID\\" + *clsid + "\\LocalServer32", "");
  ASSERT_TRUE(server);
  // Registration stores the resolved path of the running program, so the expected path must have
  // its links resolved as well.
  EXPECT_EQ(*server, std::filesystem::canonical(TLAPP_PATH).string());
  // Registration also creates the options key for the user.
  EXPECT_TRUE(win::registry::KeyExists(win::Hive::CurrentUser, kToolOptionsKey32));
}

}  // namespace
}  // namespace valdo::modeltool::testing
