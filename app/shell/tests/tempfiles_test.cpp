#include "shell/tempfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/win/temp_files.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;

TEST(TempFilesTest, NamesLiveInAPrivateFolderOfThisProcessAndExitRemovesOnlyIt) {
  // Another instance's file in the shared temporary folder, named as the old scheme did.
  std::string other = valdo::win::GetTempFileName("", "dv");
  std::string folder = ProcessTempFolder();
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(folder.find("dorvane-" + std::to_string(::getpid()) + "-"), std::string::npos);

  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    std::string name = MakeTempFileName();
    EXPECT_EQ(name.rfind(folder, 0), 0u) << name;
    EXPECT_TRUE(fs::exists(name + ".tmp"));  // reserved
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 50u);
  std::ofstream(*names.begin() + ".rtf") << "{\\rtf1}";

  RemoveProcessTempFolder();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(other));
  fs::remove(other);
  // A later name makes a new folder.
  std::string again = MakeTempFileName();
  EXPECT_TRUE(fs::exists(again + ".tmp"));
  RemoveProcessTempFolder();
}

}  // namespace
}  // namespace dorvane
