// ConnectRepository and CloseRepository as the data-access library calls them: bound by name
// from the built library, against the registered "TL.Repository" and the test add-ins.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "connector_fixture.h"
#include "modeltool/storage/baseproject.h"
#include "platform/com/dispatch.h"
#include "platform/win/process.h"

namespace quillet::testing {
namespace {

namespace com = valdo::com;
using ConnectFn = com::IDispatch* (*)();
using CloseFn = int32_t (*)();
using Lines = std::vector<std::string>;

// CLSID of the test add-in "TLTest.AddinA" (modeltool/tests/test_addin.cpp).
constexpr const char* kTestAddinA = "{5A0C61E2-7D14-4B3E-8A55-102F9B3C6D01}";

// Binds the two exports by name for each test and prepares the registry for them. SetUp calls the
// base first, which empties both add-in keys, and then creates the options key, because a connect
// without that key gives no object. Each test registers its own add-ins after this.
class ConnectTest : public CleanRegistryTest {
 protected:
  void SetUp() override {
    library_ = dlopen(QUILLET_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library_) << dlerror();
    connect_ = reinterpret_cast<ConnectFn>(dlsym(library_, "ConnectRepository"));
    close_ = reinterpret_cast<CloseFn>(dlsym(library_, "CloseRepository"));
    ASSERT_TRUE(connect_ && close_);
    log_ = valdo::testsupport::NewFolder("log") / "addins.txt";
    setenv("VALDO_TEST_ADDIN_LOG", log_.c_str(), 1);
    CleanRegistryTest::SetUp();
    registry::CreateKey(Hive::CurrentUser, kToolOptionsKey32);
    // An option left by an earlier test would show up in the checks, so each test starts with the
    // value missing and sets its own when it needs one.
    registry::DeleteValue(Hive::CurrentUser, kToolOptionsKey32, kExcludeAddins);
    // The system's SysML add-in stands for itself here as the test add-in A.
    registry::SetString(Hive::ClassesRoot, std::string(kOwnAddinProgId) + "\\CLSID", "", kTestAddinA);
  }
  // The environment belongs to the process, so the log path would otherwise stay set for whatever
  // runs next.
  void TearDown() override { unsetenv("VALDO_TEST_ADDIN_LOG"); }

  // The export hands over a reference the caller owns; AdoptRef takes it without adding another,
  // where the helper program calls Release itself.
  com::ComPtr<com::IDispatch> Connect() { return com::AdoptRef(connect_()); }

  // A missing value gives nullopt and an empty one gives "". The tests depend on that difference
  // to tell an untouched registry from a restored one.
  std::optional<std::string> Exclude(const char* key = kToolOptionsKey32) {
    return registry::GetString(Hive::CurrentUser, key, kExcludeAddins);
  }

  // A log file that was never written cannot be opened and yields no lines, so an empty result
  // means that no test add-in was created.
  Lines Log() const {
    Lines lines;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  void* library_ = nullptr;
  ConnectFn connect_ = nullptr;
  CloseFn close_ = nullptr;
  std::filesystem::path log_;
};

// The library is built from code with more functions than these two; dlsym giving null shows that
// the internal names stay hidden.
TEST_F(ConnectTest, TheExportsAreFoundByNameAndNothingElseIs) {
  EXPECT_EQ(std::filesystem::path(QUILLET_PATH).filename(), "Quillet.so");
  EXPECT_EQ(close_(), 1);  // without a connect first
  EXPECT_EQ(dlsym(library_, "CollectAddinsToExclude"), nullptr);
  EXPECT_EQ(dlsym(library_, "SetRegValue"), nullptr);
}

// Of the four add-ins registered, the system's own and ToolSysML stay off the list, which leaves
// "Pickwell,Other": the machine's entry first, then the user's. The user's "Mine,Yours" is
// replaced during creation, not extended, so neither name appears in the status.
TEST_F(ConnectTest, OtherAddinsAreHeldBackWhileTheObjectIsCreatedAndTheOptionIsRestored) {
  RegisterAddin(Hive::LocalMachine, "Sysbrace", kOwnAddinProgId);
  RegisterAddin(Hive::LocalMachine, "Pickwell", "Pickwell.MainClass");
  RegisterAddin(Hive::LocalMachine, "ToolSysML", kToolSysMLProgId);
  RegisterAddin(Hive::CurrentUser, "Other", "TLTest.AddinB");
  registry::SetString(Hive::CurrentUser, kToolOptionsKey32, kExcludeAddins, "Mine,Yours");

  auto repository = Connect();
  ASSERT_TRUE(repository);
  // The status is read after the connect has returned, yet it shows the list that the object met
  // while it was created; the registry value itself is already restored by then.
  EXPECT_EQ(com::GetProperty(repository.Get(), "AddinStatus").ToString(),
            "ExcludeAddins\tPickwell,Other\n"
            "held\tPickwell\tPickwell.MainClass\texcluded by ExcludeAddins\n"
            "loaded\tSysbrace\tSysbrace.MainClass\n"
            // never listed, so the tool tries it (it is not installed here)
            "held\tToolSysML\tSysMLPlug.CSysMLPlug\tcannot be created [0x800401F3][The ProgID "
            "SysMLPlug.CSysMLPlug is not registered]\n"
            "held\tOther\tTLTest.AddinB\texcluded by ExcludeAddins");
  EXPECT_EQ(Exclude(), "Mine,Yours");
  EXPECT_EQ(Log(), Lines{"TLTest.AddinA created"});  // B was held back, never created

  // The loaded add-in hears of the project; the caller still owns the object after the close.
  std::string project = (valdo::testsupport::NewFolder("p") / "p.qtl").string();
  valdo::modeltool::storage::CreateBaseProject(project);
  ASSERT_TRUE(com::CallMethod(repository.Get(), "OpenFile", {com::Variant(project)}).ToBool());
  std::string guid = com::GetProperty(repository.Get(), "ProjectGUID").ToString();
  EXPECT_EQ(Log(), (Lines{"TLTest.AddinA created", "TLTest.AddinA TL_FileOpen " + guid}));
  EXPECT_EQ(close_(), 1);
  com::CallMethod(repository.Get(), "Exit");
  EXPECT_EQ(Log().back(), "TLTest.AddinA TL_FileClose");
}

// Two programs of the user connecting at the same moment: each holds the option replaced
// only while the other waits, so the user's own text is what stays.
TEST_F(ConnectTest, TwoConnectsAtOnceKeepTheUsersOption) {
  RegisterAddin(Hive::CurrentUser, "Sysbrace", kOwnAddinProgId);
  RegisterAddin(Hive::LocalMachine, "Pickwell", "Pickwell.MainClass");
  RegisterAddin(Hive::CurrentUser, "Other", "TLTest.AddinB");
  registry::SetString(Hive::CurrentUser, kToolOptionsKey32, kExcludeAddins, "Mine,Yours");
  // Whether the two programs really overlap depends on timing, so one round would prove little.
  for (int round = 0; round < 40; ++round) {
    std::vector<std::unique_ptr<valdo::win::Process>> programs;
    // Both are started before either is waited for; waiting inside this loop would run them one
    // after the other.
    for (int i = 0; i < 2; ++i) programs.push_back(valdo::win::Process::Start({CONNECT_HELPER_PATH, QUILLET_PATH}));
    // The helper exits with 0 only when it got an object; its codes 2 to 5 tell which step stopped
    // it.
    for (auto& program : programs) ASSERT_EQ(program->Wait(std::chrono::seconds(60)), 0) << "round " << round;
    ASSERT_EQ(Exclude(), "Mine,Yours") << "round " << round;
  }
}

// An empty list is still written, and a value that was missing before is restored as empty text,
// not deleted.
TEST_F(ConnectTest, WithNoOtherAddinsTheOptionIsEmptyWhileCreatedAndExistsAfterwards) {
  RegisterAddin(Hive::CurrentUser, "Sysbrace", kOwnAddinProgId);
  auto repository = Connect();
  ASSERT_TRUE(repository);
  EXPECT_EQ(com::GetProperty(repository.Get(), "AddinStatus").ToString(),
            "ExcludeAddins\t\nloaded\tSysbrace\tSysbrace.MainClass");
  EXPECT_EQ(Exclude(), "");  // did not exist before: now the empty text
}

TEST_F(ConnectTest, NothingHappensWithoutTheSystemsAddin) {
  // Differs from the system's ProgID only in the case of its first letter, so the match has to be
  // case-sensitive for this test to pass.
  RegisterAddin(Hive::LocalMachine, "Cased", "sysbrace.MainClass");
  RegisterAddin(Hive::CurrentUser, "Other", "TLTest.AddinB");
  EXPECT_FALSE(Connect());
  EXPECT_EQ(Exclude(), std::nullopt);  // the registry untouched
  EXPECT_TRUE(Log().empty());
}

TEST_F(ConnectTest, AMissingOptionsKeyMeansNoObject) {
  RegisterAddin(Hive::CurrentUser, "Sysbrace", kOwnAddinProgId);
  // Removes the key that SetUp has just created; the connect must fail without creating it again.
  registry::DeleteTree(Hive::CurrentUser, kToolOptionsKey32);
  EXPECT_FALSE(Connect());
  EXPECT_FALSE(registry::KeyExists(Hive::CurrentUser, kToolOptionsKey32));
  EXPECT_TRUE(Log().empty());  // nothing was created
}

TEST_F(ConnectTest, AFailedCreationStillRestoresTheOption) {
  RegisterAddin(Hive::CurrentUser, "Sysbrace", kOwnAddinProgId);
  RegisterAddin(Hive::CurrentUser, "Other", "TLTest.AddinB");
  registry::SetString(Hive::CurrentUser, kToolOptionsKey32, kExcludeAddins, "Mine");
  std::string key = std::string(kRepositoryProgId) + "\\CLSID";
  auto clsid = registry::GetString(Hive::ClassesRoot, key, "");
  ASSERT_TRUE(clsid);
  // Without its ProgID the repository cannot be created, so the connect fails after the option was
  // replaced. The CLSID was read beforehand because the registration is put back below for the
  // tests that follow.
  registry::DeleteTree(Hive::ClassesRoot, kRepositoryProgId);
  EXPECT_FALSE(Connect());
  EXPECT_EQ(Exclude(), "Mine");
  registry::SetString(Hive::ClassesRoot, key, "", *clsid);
}

TEST_F(ConnectTest, ALongUserOptionIsRestoredWhole) {
  RegisterAddin(Hive::CurrentUser, "Sysbrace", kOwnAddinProgId);
  std::string longList;
  // Ten names of 6 characters, ninety of 7 and 99 commas make 789 characters, or 1578 bytes in
  // UTF-16.
  for (int i = 0; i < 100; ++i) longList += (i ? "," : "") + std::string("Addin") + std::to_string(i);
  ASSERT_GT(longList.size(), 600u);  // beyond the 1024-byte buffer of ReadRegistryString
  registry::SetString(Hive::CurrentUser, kToolOptionsKey32, kExcludeAddins, longList);
  ASSERT_TRUE(Connect());
  EXPECT_EQ(Exclude(), longList);
}

TEST_F(ConnectTest, TheSixtyFourBitToolUsesItsOwnKeys) {
  // 0x8664 is the x64 machine type. The registered executable's header is what makes the connector
  // choose the 64-bit keys.
  RegisterTool(WriteExecutable("tl.exe", PeHeader(0x8664)));
  registry::CreateKey(Hive::CurrentUser, kToolOptionsKey64);
  RegisterAddin(Hive::LocalMachine, "Sysbrace", kOwnAddinProgId, kAddinsKey64, View::Registry64);
  RegisterAddin(Hive::CurrentUser, "Other", "TLTest.AddinB", kAddinsKey64);
  // Registered under the 32-bit key to show that it is not listed: the status below names Other
  // alone.
  RegisterAddin(Hive::CurrentUser, "ThirtyTwo", "TLTest.AddinB", kAddinsKey32);
  setenv("VALDO_TL_64BIT", "1", 1);  // the stand-in acts as the 64-bit tool too
  auto repository = Connect();
  // The environment and the tool registration are put back before the first ASSERT, which would
  // leave the test at once and skip them.
  unsetenv("VALDO_TL_64BIT");
  RegisterTool(TLAPP_PATH);
  ASSERT_TRUE(repository);
  EXPECT_EQ(com::GetProperty(repository.Get(), "AddinStatus").ToString(),
            "ExcludeAddins\tOther\nloaded\tSysbrace\tSysbrace.MainClass\nheld\tOther\tTLTest.AddinB\t"
            "excluded by ExcludeAddins");
  EXPECT_EQ(Exclude(kToolOptionsKey64), "");
  EXPECT_EQ(Exclude(kToolOptionsKey32), std::nullopt);
}

}  // namespace
}  // namespace quillet::testing
