// The modelling tool's executable, bitness and registry root, as registered for "TL.App".
#include "shell/toolinstallation.h"

#include <gtest/gtest.h>

#include "apptesting.h"

using namespace dorvane;
using dorvane::testing::PeExecutable;
using dorvane::testing::RegisterToolExecutable;

TEST(ToolInstallation, BitnessAndRegistryRootFollowTheExecutablesHeader) {
  // The logged value fits the low byte of the machine field in hexadecimal: 0x8664 gives 64 and
  // 0x014C gives 4c. The truncated file is registered and its path is returned, but without a
  // readable header it counts as not 64-bit and logs nothing.
  struct Case {
    const char* name;
    std::string bytes;  // empty: nothing registered
    bool is64;
    const char* machineLine;  // nullptr: none logged
  } cases[] = {
      {"x64", PeExecutable(0x8664), true, "CDorvaneApp::Is64BitTL [64]"},
      {"x86", PeExecutable(0x014C), false, "CDorvaneApp::Is64BitTL [4c]"},
      {"truncated", "MZ", false, nullptr},
      {"not_registered", "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the last case would still find the registration of the one before it.
    valdo::win::registry::DeleteTree(valdo::win::Hive::ClassesRoot, "TL.App");
    std::string path = c.bytes.empty() ? "" : RegisterToolExecutable(c.bytes);
    dorvane::testing::DebugLines debug;
    // A new object for each case, since it keeps its first answers.
    ToolInstallation tool;
    EXPECT_EQ(tool.GetCachedTLPath(), path) << "the quotes of the registration are removed";
    EXPECT_EQ(tool.Is64BitTL(), c.is64);
    // The 32-bit root is also the answer when the bitness cannot be determined.
    EXPECT_EQ(tool.GetTLRegistryPath("OPTIONS"),
              c.is64 ? "Software\\Valdo Systems\\TL64\\TL\\OPTIONS" : "Software\\Valdo Systems\\TL400\\TL\\OPTIONS");
    if (c.machineLine) {
      EXPECT_TRUE(debug.Has(c.machineLine));
    }
    // The bitness is needed for the registry path too, yet its line is logged only once.
    EXPECT_EQ(debug.Containing("Is64BitTL").size(), c.machineLine ? 1u : 0u);
  }
}

TEST(ToolInstallation, TheAnswersAreKeptAfterTheFirstLookUp) {
  RegisterToolExecutable(PeExecutable(0x8664));
  ToolInstallation tool;
  ASSERT_TRUE(tool.Is64BitTL());
  // From here a new look-up would find nothing, so correct answers can only be the kept ones. The
  // recorder starts afterwards and does not see the first look-up's line.
  valdo::win::registry::DeleteTree(valdo::win::Hive::ClassesRoot, "TL.App");
  dorvane::testing::DebugLines debug;
  EXPECT_TRUE(tool.Is64BitTL());
  // The path was never asked for before the deletion, so finding the bitness must have stored it
  // as well.
  EXPECT_FALSE(tool.GetCachedTLPath().empty());
  EXPECT_TRUE(debug.Lines().empty()) << "nothing is looked up again";
}

TEST(ToolInstallation, RegistryReadFailuresAreLoggedByKind) {
  using valdo::win::Hive;
  dorvane::testing::DebugLines debug;
  // A stale value shows that a failed read empties the output.
  std::string text = "old";
  EXPECT_FALSE(ToolInstallation::ReadRegistryString(Hive::CurrentUser, "Software\\Nowhere", 0, "", text));
  EXPECT_EQ(text, "");
  valdo::win::registry::SetString(Hive::CurrentUser, "Software\\Here", "Short", "abc");
  valdo::win::registry::SetString(Hive::CurrentUser, "Software\\Here", "Long", std::string(600, 'x'));
  EXPECT_FALSE(ToolInstallation::ReadRegistryString(Hive::CurrentUser, "Software\\Here", 0, "Missing", text));
  // At two bytes a character, 600 characters and the terminator need 1202 bytes.
  EXPECT_FALSE(ToolInstallation::ReadRegistryString(Hive::CurrentUser, "Software\\Here", 0, "Long", text))
      << "1024 bytes hold 511 characters and the terminator";
  EXPECT_TRUE(ToolInstallation::ReadRegistryString(Hive::CurrentUser, "Software\\Here", 0, "Short", text));
  EXPECT_EQ(text, "abc");
  // A missing key gives 1; a missing value and one that is too long both give 2. The successful
  // read logs nothing.
  EXPECT_EQ(debug.Lines(), (std::vector<std::string>{"REG Open Error 1", "REG Open Error 2", "REG Open Error 2"}));
}
