// The manager as the main program meets it: created by ProgID from the built module, driven
// through _TLManager and by name, against the modelling-tool stand-in "TL.Repository".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "logmonitor.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "platform/com/error.h"
#include "platform/com/factory.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "tessaly/manager.h"
#include "testsupport/sandbox.h"

using namespace tessaly;
using tessaly::testing::LogMonitor;
using valdo::com::ComPtr;
namespace fs = std::filesystem;
namespace registry = valdo::win::registry;
using valdo::win::Hive;

namespace {

// Goes through the registered ProgID, so the test gets whichever module is registered at that
// moment; the ModuleCopy tests rely on this.
ComPtr<_TLManager> NewManager() { return valdo::com::CreateInstance<_TLManager>(kProgIdTLManager); }

// Must name the same key that TLManager::Init reads, or the type library test would write a
// version nobody looks at.
std::string TypeLibKey() {
  return "SOFTWARE\\Classes\\Interface\\" + valdo::com::GuidToString(valdo::modeltool::IRepository::kIID) + "\\TypeLib";
}

// The text is also part of "TLErrHandler" and "MDACErrHandler", so failures of single Init steps
// are found as well as general ones.
std::vector<std::string> ErrorLines(const LogMonitor& monitor) { return monitor.LinesContaining("ErrHandler"); }

// The library version the stand-in reports to repository objects made from now on.
class LibraryVersion {
 public:
  // The variable has to be set before the repository is created, which happens inside Init, so the
  // object must be in scope by then. The destructor removes it, and later repositories report the
  // default again.
  explicit LibraryVersion(int version) { setenv("VALDO_TL_LIBRARY_VERSION", std::to_string(version).c_str(), 1); }
  ~LibraryVersion() { unsetenv("VALDO_TL_LIBRARY_VERSION"); }
};

}  // namespace

TEST(TLManager, ANewManagerHasNoLastError) {
  ComPtr<_TLManager> manager = NewManager();
  EXPECT_EQ(manager->GetLastError(), "");
  EXPECT_EQ(valdo::com::CallMethod(manager.Get(), "GetLastError").ToString(), "");
}

// With nothing opened, the release steps of Quit find nothing to do: no error text is stored and
// no line is logged.
TEST(TLManager, QuitBeforeInitDoesNothingThatFails) {
  LogMonitor monitor;
  ComPtr<_TLManager> manager = NewManager();
  manager->Quit();
  EXPECT_EQ(manager->GetLastError(), "");
  EXPECT_TRUE(monitor.Lines().empty());
}

TEST(TLManager, InitConnectsLogsAndQuitReleases) {
  LogMonitor monitor;
  ComPtr<_TLManager> manager = NewManager();
  ASSERT_TRUE(manager->Init()) << manager->GetLastError();
  EXPECT_EQ(manager->GetLastError(), "");
  EXPECT_EQ(manager->GetLibraryVersion(), 1628);
  // This copy of the log is taken before Quit, so lines.back() is the last line of Init.
  std::vector<std::string> lines = monitor.Lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "TLManager::Init() Start");
  EXPECT_EQ(lines[1], TESSALY_VERSION_LINE);
  EXPECT_EQ(lines[2], "Tessaly%Comments [Dorvane data-access library]");
  EXPECT_EQ(lines[3], "Tessaly%Test [True]");
  EXPECT_EQ(lines[4], "Tessaly%Test [False]");
  EXPECT_TRUE(monitor.WaitForLine("Tarvolin Version [1628]"));
  EXPECT_TRUE(monitor.WaitForLine("PROJECT_BROWSER_LOAD_TYPE is nothing (lazy load)"));
  EXPECT_EQ(lines.back(), "TLManager::Init finish []");
  manager->Quit();
  EXPECT_TRUE(ErrorLines(monitor).empty());
  EXPECT_EQ(manager->GetLastError(), "");
}

// The repository lives in the shared globals, so the second Init skips creating one. The start
// line appears once more, while "Open As New." may appear at most once over both calls.
TEST(TLManager, ASecondInitKeepsTheRepositoryAndSucceeds) {
  LogMonitor monitor;
  ComPtr<_TLManager> manager = NewManager();
  ASSERT_TRUE(manager->Init());
  size_t starts = monitor.LinesContaining("TLManager::Init() Start").size();
  ASSERT_TRUE(manager->Init());
  EXPECT_EQ(monitor.LinesContaining("TLManager::Init() Start").size(), starts + 1);
  EXPECT_LE(monitor.LinesContaining("Open As New.").size(), 1u);
  manager->Quit();
}

// 1500 is the lowest version accepted, so 1499 fails and 1500 passes. GetLibraryVersion reports
// 1499 even after the refusal, because Init stores the version before it compares it.
TEST(TLManager, LibraryVersionBelow1500IsRefused) {
  struct Case {
    int version;
    bool ok;
    const char* lastError;
  } cases[] = {{1499, false, "MSG:260"}, {1500, true, ""}, {1501, true, ""}};
  for (const Case& c : cases) {
    LibraryVersion version(c.version);
    ComPtr<_TLManager> manager = NewManager();
    EXPECT_EQ(manager->Init(), c.ok) << c.version;
    EXPECT_EQ(manager->GetLastError(), c.lastError) << c.version;
    EXPECT_EQ(manager->GetLibraryVersion(), c.version);
    // Quit drops the shared repository. Without it the next round would reuse the object made for
    // the previous version.
    manager->Quit();
  }
}

// Only the exact text "1.0" is refused. A missing value reads as empty text and passes, just like
// a value that is empty.
TEST(TLManager, TypeLibraryRegisteredAsVersion1IsRefused) {
  struct Case {
    const char* version;  // nullptr: no value
    bool ok;
    const char* lastError;
  } cases[] = {{nullptr, true, ""}, {"1.0", false, "MSG:641"}, {"1.1", true, ""}, {"", true, ""}};
  for (const Case& c : cases) {
    // Clears what the previous row wrote, so that the row without a value really has none.
    registry::DeleteTree(Hive::LocalMachine, TypeLibKey());
    if (c.version) registry::SetString(Hive::LocalMachine, TypeLibKey(), "Version", c.version);
    ComPtr<_TLManager> manager = NewManager();
    EXPECT_EQ(manager->Init(), c.ok) << (c.version ? c.version : "(none)");
    EXPECT_EQ(manager->GetLastError(), c.lastError);
    manager->Quit();
  }
}

// Creating the repository raises an error inside a guarded step of Init. Exactly one error line is
// expected: the step logs it, and the general failure hook adds none of its own.
TEST(TLManager, AnUnregisteredRepositoryClassFailsWithMsg459) {
  LogMonitor monitor;
  registry::DeleteTree(Hive::ClassesRoot, valdo::modeltool::kProgIdRepository);
  ComPtr<_TLManager> manager = NewManager();
  EXPECT_FALSE(manager->Init());
  EXPECT_EQ(manager->GetLastError(), "MSG:459");
  std::vector<std::string> errors = ErrorLines(monitor);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("TLManager::Init() TLErrHandler [", 0), 0u) << errors[0];
  manager->Quit();
}

// No Init runs here, so OutputTLVersion has to make a repository for itself. In the value {1, 7}
// the first byte alone decides, giving "pre load"; 0 and 2 both give "lazy load", and an empty
// value counts as no value.
TEST(TLManager, OutputTLVersionBeforeInitUsesARepositoryOfItsOwn) {
  struct Case {
    bool is64;
    std::vector<uint8_t> bytes;  // empty with present: an empty value
    bool present;
    const char* line;
  } cases[] = {
      {false, {}, false, "PROJECT_BROWSER_LOAD_TYPE is nothing (lazy load)"},
      {false, {}, true, "PROJECT_BROWSER_LOAD_TYPE is nothing (lazy load)"},
      {false, {1, 7}, true, "PROJECT_BROWSER_LOAD_TYPE is [1][pre load]"},
      {false, {0}, true, "PROJECT_BROWSER_LOAD_TYPE is [0][lazy load]"},
      {true, {2}, true, "PROJECT_BROWSER_LOAD_TYPE is [2][lazy load]"},
  };
  for (const Case& c : cases) {
    const char* key =
        c.is64 ? "Software\\Valdo Systems\\TL64\\TL\\OPTIONS" : "Software\\Valdo Systems\\TL400\\TL\\OPTIONS";
    const char* other =
        c.is64 ? "Software\\Valdo Systems\\TL400\\TL\\OPTIONS" : "Software\\Valdo Systems\\TL64\\TL\\OPTIONS";
    registry::DeleteTree(Hive::CurrentUser, key);
    // The other bitness's key says otherwise, so a read of the wrong key shows.
    registry::SetValue(Hive::CurrentUser, other, "PROJECT_BROWSER_LOAD_TYPE", valdo::win::RegistryValue::Binary({1}));
    if (c.present)
      registry::SetValue(Hive::CurrentUser, key, "PROJECT_BROWSER_LOAD_TYPE",
                         valdo::win::RegistryValue::Binary(c.bytes));
    LogMonitor monitor;
    ComPtr<_TLManager> manager = NewManager();
    // Set64BitTL only sets a shared flag to true, so the 64-bit row comes last; a 32-bit row
    // placed after it could read the TL64 key.
    if (c.is64) manager->Set64BitTL();
    manager->OutputTLVersion();
    // The whole log is compared, so an extra line, such as one from Init, would fail the test.
    EXPECT_EQ(monitor.Lines(), (std::vector<std::string>{"Tarvolin Version [1628]", c.line}));
  }
}

TEST(TLManager, StoreStringAndOtherMembersAreCallableByName) {
  ComPtr<valdo::com::IDispatch> manager = valdo::com::CreateInstance<valdo::com::IDispatch>(kProgIdTLManager);
  valdo::com::CallMethod(manager.Get(), "StoreString", {"ENGLISH"});
  // The handle is larger than 32 bits, so the call by name must accept a 64-bit argument.
  valdo::com::CallMethod(manager.Get(), "SetMainHWND", {int64_t{0x100000002}});
  valdo::com::CallMethod(manager.Get(), "Set64BitTL");
  // A Boolean result arrives as an automation Boolean, where true is -1 and not 1.
  EXPECT_EQ(valdo::com::CallMethod(manager.Get(), "Init").ToInt32(), -1);
  EXPECT_EQ(valdo::com::CallMethod(manager.Get(), "GetLibraryVersion").ToInt32(), 1628);
  EXPECT_EQ(valdo::com::GetDispId(manager.Get(), "Quit"), static_cast<int32_t>(TLManagerDispId::Quit));
  valdo::com::CallMethod(manager.Get(), "Quit");
}

// A copy of the module in a folder of its own, registered in this test's registry, with or
// without a connector library beside it.
class ModuleCopy : public ::testing::Test {
 protected:
  // Registers the copy in place of the built module, so the next NewManager loads it. The
  // connector is copied under the name "Quillet.so" whatever its source file is called, and
  // nullptr leaves the folder without one. Call it before creating a manager. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void Install(const char* connector) {
    fs::path folder = valdo::testsupport::NewFolder("module");
    fs::copy_file(TESSALY_MODULE_PATH, folder / "Tessaly.so");
    if (connector) fs::copy_file(connector, folder / "Quillet.so");
    valdo::win::RunResult r =
        valdo::win::RunProcess({REGSERVER_PATH, "/s", (folder / "Tessaly.so").string()}, std::chrono::seconds(60));
    // The exit code means something only if the process ended by itself within the 60 seconds, so
    // the status is checked first.
    ASSERT_EQ(r.status, valdo::win::RunResult::Status::Exited);
    ASSERT_EQ(r.exitCode, 0);
    callLog_ = valdo::testsupport::SandboxDir() / "connector-calls.txt";
    setenv("TESSALY_FAKE_CONNECTOR_LOG", callLog_.c_str(), 1);
  }
  // Environment variables outlive the test, so both are removed here, even when the test itself
  // set only one.
  void TearDown() override {
    unsetenv("TESSALY_FAKE_CONNECTOR_LOG");
    unsetenv("TESSALY_FAKE_CONNECTOR");
  }
  // One entry per line of the fake connector's log, in call order. A log that was never written
  // cannot be opened and gives an empty list.
  std::vector<std::string> ConnectorCalls() const {
    std::vector<std::string> calls;
    std::ifstream in(callLog_);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }

  // Set by Install; the fake connector learns the same path through the environment.
  fs::path callLog_;
};

// The connector's object is taken over, so no "Open As New." line may appear. CloseRepository must
// show up after Quit and not before.
TEST_F(ModuleCopy, TheConnectorsObjectIsUsedAndCloseRepositoryCalledAtQuit) {
  Install(FAKE_CONNECTOR_PATH);
  LogMonitor monitor;
  ComPtr<_TLManager> manager = NewManager();
  ASSERT_TRUE(manager->Init()) << manager->GetLastError();
  EXPECT_TRUE(monitor.LinesContaining("Open As New.").empty());
  EXPECT_EQ(ConnectorCalls(), std::vector<std::string>{"ConnectRepository"});
  manager->Quit();
  EXPECT_EQ(ConnectorCalls(), (std::vector<std::string>{"ConnectRepository", "CloseRepository"}));
  EXPECT_TRUE(ErrorLines(monitor).empty());
}

// A connector that answers without an object is not an error: Init creates the repository itself
// and notes that the connector did not open it. Quit therefore leaves CloseRepository alone, and
// the call log keeps its single entry.
TEST_F(ModuleCopy, AConnectorGivingNoneMakesInitCreateTheRepositoryAndQuitNotCloseIt) {
  Install(FAKE_CONNECTOR_PATH);
  setenv("TESSALY_FAKE_CONNECTOR", "none", 1);
  LogMonitor monitor;
  ComPtr<_TLManager> manager = NewManager();
  ASSERT_TRUE(manager->Init()) << manager->GetLastError();
  EXPECT_TRUE(monitor.WaitForLine("TLManager::Init() TL with Addin Open ERROR. Open As New."));
  manager->Quit();
  EXPECT_EQ(ConnectorCalls(), std::vector<std::string>{"ConnectRepository"});
}

// Unlike an answer without an object, a missing entry point raises an error, so Init stops with
// MSG:459 and does not reach the fall-back.
TEST_F(ModuleCopy, AConnectorLibraryWithoutTheExportFailsWithMsg459) {
  Install(FAKE_CONNECTOR_WITHOUT_EXPORTS_PATH);
  LogMonitor monitor;
  ComPtr<_TLManager> manager = NewManager();
  EXPECT_FALSE(manager->Init());
  EXPECT_EQ(manager->GetLastError(), "MSG:459");
  EXPECT_TRUE(monitor.WaitForLine(
      "TLManager::Init() TLErrHandler [453][Can't find DLL entry point ConnectRepository in Quillet.so]"));
}

// The build setting decides which outcome is right, so one of the two branches applies to a given
// build.
TEST_F(ModuleCopy, WithoutAConnectorLibrary) {
  Install(nullptr);
  LogMonitor monitor;
  ComPtr<_TLManager> manager = NewManager();
  if (TESSALY_CONNECTOR_IN_BUILD) {
    // The connector belongs to the build: its absence is a failure to start the tool.
    EXPECT_FALSE(manager->Init());
    EXPECT_EQ(manager->GetLastError(), "MSG:459");
    EXPECT_TRUE(monitor.WaitForLine("TLManager::Init() TLErrHandler [53][File not found: ", true));
  } else {
    // Until the connector is built, Init takes its fall-back.
    EXPECT_TRUE(manager->Init()) << manager->GetLastError();
    EXPECT_TRUE(monitor.WaitForLine("TLManager::Init() TL with Addin Open ERROR. Open As New."));
  }
  manager->Quit();
}
