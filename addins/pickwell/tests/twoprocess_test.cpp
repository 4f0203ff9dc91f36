// Both add-ins in the real tool process, reached by a client over the pipe and by the driver.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "addin_fixture.h"
#include "child_process.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/dispatch.h"
#include "platform/win/process.h"
#include "shell/pipe/pipeclient.h"
#include "testsupport/sandbox.h"

namespace dorvane::pickwell {
namespace {

namespace com = valdo::com;
namespace mt = valdo::modeltool;
namespace win = valdo::win;

// Follows one requirement through the running tool: selected over the pipe, dropped on a new SysML
// diagram and shown in the compartment. The driver's commands raise the add-in events, and the
// project is read back from its file at the end.
TEST(ToolWithAddinsTest, PipeCommandsAndDiagramEventsInTheRunningTool) {
  mt::testing::AddinLog log;  // no other add-ins registered
  mt::testing::RegisterAddin(win::Hive::CurrentUser, "Sysbrace", "Sysbrace.MainClass");
  mt::testing::RegisterAddin(win::Hive::CurrentUser, "Pickwell", "Pickwell.MainClass");
  // Sysbrace reads a Version entry once, in its constructor, and serves no event when it is empty,
  // so the value has to be there before the tool starts.
  win::registry::SetString(win::Hive::CurrentUser, "Software\\Valdo Systems\\Dorvane", "Version", "100");
  std::string path = (valdo::testsupport::NewFolder("tool") / "project.qtl").string();
  auto project = mt::storage::BuildFixture(path, {.packages = 1, .requirements = 1});
  // The SysML stereotype and the two tags matter later: the stereotype lets the drop handler act,
  // and "id" and "text" supply the compartment's entries.
  int64_t requirement = mt::storage::AddFixtureSysMLRequirement(path, project.rootPackageId, "Speed",
                                                                "SysML1.4::requirement", {{"id", "R-1"}, {"text", "Go"}});
  auto repo = mt::CreateRepository();
  ASSERT_TRUE(repo->OpenFile(path));
  const std::string projectGuid = repo->get_ProjectGUID();
  const std::string id = std::to_string(requirement);
  const std::string guid = repo->GetElementByID(static_cast<int32_t>(requirement))->get_ElementGUID();
  // The GUIDs are noted first and the file is closed here, before the tool process opens the same
  // project.
  repo->CloseFile();

  // 1227 is the highest build for which Sysbrace handles drops. The child inherits the variable
  // when it starts, and it is removed straight after, so it does not stay set in this process.
  setenv(mt::kLibraryVersionVariable, "1227", 1);
  mt::testing::ChildProcess tool({TLAPP_PATH, path});
  unsetenv(mt::kLibraryVersionVariable);
  auto ready = tool.ReadLine();
  ASSERT_TRUE(ready && ready->rfind("READY ", 0) == 0) << ready.value_or("<nothing>");
  EXPECT_EQ(tool.Ask("addins"),
            "OK ExcludeAddins\\t | loaded\\tPickwell\\tPickwell.MainClass | loaded\\tSysbrace\\tSysbrace.MainClass");

  CPipeClient client;
  // The pipe carries the id of the tool's process, not of this one.
  ASSERT_TRUE(client.Connect("tl" + std::to_string(tool.Pid()), std::chrono::seconds(5)));
  auto ask = [&](const std::string& line) {
    std::string reply;
    EXPECT_TRUE(client.Write(line));
    EXPECT_TRUE(client.ReadLine(reply, std::chrono::seconds(10)));
    return reply;
  };
  EXPECT_EQ(ask("GetOpenedProjectGUID"), "OK," + projectGuid);
  EXPECT_EQ(ask("SelectRequirement," + id), "OK");
  EXPECT_EQ(ask("SelectItem," + project.rootPackageGuid), "OK");
  EXPECT_EQ(tool.Ask("cover").rfind("OK ", 0), 0u);
  EXPECT_EQ(ask("SetForeground"), "OK");
  EXPECT_EQ(tool.Ask("foreground"), tool.Ask("mainwindow"));
  std::string selections = tool.Ask("selections");
  // The selections come in the order of the requests: the element by its id, then the package by
  // its GUID.
  EXPECT_EQ(selections, "OK Element:" + id + ":" + guid + " Package:" + std::to_string(project.rootPackageId) + ":" +
                            project.rootPackageGuid);

  std::string reply = tool.Ask("newdiagram " + std::to_string(project.rootPackageId) + " SysML1.4::Requirement View");
  ASSERT_EQ(reply.rfind("OK ", 0), 0u) << reply;
  // Takes the diagram id from the middle of the reply: in "OK 12 1" the blank after the id is at
  // 5, so two characters from position 3 give "12".
  std::string diagram = reply.substr(3, reply.find(' ', 3) - 3);
  EXPECT_EQ(reply, "OK " + diagram + " 1");  // Sysbrace changed the new diagram
  reply = tool.Ask("drop " + id + " 200 300");
  ASSERT_EQ(reply.rfind("OK ", 0), 0u) << reply;
  // Name is empty because a SysML technology is in use; otherwise it would be "tags". Each tag is
  // one Data entry, with its equals sign and semicolon written as escapes.
  EXPECT_EQ(tool.Ask("compartments " + guid),
            "OK DorvaneSysMLCompartment\\tName=;OwnerGUID=" + guid +
                ";Options=;CompartmentData=Data&_eq_^id = \"R-1\"&_sc_^,Data&_eq_^text = \"Go\"&_sc_^;");

  // Opens the project again in this process, so the checks below see what the tool wrote to the
  // file and not its memory.
  ASSERT_TRUE(repo->OpenFile(path));
  auto dia = repo->GetDiagramByID(std::stoi(diagram));
  // The style begins with SUPTAG, without a semicolon before it, because the new diagram had no
  // style to extend.
  EXPECT_EQ(dia->get_StyleEx().rfind("SUPTAG=IsChange\r\nIsApproved\r\n", 0), 0u) << dia->get_StyleEx();
  auto object = dia->GetDiagramObjectByID(static_cast<int32_t>(requirement), "");
  ASSERT_TRUE(object);
  EXPECT_EQ(object->get_Left(), 200);
  // The drop was at 200, 300. Builds above 1200 get the vertical position negated, so top is -300.
  // The fixed size then gives right 200 + 110 = 310 and bottom -300 - 70 = -370.
  EXPECT_EQ(object->get_Top(), -300);
  EXPECT_EQ(object->get_Right(), 310);
  EXPECT_EQ(object->get_Bottom(), -370);
  // Set by Sysbrace when the object was placed; without it the compartment would have stayed
  // empty.
  EXPECT_NE(object->get_Style().find("UCRect=1"), std::string::npos) << object->get_Style();
  repo->CloseFile();

  // Closing the model stops the pipe while the client is still connected.
  EXPECT_EQ(tool.Ask("close"), "OK");
  std::string line;
  EXPECT_FALSE(client.ReadLine(line, std::chrono::seconds(5)));
  EXPECT_EQ(tool.Ask("exit"), "OK");
  EXPECT_EQ(tool.Wait(), 0);
}

// The entries the tool's own command line makes (as scripts/run makes them): the tool loads both
// add-ins, the connector finds its own and connects; removed, neither is loaded and the
// connector leaves the repository to its caller.
TEST(ToolWithAddinsTest, TheToolsOwnEntriesLoadBothAddinsAndLetTheConnectorConnect) {
  mt::testing::AddinLog log;  // no add-ins registered
  // Runs the tool to its end with these arguments and gives its exit code; the steps below compare
  // it with 0 for success and 2 for bad arguments.
  auto tlapp = [](const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{TLAPP_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return win::RunProcess(argv, std::chrono::seconds(60)).exitCode;
  };
  ASSERT_EQ(tlapp({"--addin", "Sysbrace", "Sysbrace.MainClass"}), 0);
  ASSERT_EQ(tlapp({"--addin", "Pickwell", "Pickwell.MainClass"}), 0);
  // A name without a class is refused, and the entry made just before stays as it was: the tool
  // still loads Pickwell below.
  EXPECT_EQ(tlapp({"--addin", "Pickwell"}), 2);
  std::string path = (valdo::testsupport::NewFolder("tool") / "project.qtl").string();
  mt::storage::BuildFixture(path, {.packages = 1, .requirements = 1});
  {
    // The block ends this tool process before the connector is tried.
    mt::testing::ChildProcess tool({TLAPP_PATH, path});
    auto ready = tool.ReadLine();
    ASSERT_TRUE(ready && ready->rfind("READY ", 0) == 0) << ready.value_or("<nothing>");
    EXPECT_EQ(tool.Ask("addins"),
              "OK ExcludeAddins\\t | loaded\\tPickwell\\tPickwell.MainClass | loaded\\tSysbrace\\tSysbrace.MainClass");
    CPipeClient client;
    EXPECT_TRUE(client.Connect("tl" + std::to_string(tool.Pid()), std::chrono::seconds(5)));
    EXPECT_EQ(tool.Ask("exit"), "OK");
    EXPECT_EQ(tool.Wait(), 0);
  }

  // RTLD_LOCAL keeps the connector's symbols out of the global scope, so both functions are
  // fetched by name.
  void* connector = dlopen(QUILLET_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(connector) << dlerror();
  auto connect = reinterpret_cast<com::IDispatch* (*)()>(dlsym(connector, "ConnectRepository"));
  auto close = reinterpret_cast<int32_t (*)()>(dlsym(connector, "CloseRepository"));
  ASSERT_TRUE(connect && close);
  {
    // The connector returns a reference that now belongs to the caller; AdoptRef takes it over
    // without adding another.
    com::ComPtr<com::IDispatch> repository = com::AdoptRef(connect());
    ASSERT_TRUE(repository) << "the connector did not connect";
    // The same two entries give another result here: the connector's repository excludes Pickwell
    // by name and loads only Sysbrace.
    EXPECT_EQ(com::GetProperty(repository.Get(), "AddinStatus").ToString(),
              "ExcludeAddins\tPickwell\n"
              "held\tPickwell\tPickwell.MainClass\texcluded by ExcludeAddins\n"
              "loaded\tSysbrace\tSysbrace.MainClass");
    close();
    com::CallMethod(repository.Get(), "Exit");
  }

  ASSERT_EQ(tlapp({"--remove-addin", "Sysbrace"}), 0);
  ASSERT_EQ(tlapp({"--remove-addin", "Pickwell"}), 0);
  EXPECT_FALSE(win::registry::KeyExists(win::Hive::CurrentUser, std::string(mt::kAddinsKey32) + "\\Sysbrace"));
  EXPECT_FALSE(win::registry::KeyExists(win::Hive::CurrentUser, std::string(mt::kAddinsKey32) + "\\Pickwell"));
  EXPECT_EQ(com::AdoptRef(connect()), nullptr) << "without its own add-in the connector gives none";
}

}  // namespace
}  // namespace dorvane::pickwell
