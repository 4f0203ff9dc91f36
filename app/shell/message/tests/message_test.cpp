// The message library and its binding, from another process as the selection tools use them:
// where the library is loaded from, and how the target is found among the servers of the
// pipe folder and spoken to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "shell/pipe/pipecommander.h"
#include "shell/pipe/pipelistener.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace win = valdo::win;
using namespace std::chrono_literals;

// Output of the probe started from a copy in folder, with the working directory given.
std::string RunProbe(const fs::path& folder, const std::vector<std::string>& args, const fs::path& cwd = {}) {
  // The child's /proc/self/exe names this copy, so the folder passed in is the one where
  // LibraryPath looks.
  fs::path probe = folder / "relay_probe";
  // copy_file throws when the target exists, and a test may run the probe from one folder several
  // times.
  if (!fs::exists(probe)) fs::copy_file(RELAY_PROBE, probe);
  fs::path out = valdo::testsupport::NewFolder("probe") / "out.txt";
  win::ProcessOptions options;
  options.outputFile = out.string();
  options.workingDirectory = cwd.string();
  std::vector<std::string> argv = {probe.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  win::RunResult r = win::RunProcess(argv, 60s, options);
  // EXPECT, as ASSERT needs a function returning void; after a failure the output still reaches
  // the caller. Exit code 0 covers a failed binding too: the probe then prints "init 0" and
  // returns 0.
  EXPECT_EQ(r.status, win::RunResult::Status::Exited);
  EXPECT_EQ(r.exitCode, 0);
  return valdo::testsupport::ReadFile(out);
}

// The folder holds the probe alone, so the file Init names does not exist. The captured output
// carries Init's debug text beside the probe's own line, hence searches instead of a whole
// comparison.
TEST(MessageBinding, FailsCleanlyWithoutTheLibrary) {
  fs::path bare = valdo::testsupport::NewFolder("bare");
  setenv("VALDO_DEBUG_OUTPUT", "1", 1);
  std::string out = RunProbe(bare, {"init"});
  EXPECT_NE(out.find("init 0"), std::string::npos) << out;
  EXPECT_NE(out.find("CMessage::Init LoadLibrary Fail"), std::string::npos) << out;
}

TEST(MessageBinding, LoadsOnlyFromTheProgramsOwnFolder) {
  fs::path program = valdo::testsupport::NewFolder("program");
  fs::path elsewhere = valdo::testsupport::NewFolder("elsewhere");
  fs::copy_file(RELAYBOX_LIBRARY, program / "Relaybox.so");
  fs::copy_file(RELAYBOX_LIBRARY, elsewhere / "Relaybox.so");
  // A decoy: this setting and the working directory of the run below both point to a folder with a
  // loadable copy.
  win::registry::SetString(win::Hive::CurrentUser, "Software\\Valdo Systems\\Dorvane", "Install Path",
                           elsewhere.string() + "/");
  std::string out = RunProbe(program, {"init"}, elsewhere);
  // The probe prints the file dladdr reports for a bound entry point, which tells the two
  // identical copies apart.
  EXPECT_EQ(out.substr(0, out.find('\n')), "init 1 " + (program / "Relaybox.so").string()) << out;

  // Nothing in the program's folder: neither the setting's folder nor the working directory
  // stands in.
  fs::path bare = valdo::testsupport::NewFolder("bare");
  EXPECT_EQ(RunProbe(bare, {"init"}, elsewhere).substr(0, 6), "init 0");
}

TEST(MessageBinding, ALibraryWithoutAllNineEntryPointsIsRefused) {
  fs::path program = valdo::testsupport::NewFolder("program");
  fs::copy_file(OTHER_LIBRARY, program / "Relaybox.so");  // loads, but exports none of them
  setenv("VALDO_DEBUG_OUTPUT", "1", 1);
  std::string out = RunProbe(program, {"init"});
  EXPECT_NE(out.find("init 0"), std::string::npos) << out;
  // Neither debug text may appear: the load worked, so Init must have answered false at its check
  // of the resolved names.
  EXPECT_EQ(out.find("CMessage::Init LoadLibrary Fail"), std::string::npos) << "it did load";
  EXPECT_EQ(out.find("CMessage::Init Success"), std::string::npos);
}

// A server of the pipe convention answering for one project and recording what it was asked.
class FakeServer : public IPipeCommander {
 public:
  // Listening begins in the constructor, so a server can be asked as soon as it is declared.
  FakeServer(const std::string& name, std::string guid) : guid_(std::move(guid)), listener_(name, this) {
    EXPECT_TRUE(listener_.Start()) << name;
  }
  void OnRecvData(const std::string& request, std::string& reply) override {
    {
      // Recorded before the answer is chosen, so requests answered NG are in the list too.
      std::lock_guard lock(m_);
      requests_.push_back(request);
    }
    if (request == "GetOpenedProjectGUID")
      reply = "OK," + guid_;
    else if (request.rfind("SelectRequirement,", 0) == 0 || request.rfind("UpdateRequirement,", 0) == 0)
      reply = "OK";
    else
      reply = "NG";
  }
  void PreWork1() override {}
  void ReleaseListenerInterface() override {}
  void PreWork2() override {}
  void PostWork2() override {}
  // Ends the server, so call it after the last probe run. Stop comes before the lock because a
  // request still being answered needs m_ to finish.
  std::vector<std::string> Requests() {
    listener_.Stop();  // every connection answered and ended
    std::lock_guard lock(m_);
    return requests_;
  }

 private:
  std::string guid_;
  std::mutex m_;
  std::vector<std::string> requests_;
  // Declared last, so it is built after and destroyed before the guid, mutex and list that
  // OnRecvData uses.
  CPipeListener listener_;
};

class RelayTargets : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = valdo::testsupport::NewFolder("program");
    fs::copy_file(RELAYBOX_LIBRARY, folder_ / "Relaybox.so");
  }
  // Keeps names apart between test processes as long as n stays within 0 to 9: process 4321 with n
  // 2 gives "dv43212", and process 4322 starts at "dv43220".
  static std::string Name(const char* prefix, int n) { return prefix + std::to_string(getpid() * 10 + n); }
  fs::path folder_;
};

// The project is asked for in lower case while target answers in upper case, so the match must
// ignore case. The lookalike would match too if it were asked, but "dvx" has a letter where the
// digits should begin. SetForeground gets NG from FakeServer, yet "foreground 1" is expected: its
// result does not hang on the answer.
TEST_F(RelayTargets, TheServerOfTheProjectIsFoundAndAskedInItsOrder) {
  FakeServer other(Name("dv", 1), "{AAAAAAAA-0000-0000-0000-000000000001}");
  FakeServer target(Name("dv", 2), "{BBBBBBBB-0000-0000-0000-000000000002}");
  FakeServer lookalike(Name("dvx", 3), "{bbbbbbbb-0000-0000-0000-000000000002}");
  std::string out = RunProbe(folder_, {"select", "{bbbbbbbb-0000-0000-0000-000000000002}", "12", "1"});
  EXPECT_EQ(out, "find 1\nselect 1\nforeground 1\n");
  EXPECT_EQ(other.Requests(), std::vector<std::string>{"GetOpenedProjectGUID"});
  EXPECT_EQ(target.Requests(),
            (std::vector<std::string>{"GetOpenedProjectGUID", "SelectRequirement,12,1", "SetForeground"}));
  EXPECT_TRUE(lookalike.Requests().empty()) << "no process id after the prefix: not a server of the convention";
}

// The trailing "0" still sends the probe through SelectRequirementEx; the flag must then drop the
// last field, giving "SelectRequirement,5" and not "SelectRequirement,5,0".
TEST_F(RelayTargets, WithoutTheOpenFlagTheRequestHasNoPage) {
  FakeServer target(Name("dv", 1), "{C}");
  EXPECT_EQ(RunProbe(folder_, {"select", "{c}", "5", "0"}), "find 1\nselect 1\nforeground 1\n");
  EXPECT_EQ(target.Requests(), (std::vector<std::string>{"GetOpenedProjectGUID", "SelectRequirement,5", "SetForeground"}));
}

// Three runs leave two requests: the first and third ask the server and get the wrong project,
// while the second looks for "tl" and must not contact a "dv" server at all.
TEST_F(RelayTargets, NothingIsFoundForAnotherProjectOrAnotherPrefix) {
  FakeServer server(Name("dv", 1), "{D}");
  EXPECT_EQ(RunProbe(folder_, {"find", "{E}", "dv"}), "find 0\n");
  EXPECT_EQ(RunProbe(folder_, {"find", "{D}", "tl"}), "find 0\n") << "no selection add-in runs";
  EXPECT_EQ(RunProbe(folder_, {"select", "{E}", "5"}), "find 0\n");
  EXPECT_EQ(server.Requests(), (std::vector<std::string>{"GetOpenedProjectGUID", "GetOpenedProjectGUID"}));
}

// SelectItem is answered NG and UpdateRequirement OK. If the unread NG were taken as the answer to
// the second request, the probe would print "update 0".
TEST_F(RelayTargets, ALineSentWithoutReadingDoesNotTakeTheNextAnswer) {
  FakeServer addin(Name("tl", 1), "{F}");
  EXPECT_EQ(RunProbe(folder_, {"line", "{F}", "tl", "SelectItem,{G}"}), "find 1\nline 1\nupdate 1\n")
      << "the answer to SelectItem (NG) is read past; UpdateRequirement gets its own OK";
  EXPECT_EQ(addin.Requests(), (std::vector<std::string>{"GetOpenedProjectGUID", "SelectItem,{G}", "UpdateRequirement,7"}));
}

}  // namespace
}  // namespace dorvane
