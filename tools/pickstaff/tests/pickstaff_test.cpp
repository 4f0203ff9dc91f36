// Pickstaff as its own process: the argument and exit-code table, and a selection in the
// running tool through its selection add-in.
#include <gtest/gtest.h>

#include <filesystem>

#include "addin_fixture.h"
#include "child_process.h"
#include "modeltool/repository.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"

namespace {

namespace fs = std::filesystem;
namespace mt = valdo::modeltool;
namespace win = valdo::win;
using namespace std::chrono_literals;

struct Outcome {
  int code = -1;
  std::string output;
};

Outcome RunTool(const std::string& program, const std::vector<std::string>& arguments) {
  fs::path out = valdo::testsupport::NewFolder("out") / "out.txt";
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  win::ProcessOptions options;
  options.outputFile = out.string();
  win::RunResult r = win::RunProcess(argv, 60s, options);
  EXPECT_EQ(r.status, win::RunResult::Status::Exited);
  std::string text = valdo::testsupport::ReadFile(out);
  // Only the program's own lines: the library's debugger lines are not part of the table.
  std::string own;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos + 1);
    if (line.find("ibrary Init") != std::string::npos) own += line;
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return {r.exitCode, own};
}

TEST(PickstaffProcess, ArgumentCountsAndAMissingLibrary) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string output;
  } cases[] = {
      {{}, 1, ""},
      {{"{GUID}"}, 1, ""},
      {{"a", "1", "2", "3"}, 1, ""},
  };
  for (const Case& c : cases) {
    Outcome o = RunTool(PICKSTAFF_PATH, c.arguments);
    EXPECT_EQ(o.code, c.code) << c.arguments.size();
    EXPECT_EQ(o.output, c.output);
  }
  // Alone in a folder, without the library beside it.
  fs::path alone = valdo::testsupport::NewFolder("alone") / "pickstaff";
  fs::copy_file(PICKSTAFF_PATH, alone);
  Outcome o = RunTool(alone.string(), {"{GUID}", "1"});
  EXPECT_EQ(o.code, 3);
  EXPECT_EQ(o.output, "Message Library Init Failed\n");
  // With the library and no tool running: handed over, so 0.
  o = RunTool(PICKSTAFF_PATH, {"{00000000-0000-0000-0000-000000000000}", "x"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(o.output, "message Library Init OK\n");
}

TEST(PickstaffProcess, SelectsInTheRunningToolAndBringsItForwardWithAThirdArgument) {
  mt::testing::AddinLog log;
  mt::testing::RegisterAddin(win::Hive::CurrentUser, "Pickwell", "Pickwell.MainClass");
  std::string path = (valdo::testsupport::NewFolder("tool") / "project.qtl").string();
  auto project = mt::storage::BuildFixture(path, {.packages = 1, .requirements = 2});
  auto repo = mt::CreateRepository();
  ASSERT_TRUE(repo->OpenFile(path));
  std::string guid = repo->get_ProjectGUID();
  std::string first = std::to_string(project.requirementIds[0]), second = std::to_string(project.requirementIds[1]);
  std::string firstGuid = repo->GetElementByID(std::stoi(first))->get_ElementGUID();
  std::string secondGuid = repo->GetElementByID(std::stoi(second))->get_ElementGUID();
  repo->CloseFile();

  mt::testing::ChildProcess tool({TLAPP_PATH, path});
  auto ready = tool.ReadLine();
  ASSERT_TRUE(ready && ready->rfind("READY ", 0) == 0) << ready.value_or("<nothing>");
  std::string cover = tool.Ask("cover");
  std::string main = tool.Ask("mainwindow");

  // A number outside the 32-bit range sends 0, which selects nothing, not the element it wraps to.
  EXPECT_EQ(RunTool(PICKSTAFF_PATH, {guid, std::to_string(project.requirementIds[0] + (int64_t{1} << 32))}).code, 0);
  EXPECT_EQ(tool.Ask("selections"), "OK");

  EXPECT_EQ(RunTool(PICKSTAFF_PATH, {guid, first}).code, 0);
  EXPECT_EQ(tool.Ask("selections"), "OK Element:" + first + ":" + firstGuid);
  EXPECT_EQ(tool.Ask("foreground"), cover);  // two arguments: not brought forward

  EXPECT_EQ(RunTool(PICKSTAFF_PATH, {guid, second, "0"}).code, 0);
  EXPECT_EQ(tool.Ask("selections"), "OK Element:" + first + ":" + firstGuid + " Element:" + second + ":" + secondGuid);
  EXPECT_EQ(tool.Ask("foreground"), main);
  EXPECT_EQ(tool.Ask("exit"), "OK");
  EXPECT_EQ(tool.Wait(), 0);
}

}  // namespace
