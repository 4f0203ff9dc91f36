// The connector's steps: the exclusion list, the registry functions and the tool's bitness.
#include <gtest/gtest.h>

#include "connector_fixture.h"

namespace quillet::testing {
namespace {

using List = std::vector<std::string>;

class CollectAddinsTest : public CleanRegistryTest {};

// Zed is registered before Alpha yet listed after it: the order within a root comes from the key
// enumeration, not from registration. The list holds subkey names, while the ProgID in the default
// value only decides what is left out.
TEST_F(CollectAddinsTest, ListsLocalMachineThenCurrentUserInEnumerationOrder) {
  RegisterAddin(Hive::LocalMachine, "Zed", "Other.Addin");
  RegisterAddin(Hive::LocalMachine, "Alpha", "");  // no default value: held back
  RegisterAddin(Hive::LocalMachine, "Own", kOwnAddinProgId);
  RegisterAddin(Hive::LocalMachine, "ToolSysML", kToolSysMLProgId);
  RegisterAddin(Hive::LocalMachine, "ToolUsdm", kToolUsdmProgId);
  RegisterAddin(Hive::LocalMachine, "Both", "Both.First");
  // The subkey name is already in the list from the local machine, so it is not added again
  // although the ProgIDs differ.
  RegisterAddin(Hive::CurrentUser, "Both", "Both.Second");
  // ProgIDs are compared exactly, so this spelling does not match kOwnAddinProgId and the name is
  // held back.
  RegisterAddin(Hive::CurrentUser, "Cased", "sysbrace.mainclass");  // not the system's add-in
  RegisterAddin(Hive::CurrentUser, "Late", "Late.Addin");

  List list;
  bool own = false;
  EXPECT_TRUE(CollectAddinsToExclude(Hive::LocalMachine, kAddinsKey32, View::Default, list, own));
  EXPECT_EQ(list, (List{"Alpha", "Both", "Zed"}));
  EXPECT_TRUE(own);
  // The same list and flag are passed on: this call appends to the names found before and leaves
  // the flag set, although this root has no own add-in.
  EXPECT_TRUE(CollectAddinsToExclude(Hive::CurrentUser, kAddinsKey32, View::Default, list, own));
  EXPECT_EQ(list, (List{"Alpha", "Both", "Zed", "Cased", "Late"}));
  EXPECT_EQ(JoinExcludeList(list), "Alpha,Both,Zed,Cased,Late");
}

TEST_F(CollectAddinsTest, TheOwnAddinOnlyUnderCurrentUserSetsTheFlag) {
  RegisterAddin(Hive::CurrentUser, "Sysbrace", kOwnAddinProgId);
  List list;
  bool own = false;
  DebugLines debug;
  // Nothing is registered below the local machine, so its key is missing and the call fails with
  // list and flag untouched; the other root can still be read.
  EXPECT_FALSE(CollectAddinsToExclude(Hive::LocalMachine, kAddinsKey32, View::Default, list, own));
  EXPECT_TRUE(debug.Has("REG Open Error 3"));
  EXPECT_FALSE(own);
  EXPECT_TRUE(CollectAddinsToExclude(Hive::CurrentUser, kAddinsKey32, View::Default, list, own));
  EXPECT_TRUE(own);
  EXPECT_TRUE(list.empty());
}

TEST_F(CollectAddinsTest, NamesAreJoinedWithCommasOnly) {
  const std::pair<List, std::string> cases[] = {
      {{}, ""}, {{"One"}, "One"}, {{"One", "Two", "Three"}, "One,Two,Three"}};
  for (const auto& [names, joined] : cases) EXPECT_EQ(JoinExcludeList(names), joined);
}

// A two-byte file, a program of another format and a missing path all answer false without
// raising; ConnectRepository picks its registry keys by this answer.
TEST(BitnessTest, OnlyAnX64HeaderMakesTheToolSixtyFourBit) {
  struct Case {
    const char* name;
    std::string path;
    bool is64;
  } cases[] = {
      {"x64", WriteExecutable("tl64.exe", PeHeader(0x8664)), true},
      {"x86", WriteExecutable("tl32.exe", PeHeader(0x014C)), false},
      {"offset_high_bits_ignored", WriteExecutable("high.exe", PeHeader(0x8664, 0x00010080)), true},
      {"truncated", WriteExecutable("short.exe", "MZ"), false},
      {"elf_program", TLAPP_PATH, false},
      {"missing", "/nonexistent/tl.exe", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTool64Bit(c.path), c.is64) << c.name;
}

TEST(RegistryFunctionsTest, GetTLPathFollowsTheLocalServerRegistration) {
  std::string tool = WriteExecutable("tl.exe", PeHeader(0x014C));
  DebugLines debug;
  std::string path;
  RegisterTool("\"" + tool + "\"");
  EXPECT_TRUE(GetTLPath(View::Default, path));
  EXPECT_EQ(path, tool);  // quotes removed
  EXPECT_TRUE(debug.Has("GetTLPath 0"));
  EXPECT_TRUE(GetTLPath(View::Registry64, path));
  EXPECT_TRUE(debug.Has("GetTLPath 256"));
  // The registration is complete but names no existing file, so the last check of GetTLPath fails
  // and the path found before must be emptied.
  RegisterTool("/nonexistent/tl.exe");
  EXPECT_FALSE(GetTLPath(View::Default, path));
  EXPECT_EQ(path, "");
  // Without this key the first of the two reads fails, before a class key is built.
  registry::DeleteTree(Hive::ClassesRoot, "TL.App");
  EXPECT_FALSE(GetTLPath(View::Default, path));
}

TEST(RegistryFunctionsTest, ReadRegistryStringKeepsTheBufferLimit) {
  const std::string key = "Software\\Test";
  // The longest text that fits: with its terminator it fills the 1024 bytes exactly, and 512
  // characters are two bytes too many.
  registry::SetString(Hive::CurrentUser, key, "fits", std::string(511, 'x'));
  registry::SetString(Hive::CurrentUser, key, "too_long", std::string(512, 'x'));
  registry::SetDword(Hive::CurrentUser, key, "number", 5);
  std::string text;
  DebugLines debug;
  EXPECT_TRUE(ReadRegistryString(Hive::CurrentUser, key, View::Default, "fits", text));
  EXPECT_EQ(text.size(), 511u);
  EXPECT_FALSE(ReadRegistryString(Hive::CurrentUser, key, View::Default, "too_long", text));
  EXPECT_EQ(text, "");
  // The key opens, so a value of another type ends in Error 2, just like a missing one.
  EXPECT_FALSE(ReadRegistryString(Hive::CurrentUser, key, View::Default, "number", text));
  EXPECT_FALSE(ReadRegistryString(Hive::CurrentUser, key, View::Default, "missing", text));
  EXPECT_TRUE(debug.Has("REG Open Error 2"));
  EXPECT_FALSE(ReadRegistryString(Hive::CurrentUser, "Software\\Nothing", View::Default, "", text));
  EXPECT_TRUE(debug.Has("REG Open Error 1"));
}

TEST(RegistryFunctionsTest, SetRegValueNeverCreatesTheKey) {
  DebugLines debug;
  // The key check comes before the write, so the failed call leaves no key behind; a key made
  // beforehand accepts the write.
  EXPECT_FALSE(SetRegValue(Hive::CurrentUser, "Software\\Missing", "V", "x"));
  EXPECT_TRUE(debug.Has("SetRegValue ERROR 1"));
  EXPECT_FALSE(registry::KeyExists(Hive::CurrentUser, "Software\\Missing"));
  registry::CreateKey(Hive::CurrentUser, "Software\\Present");
  EXPECT_TRUE(SetRegValue(Hive::CurrentUser, "Software\\Present", "V", "x"));
  EXPECT_EQ(registry::GetString(Hive::CurrentUser, "Software\\Present", "V"), "x");
}

}  // namespace
}  // namespace quillet::testing
