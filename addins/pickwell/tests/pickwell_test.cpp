// Pickwell in process: its command table over a real repository and the real pipe.
#include <gtest/gtest.h>

#include <mutex>

#include "modeltool/repository.h"
#include "modeltool/storage/fixture.h"
#include "pickwell.h"
#include "platform/com/guid.h"
#include "platform/win/registry.h"
#include "platform/win/window_endpoint.h"
#include "platform/win/window_state.h"
#include "shell/pipe/pipeclient.h"
#include "testsupport/sandbox.h"

namespace dorvane::pickwell {
namespace {

namespace com = valdo::com;
namespace mt = valdo::modeltool;
namespace win = valdo::win;
using com::ComPtr;
using com::Variant;
using Ids = std::vector<com::DISPID>;

TEST(SplitStringTest, PiecesAsTheProtocolCountsThem) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {{"", {}}, {"a", {"a"}}, {"a,b", {"a", "b"}}, {",a", {"", "a"}}, {"a,,b", {"a", "", "b"}}, {"a,", {"a"}}};
  for (const Case& c : cases) {
    // The piece already in the list shows that SplitString appends and does not clear what the
    // caller has.
    std::vector<std::string> pieces{"kept"};
    SplitString(c.text, ",", pieces);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(pieces, expected) << c.text;
  }
}

// The repository as the add-in sees it, with the DISPIDs of the calls that reach it.
class CountingRepository final : public com::ComObject<com::IDispatch> {
 public:
  // Sits between the receiver and the real repository. The tests' own calls go to repo_ directly
  // and are therefore not recorded.
  explicit CountingRepository(ComPtr<com::IDispatch> real) : real_(std::move(real)) {}
  com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID& id) override { return real_->GetIDsOfNames(name, id); }
  com::HRESULT Invoke(com::DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                      com::ExcepInfo* excep) override {
    {
      // Calls arrive on a pipe thread while the test thread reads the list through Take, so both
      // hold the lock.
      std::lock_guard lock(mutex_);
      // Recorded before it is forwarded, so a call that fails in the real repository counts too.
      ids_.push_back(id);
    }
    return real_->Invoke(id, flags, args, result, excep);
  }
  // Hands over the list and leaves it empty, so each command is compared with its own calls only.
  Ids Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(ids_, {});
  }

 private:
  ComPtr<com::IDispatch> real_;
  std::mutex mutex_;
  Ids ids_;
};

// Builds a stored project with two requirements and a diagram, opens it, and puts a receiver with
// a connected client in front of it. The requests travel through the real pipe, while the
// repository lives in the test process, where its state can be checked.
class PickwellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("pickwell") / "project.qtl").string();
    project_ = mt::storage::BuildFixture(path_, {.packages = 1, .requirements = 2, .tagsPerRequirement = 2,
                                                 .relations = 0, .historyPerRequirement = 0});
    repo_ = mt::CreateRepository();
    ASSERT_TRUE(repo_->OpenFile(path_)) << repo_->GetLastError();
    auto package = repo_->GetPackageByID(static_cast<int32_t>(project_.rootPackageId));
    diagram_ = package->get_Diagrams()->AddNew("View", "Logical").As<mt::IDiagram>();
    diagram_->Update();
    // The wrapper has to be in place before the receiver is made, because the receiver keeps the
    // pointer it is given.
    counting_ = com::MakeCom<CountingRepository>(ComPtr<com::IDispatch>(repo_));
    receiver_ = std::make_unique<CPipeReceiver>(ComPtr<com::IDispatch>(counting_));
    ASSERT_TRUE(receiver_->Listening());
    ASSERT_TRUE(client_.Connect(receiver_->PipeName(), std::chrono::seconds(5)));
  }
  // Sends one line and waits for its one reply. The time limit turns a missing reply into a failed
  // test instead of a hang.
  std::string Ask(const std::string& line) {
    EXPECT_TRUE(client_.Write(line));
    std::string reply;
    EXPECT_TRUE(client_.ReadLine(reply, std::chrono::seconds(10)));
    return reply;
  }

  std::string path_;
  mt::storage::FixtureProject project_;
  ComPtr<mt::IRepository> repo_;
  ComPtr<mt::IDiagram> diagram_;
  ComPtr<CountingRepository> counting_;
  // Members are destroyed in reverse order: the client goes first, then the receiver with its
  // threads, then the test's references to the repositories.
  std::unique_ptr<CPipeReceiver> receiver_;
  CPipeClient client_;
};

// Checks each reply together with the exact DISPIDs that reached the repository, in order. An
// empty list means the request was refused before any call to the tool. The large numbers are
// chosen to wrap: for id 5, 4294967301 and -4294967291 both become 5 when cut to 32 bits, so a
// plain cast would select the element.
TEST_F(PickwellTest, CommandTable) {
  using R = mt::IRepository;
  const std::string guid = repo_->get_ProjectGUID();
  const std::string element = std::to_string(project_.requirementIds[0]);
  const std::string elementGuid = repo_->GetElementByID(static_cast<int32_t>(project_.requirementIds[0]))->get_ElementGUID();
  // Well formed but owned by nothing in the project, so all five lookups run and the selection is
  // never called.
  const std::string nothing = "{00000000-0000-0000-0000-000000000001}";
  struct Case {
    std::string request, reply;
    Ids calls;
  } cases[] = {
      {"GetOpenedProjectGUID", "OK," + guid, {R::idProjectGUID}},
      {"GetOpenedProjectGUID,x,y", "OK," + guid, {R::idProjectGUID}},
      {"getopenedprojectguid", "NG,Command Not Found", {}},
      {"Nonsense", "NG,Command Not Found", {}},
      {"SelectRequirement," + element, "OK", {R::idGetElementByID, R::idSelectInTool}},
      {"SelectRequirement, " + element + ",more", "OK", {R::idGetElementByID, R::idSelectInTool}},
      {"SelectRequirement,0", "NG", {}},
      {"SelectRequirement,abc", "NG", {}},
      {"SelectRequirement", "NG", {}},
      {"SelectRequirement,999999", "NG", {R::idGetElementByID}},
      // Outside the 32-bit range: not a number, never the element it would wrap to.
      {"SelectRequirement," + std::to_string(project_.requirementIds[0] + (int64_t{1} << 32)), "NG", {}},
      {"SelectRequirement,-" + std::to_string((int64_t{1} << 32) - project_.requirementIds[0]), "NG", {}},
      {"SelectRequirement,99999999999999999999", "NG", {}},
      {"SelectItem," + diagram_->get_DiagramGUID(), "OK",
       {R::idGetPackageByGuid, R::idGetElementByGuid, R::idGetDiagramByGuid, R::idSelectInTool}},
      {"SelectItem," + elementGuid, "OK", {R::idGetPackageByGuid, R::idGetElementByGuid, R::idSelectInTool}},
      {"SelectItem," + project_.rootPackageGuid, "OK", {R::idGetPackageByGuid, R::idSelectInTool}},
      {"SelectItem," + nothing, "NG",
       {R::idGetPackageByGuid, R::idGetElementByGuid, R::idGetDiagramByGuid, R::idGetAttributeByGuid,
        R::idGetMethodByGuid}},
      {"SelectItem", "NG", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(c.request), c.reply) << c.request;
    // Read after the reply has arrived, when the calls made for this request are over.
    EXPECT_EQ(counting_->Take(), c.calls) << c.request;
  }
  // The wrapper only shows that calls were made; the history shows that the real repository
  // selected the right objects.
  std::string history = repo_->get_SelectionHistory();
  EXPECT_NE(history.find("Element:" + element + ":" + elementGuid), std::string::npos) << history;
  EXPECT_NE(history.find("Diagram:"), std::string::npos) << history;
}

// A line feed after a carriage return must not count as a line of its own. An empty request would
// bring an extra "NG" between the two replies, and a line feed left on the second request would
// make it "NG,Command Not Found".
TEST_F(PickwellTest, LinesEndedByCarriageReturnAloneOrWithLineFeed) {
  const std::string guid = repo_->get_ProjectGUID();
  // One write: "GetOpenedProjectGUID\r\nGetOpenedProjectGUID\r" (the client adds the last CR).
  ASSERT_TRUE(client_.Write("GetOpenedProjectGUID\r\nGetOpenedProjectGUID"));
  std::string first, second;
  ASSERT_TRUE(client_.ReadLine(first, std::chrono::seconds(10)));
  ASSERT_TRUE(client_.ReadLine(second, std::chrono::seconds(10)));
  EXPECT_EQ(first, "OK," + guid);
  EXPECT_EQ(second, "OK," + guid);
  ASSERT_TRUE(client_.Write("GetOpenedProjectGUID\rNonsense"));
  ASSERT_TRUE(client_.ReadLine(first, std::chrono::seconds(10)));
  ASSERT_TRUE(client_.ReadLine(second, std::chrono::seconds(10)));
  EXPECT_EQ(first, "OK," + guid);
  EXPECT_EQ(second, "NG,Command Not Found");
}

TEST_F(PickwellTest, SetForegroundBringsTheToolsMainWindowForward) {
  EXPECT_EQ(Ask("SetForeground"), "NG");  // no window of the tool in this process
  win::WindowEndpoint window("TLMainWindow", "Tarvolin", [](const win::WindowMessage&) -> win::LRESULT { return 0; });
  win::WindowEndpoint other("Other", "Other", [](const win::WindowMessage&) -> win::LRESULT { return 0; });
  // Puts another window in front first, so the final check cannot pass just because the tool's
  // window was there already.
  win::SetForegroundWindow(other.Handle());
  mt::SetToolMainWindow(window.Handle());
  EXPECT_EQ(Ask("SetForeground"), "OK");
  EXPECT_EQ(win::GetForegroundWindow(), window.Handle());
  // The main window is a setting outside the fixture, so it is cleared here before its window
  // object goes.
  mt::SetToolMainWindow(0);
}

TEST_F(PickwellTest, ClosingWhileAClientIsConnectedEndsTheConnection) {
  EXPECT_EQ(Ask("GetOpenedProjectGUID"), "OK," + repo_->get_ProjectGUID());
  CPipeClient idle;
  // This client never sends anything, so its connection is still waiting for a first request when
  // the receiver goes.
  ASSERT_TRUE(idle.Connect(receiver_->PipeName(), std::chrono::seconds(5)));
  receiver_.reset();  // returns although both clients are still connected
  std::string line;
  EXPECT_FALSE(client_.ReadLine(line, std::chrono::seconds(5)));
  EXPECT_FALSE(idle.ReadLine(line, std::chrono::seconds(5)));
  CPipeClient late;
  // Nothing serves the name any more. The wait is short because failure is the expected result.
  EXPECT_FALSE(late.Connect("tl" + std::to_string(::getpid()), std::chrono::milliseconds(200)));
}

// Drives the class as a dispatch client does, by number: 1 opens and 2 closes, as in
// CMainClass::Table.
TEST(PickwellClassTest, FileOpenServesAndFileCloseStops) {
  auto path = (valdo::testsupport::NewFolder("pickwell") / "project.qtl").string();
  mt::storage::BuildFixture(path, {.packages = 1, .requirements = 1});
  auto repo = mt::CreateRepository();
  ASSERT_TRUE(repo->OpenFile(path));
  auto addin = com::MakeCom<CMainClass>();
  com::Invoke(addin.Get(), 1, com::DISPATCH_METHOD, {Variant(ComPtr<com::IDispatch>(repo))});
  com::Invoke(addin.Get(), 1, com::DISPATCH_METHOD, {Variant(ComPtr<com::IDispatch>(repo))});  // replaces
  ASSERT_NE(addin->Receiver(), nullptr);
  EXPECT_TRUE(addin->Receiver()->Listening());
  CPipeClient client;
  // Connecting after the second open shows that the new receiver could take the name its
  // predecessor had used.
  ASSERT_TRUE(client.Connect("tl" + std::to_string(::getpid()), std::chrono::seconds(5)));
  client.Write("GetOpenedProjectGUID");
  std::string reply;
  ASSERT_TRUE(client.ReadLine(reply, std::chrono::seconds(10)));
  EXPECT_EQ(reply, "OK," + repo->get_ProjectGUID());
  com::Invoke(addin.Get(), 2, com::DISPATCH_METHOD, {Variant(ComPtr<com::IDispatch>(repo))});
  EXPECT_EQ(addin->Receiver(), nullptr);
  EXPECT_FALSE(client.ReadLine(reply, std::chrono::seconds(5)));

  // An object that is not the tool's repository: served, but every lookup answers NG.
  com::Invoke(addin.Get(), 1, com::DISPATCH_METHOD, {Variant(ComPtr<com::IDispatch>(addin))});
  ASSERT_TRUE(client.Connect("tl" + std::to_string(::getpid()), std::chrono::seconds(5)));
  client.Write("GetOpenedProjectGUID");
  ASSERT_TRUE(client.ReadLine(reply, std::chrono::seconds(10)));
  // The receiver holds a null repository, so GetOpenedProjectGUID answers before it calls
  // anything.
  EXPECT_EQ(reply, "NG");
}

// Reads the class entry without registering anything itself, so the registration must have run
// before the test. "Free" is the threading model given in the module's class entry; it lets COM
// create the object in the multithreaded apartment.
TEST(PickwellRegistrationTest, TheBuildRegistersTheClassFreeThreaded) {
  const std::string key = "CLSID\\" + com::GuidToString(kClsidMainClass) + "\\InprocServer32";
  EXPECT_EQ(win::registry::GetString(win::Hive::ClassesRoot, key, "ThreadingModel"), "Free");
}

}  // namespace
}  // namespace dorvane::pickwell
