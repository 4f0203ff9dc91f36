// The baseline archive: what an entry holds and how it is dated, what unpacking writes and
// what it refuses to write, and the folders made on the way.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <filesystem>

#include "apptesting.h"
#include "filetimes.h"
#include "baselines/ziplibrary.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using valdo::testsupport::NewFolder;
using valdo::testsupport::ReadFile;
using valdo::testsupport::WriteFile;

// An entry as read back from an archive: content holds the inflated bytes, and date is the zip
// library's broken-down time, whose month counts from 0.
struct Entry {
  std::string name, content;
  tm_unz date{};
};

// Every entry of an archive, read with the zip library itself.
std::vector<Entry> EntriesOf(const fs::path& archive) {
  std::vector<Entry> out;
  unzFile zip = unzOpen64(archive.c_str());
  // An archive that does not open gives an empty list, which the callers notice through their
  // check of the entry count.
  if (!zip) return out;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    char name[512] = {};
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    Entry e{name, {}, info.tmu_date};
    unzOpenCurrentFile(zip);
    char buf[4096];
    // The read returns the number of bytes, 0 at the end and a negative value on an error. Both
    // end the loop, so an entry that cannot be read in full comes back with shorter content.
    for (int n; (n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0;) e.content.append(buf, static_cast<size_t>(n));
    unzCloseCurrentFile(zip);
    out.push_back(e);
  }
  unzClose(zip);
  return out;
}

// An archive with the given entries, written with the zip library as another program might.
void WriteArchive(const fs::path& archive, const std::vector<std::pair<std::string, std::string>>& entries) {
  zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  // An ASSERT needs a function returning void and leaves only this helper; the calling test goes
  // on after it.
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    // The name goes into the archive as given, with no cleaning of separators or "..", which is
    // what lets a test store names that Compress is not asked to write.
    zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

// Lists regular files only, as paths relative to root, so folders without files do not appear.
// Directory iteration has no fixed order; the sort makes the result comparable with a written
// list.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

// Only a leading FF FE is dropped. The first row gives its length because the text holds zero
// bytes: 6 bytes go in and 4 come out. A lone FF is too short to be a mark and stays. The long row
// turns 20,003 bytes into 20,001, so nothing but the start may lose bytes.
TEST(Compress, TheEntryHoldsTheFileWithoutAUtf16Mark) {
  struct Case {
    const char* name;
    std::string source, entry;
  } cases[] = {
      {"utf16_mark_dropped", std::string("\xFF\xFE<\0?\0", 6), std::string("<\0?\0", 4)},
      {"utf8_mark_kept", "\xEF\xBB\xBF<?xml?>", "\xEF\xBB\xBF<?xml?>"},
      {"big_endian_mark_kept", "\xFE\xFF\0<", "\xFE\xFF\0<"},
      {"one_byte", "\xFF", "\xFF"},
      {"empty", "", ""},
      {"longer_than_a_block", "\xFF\xFE" + std::string(20000, 'a') + "z", std::string(20000, 'a') + "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row has its own folder, since all of them use the names source.xml and a.zip.
    fs::path folder = NewFolder(c.name);
    WriteFile(folder / "source.xml", c.source);
    ASSERT_TRUE(CZipLibrary::Compress((folder / "a.zip").string(), (folder / "source.xml").string(), "str.dat"));
    std::vector<Entry> entries = EntriesOf(folder / "a.zip");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "str.dat");
    EXPECT_EQ(entries[0].content, c.entry);
  }
}

// The archive's path already holds a file that is not a zip. A single readable entry afterwards
// shows that Compress replaces such a file instead of adding to it.
TEST(Compress, TheEntryIsDatedWithTheFilesCreationTime) {
  fs::path folder = NewFolder("dated");
  WriteFile(folder / "source.xml", "x");
  fs::path archive = folder / "existing.zip";
  WriteFile(archive, "an older file of that name");
  {
    // The time is fixed only while Compress runs. Zip dates count seconds in steps of two, so the
    // even 58 comes back unchanged where 59 could not.
    dorvane::testing::FixedFileTime time(dorvane::testing::LocalTime(2024, 12, 31, 23, 59, 58));
    ASSERT_TRUE(CZipLibrary::Compress(archive.string(), (folder / "source.xml").string(), "str.dat"));
  }
  std::vector<Entry> entries = EntriesOf(archive);
  ASSERT_EQ(entries.size(), 1u);
  const tm_unz& d = entries[0].date;
  EXPECT_EQ(d.tm_year, 2024u);
  EXPECT_EQ(d.tm_mon, 11u);  // December, counted from 0
  EXPECT_EQ(d.tm_mday, 31u);
  EXPECT_EQ(d.tm_hour, 23u);
  EXPECT_EQ(d.tm_min, 59u);
  EXPECT_EQ(d.tm_sec, 58u);
}

// Each failure answers false and logs exactly one line, with the path that caused it in brackets:
// the archive when its folder is missing, the source when that is missing. The log is compared as
// a whole, so an additional line fails the test too.
TEST(Compress, FailuresNameTheFileThatCouldNotBeOpened) {
  fs::path folder = NewFolder("fail");
  WriteFile(folder / "source.xml", "x");
  struct Case {
    const char* name;
    std::string archive, source, line;
  } cases[] = {
      {"no_archive_folder", (folder / "none" / "a.zip").string(), (folder / "source.xml").string(),
       "CZipLibrary::Compress ERROR Can't open file [" + (folder / "none" / "a.zip").string() + "]"},
      {"no_source", (folder / "b.zip").string(), (folder / "missing.xml").string(),
       "CZipLibrary::Compress ERROR Can't open file [" + (folder / "missing.xml").string() + "]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dorvane::testing::DebugLines log;
    EXPECT_FALSE(CZipLibrary::Compress(c.archive, c.source, "str.dat"));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
  }
  // A file whose creation time cannot be read.
  FileTimeProvider previous = SetFileTimeProvider([](const std::string&) { return std::optional<std::time_t>(); });
  dorvane::testing::DebugLines log;
  EXPECT_FALSE(CZipLibrary::Compress((folder / "c.zip").string(), (folder / "source.xml").string(), "str.dat"));
  // The provider is shared by the whole program, so the previous one has to return before other
  // tests run. The check above is an EXPECT for that reason: an ASSERT would leave the test before
  // this line when it fails.
  SetFileTimeProvider(previous);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"CZipLibrary::Compress ERROR Can't get file time [" +
                                                  (folder / "source.xml").string() + "]"});
}

// The second argument is a prefix and not a folder: "dv3A_" and "str.dat" are joined into
// "dv3A_str.dat". The folder T does not exist beforehand and is made by the unpacking. The 4
// source bytes arrive as 2, as the mark was already dropped on packing.
TEST(Decompress, EachEntryGoesToThePrefixAndItsName) {
  fs::path folder = NewFolder("unpack");
  WriteFile(folder / "source.xml", std::string("\xFF\xFE<\0", 4));
  ASSERT_TRUE(CZipLibrary::Compress((folder / "b.zip").string(), (folder / "source.xml").string(), "str.dat"));
  fs::path out = folder / "T" / "dv3A_";
  ASSERT_TRUE(CZipLibrary::Decompress((folder / "b.zip").string(), out.string()));
  EXPECT_EQ(ReadFile(folder / "T" / "dv3A_str.dat"), std::string("<\0", 2));
}

// A large entry is written with the window's pump called as it goes: once per megabyte.
TEST(Decompress, ALargeEntryPumpsAsItIsWritten) {
  fs::path folder = NewFolder("pumped");
  std::string text;
  // The text ends just past 3 MiB plus 100 bytes. The short rest after the third full megabyte
  // does not bring a fourth call, hence the 3 expected below.
  for (int i = 0; text.size() < (3u << 20) + 100; ++i) text += "row " + std::to_string(i) + "\n";
  WriteFile(folder / "source.txt", text);
  ASSERT_TRUE(CZipLibrary::Compress((folder / "c.zip").string(), (folder / "source.txt").string(), "str.dat"));
  int pumps = 0;
  ASSERT_TRUE(CZipLibrary::Decompress((folder / "c.zip").string(), (folder / "out_").string(), [&] { ++pumps; }));
  EXPECT_EQ(ReadFile(folder / "out_str.dat"), text);
  EXPECT_EQ(pumps, 3);
}

// Contents "1" to "8" belong to names that are refused: those climbing out with "..", with either
// separator, those starting at a root or a drive, and the empty name. The last three are written:
// a backslash separates folders like a slash, and "ok..dat" is fine because its dots are part of a
// name and not a step upwards. Refused entries are skipped, so the answer is still true.
TEST(Decompress, EntriesThatWouldLeaveTheFolderWriteNothing) {
  fs::path root = NewFolder("slip");
  fs::path archive = root / "evil.zip";
  WriteArchive(archive, {{"..\\x.dat", "1"},
                         {"../x.dat", "2"},
                         {"a/../../x.dat", "3"},
                         {"a\\..\\..\\x.dat", "4"},
                         {"/etc/x.dat", "5"},
                         {"\\x.dat", "6"},
                         {"C:\\x.dat", "7"},
                         {"", "8"},
                         {"sub\\f.dat", "9"},
                         {"sub/deeper/g.dat", "10"},
                         {"ok..dat", "11"}});
  fs::path prefix = root / "one" / "two" / "dv_";
  ASSERT_TRUE(CZipLibrary::Decompress(archive.string(), prefix.string()));
  EXPECT_EQ(FilesBelow(root / "one"), (std::vector<std::string>{"two/dv_ok..dat", "two/dv_sub/deeper/g.dat",
                                                                 "two/dv_sub/f.dat"}));
  // Listing from the top of the test folder also shows a file that landed outside "one", which the
  // listing before it would miss.
  EXPECT_EQ(FilesBelow(root), (std::vector<std::string>{"evil.zip", "one/two/dv_ok..dat", "one/two/dv_sub/deeper/g.dat",
                                                         "one/two/dv_sub/f.dat"}));
  EXPECT_EQ(ReadFile(root / "one" / "two" / "dv_sub" / "f.dat"), "9");
}

// With no archive to open the answer is false and the one logged line names the archive, not the
// target prefix.
TEST(Decompress, AMissingArchiveIsLogged) {
  fs::path missing = NewFolder("missing") / "none.zip";
  dorvane::testing::DebugLines log;
  EXPECT_FALSE(CZipLibrary::Decompress(missing.string(), (missing.parent_path() / "dv_").string()));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"CZipLibrary::Decompress ERROR Can't open file [" + missing.string() + "]"});
}

// The answer says only that the archive could be opened and gone through, not that each entry is
// complete: a caller cannot learn of the damage from it. What was unpacked before the damage stays
// on disk as a shorter file.
TEST(Decompress, ADamagedEntryEndsItsCopyAndStillAnswersTrue) {
  fs::path folder = NewFolder("damaged");
  std::string text;
  // The numbers jump about (0, 7919, 5831 and so on), so the text does not compress down to almost
  // nothing and leaves enough data to damage.
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + "\n";
  WriteFile(folder / "source.txt", text);
  ASSERT_TRUE(CZipLibrary::Compress((folder / "c.zip").string(), (folder / "source.txt").string(), "str.dat"));
  std::string archive = ReadFile(folder / "c.zip");
  // The compressed data starts after the local header (30 bytes and the name); damage its middle.
  size_t dataStart = 30 + 7, dataEnd = archive.rfind("PK\1\2");
  // The data starts at 37, after 30 header bytes and the 7 of "str.dat". It ends before the last
  // central directory signature, which belongs to the only entry. The check stops the test if
  // there is too little between the two.
  ASSERT_GT(dataEnd, dataStart + 100);
  // Only data bytes change, 64 of them from the middle on; the headers stay whole, so the archive
  // still opens and the entry is still found.
  for (size_t i = (dataStart + dataEnd) / 2; i < (dataStart + dataEnd) / 2 + 64; ++i) archive[i] = '\xAA';
  WriteFile(folder / "c.zip", archive);
  EXPECT_TRUE(CZipLibrary::Decompress((folder / "c.zip").string(), (folder / "out_").string()));
  ASSERT_TRUE(fs::exists(folder / "out_str.dat"));
  std::string written = ReadFile(folder / "out_str.dat");
  EXPECT_LT(written.size(), text.size());
  EXPECT_EQ(written.compare(0, 4096, text, 0, 4096), 0) << "what comes before the damage is the file's start";
}

// What follows the last separator counts as a file name and is not made. The rows share one base
// folder and depend on their order: "existing" finds new3 because "slashes" made it. In the last
// row a regular file stands where a folder is needed, so the answer is false.
TEST(CreateFolderPath, FoldersUpToTheLastSeparator) {
  fs::path base = NewFolder("folders");
  WriteFile(base / "file", "x");
  struct Case {
    const char* name;
    std::string path;
    bool answer;
    std::vector<std::string> folders;  // made below base
  } cases[] = {
      {"backslashes", base.string() + "/new1\\new2\\f.txt", true, {"new1", "new1/new2"}},
      {"slashes", base.string() + "/new3/new4/f.txt", true, {"new3", "new3/new4"}},
      {"existing", base.string() + "/new3/f.txt", true, {}},
      {"through_a_file", base.string() + "/file/sub/f.txt", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CreateFolderPath(c.path), c.answer);
    for (const std::string& f : c.folders) EXPECT_TRUE(fs::is_directory(base / f)) << f;
  }
  EXPECT_FALSE(fs::exists(base / "new1" / "new2" / "f.txt"));
  // A backslash is an ordinary character in a file name on Linux, so a single folder named
  // "new1\new2" would be possible; the path has to be split there instead.
  EXPECT_FALSE(fs::exists(base / "new1\\new2"));
  // Without a separator there is no folder to make, which counts as success and creates nothing in
  // the working directory.
  EXPECT_TRUE(CreateFolderPath("no-separator"));
  EXPECT_FALSE(fs::exists("no-separator"));
  // PathExists answers true for a folder and for a file alike, so it does not tell a caller which
  // of the two is there.
  EXPECT_TRUE(PathExists(base.string()));
  EXPECT_TRUE(PathExists((base / "file").string()));
  EXPECT_FALSE(PathExists((base / "nothing").string()));
}

}  // namespace
}  // namespace dorvane
