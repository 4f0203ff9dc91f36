// Collecting related files into a temporary folder: one copy per address, numbered names of
// files and links, a file that already lies in the folder, and a file that is missing.
#include "shell/reports/collectfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;

// gtest builds a new fixture object for each TEST_F, so both NewFolder calls run again before
// every test.
class CollectFilesTest : public ::testing::Test {
 protected:
  fs::path Source(const std::string& folder, const std::string& name, const std::string& text) {
    fs::path dir = root_ / folder;
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed on to be copied.
    std::ofstream(dir / name) << text;
    return dir / name;
  }
  std::set<std::string> Collected() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(target_)) names.insert(e.path().filename().string());
    return names;
  }
  static std::string Read(const fs::path& p) {
    // Binary mode keeps "\r\n" as it is on Windows, which the check of the .url text depends on.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  fs::path root_ = valdo::testsupport::NewFolder("sources");
  fs::path target_ = valdo::testsupport::NewFolder("collected");
};

TEST_F(CollectFilesTest, NamesThatRepeatAreNumberedAndOneAddressIsCopiedOnce) {
  CCollectFiles c;
  const fs::path a1 = Source("one", "a.txt", "1"), a2 = Source("two", "a.txt", "2"), a3 = Source("three", "a.txt", "3");
  c.Add(a1.string(), "first");
  c.Add(a1.string(), "same address in another requirement");
  c.Add(a2.string(), "second");
  c.Add(a3.string(), "third");
  c.Add(Source("one", "README", "r1").string(), "readme");
  c.Add(Source("two", "README", "r2").string(), "readme");
  c.Add("https://example.org/a", "x/y");
  c.Add("https://example.org/b", "x/y");
  c.RemoveDuplicates();
  // Eight calls of Add, with a1 added twice under different names, leave seven: the address
  // decides what is a duplicate, not the name.
  ASSERT_EQ(c.Entries().size(), 7u);
  EXPECT_EQ(c.Entries()[0].name, "first") << "the first occurrence keeps its name";
  EXPECT_FALSE(c.CopyFiles(target_.string()));
  // The number goes before the extension, so the second a.txt becomes a1.txt, while README has no
  // extension and gets it in front. A link's "/" is replaced before numbering: x/y gives x_y.url,
  // then x_y1.url.
  EXPECT_EQ(Collected(), (std::set<std::string>{"a.txt", "a1.txt", "a2.txt", "README", "1README", "x_y.url", "x_y1.url"}));
  EXPECT_EQ(Read(target_ / "a1.txt"), "2");
  EXPECT_EQ(Read(target_ / "a2.txt"), "3");
  EXPECT_EQ(Read(target_ / "1README"), "r2");
  EXPECT_EQ(Read(target_ / "x_y1.url"), "[InternetShortcut]\r\nURL=https://example.org/b\r\n");
}

TEST_F(CollectFilesTest, AFileAlreadyInTheFolderSurvivesAndAMissingOneIsReported) {
  std::ofstream(target_ / "inside.txt") << "keep me";
  CCollectFiles c;
  c.Add((target_ / "inside.txt").string(), "inside");
  c.Add((root_ / "gone.txt").string(), "gone");
  int asked = 0;
  EXPECT_EQ(c.Run([&] { return ++asked, target_.string(); }, nullptr), 299u) << "the missing file";
  EXPECT_EQ(Read(target_ / "inside.txt"), "keep me");

  CCollectFiles cancelled;
  cancelled.Add((target_ / "inside.txt").string(), "inside");
  // An empty folder name stands for a cancelled choice and gives 0, not an error code.
  EXPECT_EQ(cancelled.Run([] { return std::string(); }, nullptr), 0u) << "nothing shown";
  EXPECT_EQ(CleanLinkName("a\\b/c:d*e?f\"g<h>i|j"), "a_b_c_d_e_f_g_h_i_j");
  // Only the last extension counts: the 2 lands between "archive.tar" and ".gz".
  EXPECT_EQ(NumberedFileName("archive.tar.gz", 2), "archive.tar2.gz");
}

}  // namespace
}  // namespace dorvane
