// Pointcall as its own process: its failures and exit codes, a selection in a main program
// that has the project open, and the start of one when none has.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <thread>

#include "apptesting.h"
#include "platform/win/process.h"
#include "platform/win/window_state.h"
#include "shell/pipe/pipeclient.h"
#include "testsupport/sandbox.h"

namespace {

namespace fs = std::filesystem;
namespace win = valdo::win;
using namespace std::chrono_literals;
using dorvane::testing::RunSqlite;

// Each test runs Pointcall as a child process on a private copy of the sample project and judges
// it by its exit code and captured output. Where a main program takes part, its pipe, named "dv"
// plus its process id, shows that it is up and how many are running. The fixture sets the
// environment the children inherit, and afterwards ends both the program a test started and one
// that Pointcall left running.
struct Outcome {
  int code = -1;
  std::string output;
};

// Waits for the program to end, and reads the output file only then. Each call gets a new folder,
// so the text of one run never mixes with another's.
Outcome RunTool(const std::string& program, const std::vector<std::string>& arguments, std::chrono::seconds limit = 60s) {
  fs::path out = valdo::testsupport::NewFolder("out") / "out.txt";
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  win::ProcessOptions options;
  options.outputFile = out.string();
  win::RunResult r = win::RunProcess(argv, limit, options);
  EXPECT_EQ(r.status, win::RunResult::Status::Exited);
  return {r.exitCode, valdo::testsupport::ReadFile(out)};
}

// Pointcall in a folder of its own with the library, and what else the case puts there.
fs::path Folder(bool library = true) {
  // Pointcall looks for the main program beside its own executable, so a copy in a new folder
  // finds none until a test puts one there.
  fs::path folder = valdo::testsupport::NewFolder("pointcall");
  fs::copy_file(POINTCALL_PATH, folder / "pointcall");
  if (library) fs::copy_file(RELAYBOX_LIBRARY, folder / "Relaybox.so");
  return folder;
}

// A copy of the sample project, which opens without asking anything.
std::string Sample(const std::string& name = "Shop.qtlx") {
  fs::path path = valdo::testsupport::NewFolder("project") / name;
  fs::copy_file(fs::path(DORVANE_PATH).parent_path() / "DorvaneSample.qtlx", path);
  // The copied file takes over the mode of the sample, which may be read-only, while the project
  // has to be writable for its owner.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  return path.string();
}

// The ordering makes the choice the same on each call when the project holds several requirements.
std::string RequirementId(const std::string& project) {
  return RunSqlite(project, "select \"Value\" from t_objectproperties where Property = 'RequirementID' "
                            "order by Object_ID limit 1");
}

class PointcallProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VALDO_DEBUG_OUTPUT", "1", 1);
    // Keeps the data that children store under the XDG data folder inside the sandbox, away from
    // the user's own.
    setenv("XDG_DATA_HOME", (valdo::testsupport::SandboxDir() / "data").c_str(), 1);
  }
  void TearDown() override {
    // An empty answer from Wait(0ms) means the program still runs; one that has already ended is
    // left alone.
    if (program_ && !program_->Wait(0ms)) program_->Terminate();
    // A main program started by Pointcall is not held by any Process object here, so it is found
    // through its pipe name: "dv4711" gives pid 4711.
    for (const std::string& name : dorvane::EnumeratePipes("dv")) {
      int pid = std::atoi(name.c_str() + 2);
      // One that Pointcall started: the main program of this build, nothing else.
      std::error_code ec;
      // A name without digits gives 0, and kill with 0 would signal the test's whole process
      // group. The link is compared so that only a process running this build's main program is
      // killed; if it can't be read, the path is empty and does not match.
      if (pid > 0 && pid != program_id_ &&
          fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == fs::path(DORVANE_PATH))
        kill(pid, SIGKILL);
    }
  }
  // Returns true once the program's pipe accepts a connection, which may take up to 60 seconds.
  // The id is stored first because the pipe name is built from it.
  bool StartProgram(const std::string& project) {
    win::ProcessOptions options;
    options.outputFile = log_.string();
    program_ = win::Process::Start({DORVANE_PATH, project}, options);
    program_id_ = program_->Id();
    dorvane::CPipeClient client;
    return client.Connect("dv" + std::to_string(program_id_), 60s);
  }
  std::string Log() { return valdo::testsupport::ReadFile(log_); }

  fs::path log_ = valdo::testsupport::NewFolder("run") / "log.txt";
  std::unique_ptr<win::Process> program_;
  // Stays 0 while the test has started no program itself; TearDown then passes over no pid on its
  // account.
  int program_id_ = 0;
};

TEST_F(PointcallProcess, FailuresAndTheirMessages) {
  std::string project = Sample();
  std::string id = RequirementId(project);
  ASSERT_FALSE(id.empty());
  fs::path noGuid = fs::path(valdo::testsupport::NewFolder("noguid")) / "NoGuid.qtlx";
  fs::copy_file(project, noGuid);
  // Leaves a project that opens normally but fails at the GUID query, the step after opening.
  RunSqlite(noGuid.string(), "delete from usys_system where Property = 'ProjectGUID'");
  // Refused for its extension alone, before the content is read.
  fs::path jet = valdo::testsupport::NewFolder("jet") / "Old.tlp";
  valdo::testsupport::WriteFile(jet, "Standard Jet DB");
  fs::path other = valdo::testsupport::NewFolder("other") / "notes.txt";
  valdo::testsupport::WriteFile(other, "text");

  fs::path folder = Folder();
  std::string pointcall = (folder / "pointcall").string();
  // The cases follow the order of Pointcall's own checks: argument count, opening, GUID, element.
  // The id with quotes in it is bound as a value and compared as a whole, so it matches no
  // requirement.
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{}, pointcall + " projectFilePath requirement_id [openFlag]\n"},
      {{project}, pointcall + " projectFilePath requirement_id [openFlag]\n"},
      {{jet.string(), id}, "Can't open Project\n"},
      {{other.string(), id}, "Can't open Project\n"},
      {{(folder / "missing.qtlx").string(), id}, "Can't open Project\n"},
      {{noGuid.string(), id}, "Can't find Project GUID\n"},
      {{project, id + "' or '1'='1"}, "Can't find Element ID\n"},
      {{project, "NO-SUCH-ID"}, "Can't find Element ID\n"},
  };
  for (const Case& c : cases) {
    Outcome o = RunTool(pointcall, c.arguments);
    EXPECT_EQ(o.code, 1) << c.error;
    // Searches instead of comparing whole texts, because a failed open also prints the database's
    // own reason.
    EXPECT_NE(o.output.find(c.error), std::string::npos) << o.output;
  }
  // The library is checked before anything else, so these otherwise good arguments still end in
  // the library message.
  Outcome o = RunTool((Folder(false) / "pointcall").string(), {project, id});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.output.find("Can't Load Library\n"), std::string::npos) << o.output;
}

TEST_F(PointcallProcess, SelectsAtOnceInTheProgramThatHasTheProjectOpen) {
  std::string project = Sample();
  std::string id = RequirementId(project);
  ASSERT_TRUE(StartProgram(project)) << Log();
  // Beside the real main program: a start would show as a second pipe.
  Outcome o = RunTool(POINTCALL_PATH, {project, id});
  EXPECT_EQ(o.code, 0) << o.output;
  // The result is logged by the receiving program, so it is looked for in that program's log, not
  // in Pointcall's output.
  EXPECT_NE(Log().find("CPipeReceiver::SelectRequirement RESULT [OK]"), std::string::npos) << Log();
  // Exactly the pipe of the program started above: no second one was launched.
  EXPECT_EQ(dorvane::EnumeratePipes("dv"), std::vector<std::string>{"dv" + std::to_string(program_id_)});
}

TEST_F(PointcallProcess, StartsTheProgramWhenNoneHasTheProjectAndSelectsOnceItAnswers) {
  std::string project = Sample();
  std::string id = RequirementId(project);
  // A program left from elsewhere would upset the pipe count at the end.
  ASSERT_TRUE(dorvane::EnumeratePipes("dv").empty());
  fs::path relative = fs::path(project).filename();
  win::ProcessOptions options;
  fs::path out = valdo::testsupport::NewFolder("out") / "out.txt";
  options.outputFile = out.string();
  // Pointcall joins the bare file name to its current folder, so it must run in the project's
  // folder.
  options.workingDirectory = fs::path(project).parent_path().string();
  // A path relative to the working folder, made absolute before it is handed on.
  win::RunResult r = win::RunProcess({POINTCALL_PATH, relative.string(), id, "0"}, 120s, options);
  ASSERT_EQ(r.status, win::RunResult::Status::Exited);
  std::string said = valdo::testsupport::ReadFile(out);
  EXPECT_EQ(r.exitCode, 0) << said;
  // Pointcall starts the main program without an output file of its own, and the program's log
  // lines are expected in Pointcall's output.
  EXPECT_NE(said.find("CPipeReceiver::SelectRequirement RESULT [OK]"), std::string::npos) << said;
  EXPECT_EQ(dorvane::EnumeratePipes("dv").size(), 1u);
}

TEST_F(PointcallProcess, AProgramThatNeverAnswersOrCannotStart) {
  std::string project = Sample();
  std::string id = RequirementId(project);
  fs::path folder = Folder();
  // No main program lies beside this copy, so the start itself fails and no polling takes place.
  Outcome o = RunTool((folder / "pointcall").string(), {project, id});
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(o.output.find("don't start Dorvane Instance(ShellExecute)\n"), std::string::npos) << o.output;

  // A program that starts and ends at once without opening a pipe, so the start succeeds and each
  // poll finds nothing.
  valdo::testsupport::WriteFile(folder / "dorvane", "#!/bin/sh\nexit 0\n");
  // Without the execute right the start would fail and give the other message.
  fs::permissions(folder / "dorvane", fs::perms::owner_all);
  // Three polls 20 ms apart take about 60 ms, where the defaults of 120 polls and 1000 ms would
  // take two minutes.
  setenv("VALDO_POINTCALL_POLLS", "3", 1);
  setenv("VALDO_POINTCALL_POLL_MS", "20", 1);
  o = RunTool((folder / "pointcall").string(), {project, id});
  // The settings live in the test process and would otherwise carry over to later tests.
  unsetenv("VALDO_POINTCALL_POLLS");
  unsetenv("VALDO_POINTCALL_POLL_MS");
  EXPECT_EQ(o.code, 1);
  // The line end matters: the message of a failed start has the same beginning but goes on with
  // "(ShellExecute)".
  EXPECT_NE(o.output.find("don't start Dorvane Instance\n"), std::string::npos) << o.output;
  EXPECT_EQ(o.output.find("(ShellExecute)"), std::string::npos) << o.output;
}

}  // namespace
