/*
 * Checks the temporary path and the creation of temporary files: unique names across threads,
 * their form, mode and default folder, and the exceptions for a bad folder or prefix.
 */
#include "platform/win/temp_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "testsupport/sandbox.h"

using namespace valdo::win;
namespace fs = std::filesystem;

namespace {

TEST(TempFiles, TempPathIsTheTemporaryFolderWithASeparator) {
  EXPECT_EQ(GetTempPath(), std::string(std::getenv("TMPDIR")) + "/");
}

TEST(TempFiles, NamesAreUniqueAcrossThreadsAndCarryThePrefix) {
  fs::path dir = valdo::testsupport::NewFolder("temp");
  std::set<std::string> names;
  std::mutex mutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        std::string name = GetTempFileName(dir.string(), "dv");
        // Guards only the shared set; the names are made outside the lock, so the four threads
        // really compete.
        std::lock_guard lock(mutex);
        names.insert(name);
      }
    });
  for (auto& t : threads) t.join();
  // A set drops duplicates, so 4 threads with 100 names each reach 400 only if no name came twice.
  EXPECT_EQ(names.size(), 400u);
  for (const std::string& name : names) {
    fs::path p(name);
    EXPECT_EQ(p.parent_path(), dir);
    EXPECT_TRUE(p.filename().string().starts_with("dv")) << name;
    EXPECT_EQ(p.extension(), ".tmp");
    EXPECT_EQ(fs::file_size(p), 0u);
    // Exactly mode 0600: nobody but the owner may read the file.
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST(TempFiles, TheDefaultFolderIsTheTempPath) {
  std::string name = GetTempFileName("", "dv");
  // parent_path drops the final slash that GetTempPath keeps.
  EXPECT_EQ(fs::path(name).parent_path().string() + "/", GetTempPath());
}

TEST(TempFiles, FailuresAreReported) {
  EXPECT_THROW(GetTempFileName("/nonexistent/folder", "dv"), std::system_error);
  EXPECT_THROW(GetTempFileName("", "../dv"), std::invalid_argument);
}

}  // namespace
