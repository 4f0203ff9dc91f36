/*
 * Compares the attribute calls with real paths made in sandbox folders: files, folders, a pipe, a
 * device and names that do not exist. The read-only test also goes the other way, setting
 * attributes and then looking at the file's mode.
 */
#include "platform/win/file_attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "testsupport/sandbox.h"

using namespace valdo::win;
namespace fs = std::filesystem;

namespace {

TEST(FileAttributes, TellFoldersFilesAndMissingPathsApart) {
  fs::path dir = valdo::testsupport::NewFolder("attributes");
  fs::path file = dir / "project.qtl";
  valdo::testsupport::WriteFile(file, "x");
  // The whole value is compared, so an additional attribute bit would fail here too.
  EXPECT_EQ(GetFileAttributes(dir.string()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes(file.string()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributes((dir / "missing").string()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(FileExists(file.string()));
  EXPECT_FALSE(FileExists((dir / "missing").string()));
  EXPECT_TRUE(IsDirectory(dir.string()));
  EXPECT_FALSE(IsDirectory(file.string()));
  EXPECT_FALSE(IsDevice(file.string()));
  EXPECT_FALSE(IsDevice(dir.string()));
}

TEST(FileAttributes, APipeOrADeviceIsADevice) {
  // The pipe is only asked for its attributes; opening it for reading with no writer would block.
  fs::path fifo = valdo::testsupport::NewFolder("attributes") / "pipe.qtl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo.string(), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(GetFileAttributes(path) & FILE_ATTRIBUTE_DEVICE);
    EXPECT_TRUE(IsDevice(path));
    EXPECT_TRUE(FileExists(path));
  }
  // In Win32 the invalid value has all bits set, so a bare test of the device bit would take a
  // missing path for a device.
  EXPECT_FALSE(IsDevice((fifo.parent_path() / "missing").string()));
}

TEST(FileAttributes, ReadOnlyIsSetAndCleared) {
  fs::path file = valdo::testsupport::NewFolder("attributes") / "locked.qtl";
  valdo::testsupport::WriteFile(file, "x");
  ASSERT_TRUE(SetReadOnly(file.string(), true));
  EXPECT_TRUE(IsReadOnly(file.string()));
  EXPECT_EQ(GetFileAttributes(file.string()), FILE_ATTRIBUTE_READONLY);
  // Read-only has to clear the write bit of owner, group and others alike. Looking at the mode
  // also works for root, whose trial write would succeed regardless.
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
  ASSERT_TRUE(SetFileAttributes(file.string(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_FALSE(IsReadOnly(file.string()));
  EXPECT_FALSE(SetReadOnly((file.parent_path() / "missing").string(), true));
}

}  // namespace
