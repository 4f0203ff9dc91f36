// The text file over byte fixtures: marks, line ends, long lines, encodings and a full disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/columns/textfile.h"
#include "testsupport/sandbox.h"

using namespace dorvane;
namespace fs = std::filesystem;

namespace {

// Writes the bytes unchanged, so marks, line ends and invalid sequences reach the reader exactly
// as the test spells them.
std::string Fixture(const std::string& bytes) {
  fs::path path = valdo::testsupport::NewFolder("text") / "in.csv";
  valdo::testsupport::WriteFile(path, bytes);
  return path.string();
}

// Reads to the end and then once more. The encoding can be asked for before any line is read,
// because opening the file already looks at its first bytes.
std::vector<std::string> ReadAll(const std::string& bytes, bool* utf8 = nullptr) {
  CTextFile file;
  EXPECT_EQ(file.OpenRead(Fixture(bytes)), 0);
  if (utf8) *utf8 = file.IsUtf8();
  std::vector<std::string> lines;
  // Starts with text so that a ReadLine that returned false without clearing it would show.
  std::string line = "left over";
  while (file.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(line, "") << "the caller's line is emptied even at the end";
  EXPECT_FALSE(file.ReadLine(line)) << "the end stays the end";
  return lines;
}

// The expected lines are UTF-8 whatever the encoding of the file; utf8 says whether the file had
// the mark.
struct ReadCase {
  const char* name;
  std::string bytes;
  bool utf8;
  std::vector<std::string> lines;
};

class ReadLines : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadLines, ComeBackWithoutTheirEnds) {
  // Fixes the ANSI code page, so that the byte E9 means the same letter on any machine that runs
  // the test.
  setenv("VALDO_ANSI_CODEPAGE", "1252", 1);
  bool utf8 = false;
  EXPECT_EQ(ReadAll(GetParam().bytes, &utf8), GetParam().lines);
  EXPECT_EQ(utf8, GetParam().utf8);
}

// Without a mark the bytes C3 A9 are read as two separate 1252 characters, and each becomes two
// bytes of UTF-8: C3 83 C2 A9. Carriage returns directly before the line feed are all dropped, so
// "a\r\r\n" gives "a", while one inside the line stays. Some literals are split in two because a
// hex escape would otherwise swallow a following letter such as a or b.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadLines,
    ::testing::Values(
        ReadCase{"Utf8WithMark", "\xEF\xBB\xBF" "caf\xC3\xA9,\xE6\x97\xA5\r\nb\r\n", true, {"caf\xC3\xA9,\xE6\x97\xA5", "b"}},
        ReadCase{"Utf8WithoutMarkIsAnsi", "caf\xC3\xA9\n", false, {"caf\xC3\x83\xC2\xA9"}},
        ReadCase{"AnsiByte", "caf\xE9\n", false, {"caf\xC3\xA9"}},
        ReadCase{"InvalidUtf8AfterMark", "\xEF\xBB\xBF" "a\xFF" "b\n", true, {"a\xEF\xBF\xBD" "b"}},
        ReadCase{"EmptyFile", "", false, {}}, ReadCase{"OnlyTheMark", "\xEF\xBB\xBF", true, {}},
        ReadCase{"ShortFile", "ab", false, {"ab"}},
        ReadCase{"LastLineWithoutLineFeed", "a\nb", false, {"a", "b"}},
        ReadCase{"CrLf", "a\r\nb\r\n", false, {"a", "b"}}, ReadCase{"LfOnly", "a\nb\n", false, {"a", "b"}},
        ReadCase{"CrCrLf", "a\r\r\n\r\n", false, {"a", ""}}, ReadCase{"CrInsideKept", "a\rb\n", false, {"a\rb"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The line fills the longest piece exactly, so its line feed is left for the next call. That call
// collects the line feed alone and returns an empty line, which makes three lines out of two.
TEST(ReadLongLines, ALineOfTheLongestPieceThenItsLineFeedAsAnEmptyLine) {
  std::string line(CTextFile::kMaxLinePiece, 'x');
  ASSERT_EQ(line.size(), 1048512u);
  std::vector<std::string> lines = ReadAll(line + "\nend\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], line);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "end");
}

// The second call collects the 10 remaining letters and the two bytes of the line end, 12 in all,
// and trims them to 10. No empty line appears here, because the line end shares a piece with text.
TEST(ReadLongLines, ALongerLineContinuesInTheNextCall) {
  std::string line(CTextFile::kMaxLinePiece + 10, 'y');
  std::vector<std::string> lines = ReadAll(line + "\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), CTextFile::kMaxLinePiece);
  EXPECT_EQ(lines[1], std::string(10, 'y'));
}

// The error number is the result of the open itself. Reading afterwards is allowed and finds the
// end at once.
TEST(OpenRead, AMissingFileAnswersItsErrorNumber) {
  CTextFile file;
  EXPECT_EQ(file.OpenRead((valdo::testsupport::NewFolder("none") / "missing.csv").string()), ENOENT);
  std::string line;
  EXPECT_FALSE(file.ReadLine(line));
}

// The lines are given in UTF-8 and bytes is the complete file, including the mark where there is
// one.
struct WriteCase {
  const char* name;
  bool utf8;
  std::vector<std::string> lines;
  std::string bytes;
};

class WriteLines : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteLines, EndInCrLf) {
  setenv("VALDO_ANSI_CODEPAGE", "1252", 1);
  fs::path path = valdo::testsupport::NewFolder("out") / "out.csv";
  CTextFile file;
  ASSERT_EQ(file.OpenWrite(path.string(), GetParam().utf8), 0);
  for (const std::string& l : GetParam().lines) file.WriteLine(l);
  // The file is compared only after closing, since until then written lines may still sit in the
  // stream's buffer.
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(file.Close(), 0) << "closing again does nothing";
  EXPECT_EQ(valdo::testsupport::ReadFile(path), GetParam().bytes);
}

// The mark is written on opening, so a UTF-8 file without lines still has three bytes. In ANSI
// files the accented letter becomes the single byte E9, and a character that code page 1252 lacks
// becomes a question mark.
INSTANTIATE_TEST_SUITE_P(
    Table, WriteLines,
    ::testing::Values(WriteCase{"MarkWithoutLines", true, {}, "\xEF\xBB\xBF"},
                      WriteCase{"AnsiStartsWithTheLine", false, {"a,b"}, "a,b\r\n"},
                      WriteCase{"EmptyLine", false, {""}, "\r\n"},
                      WriteCase{"AnsiMapsWhatItCan", false, {"caf\xC3\xA9"}, "caf\xE9\r\n"},
                      WriteCase{"AnsiReplacesWhatItCannot", false, {"\xE6\x97\xA5" "a"}, "?a\r\n"},
                      WriteCase{"Utf8WritesExactly", true, {"\xE6\x97\xA5" "a", ""}, "\xEF\xBB\xBF\xE6\x97\xA5" "a\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The mark and ten lines of 21 bytes make 213 bytes, few enough to wait in the stream's buffer. No
// single write fails; the error first appears when closing flushes them.
TEST(WriteFaults, AFullDeviceFailsAtClose) {
  CTextFile file;
  ASSERT_EQ(file.OpenWrite("/dev/full", true), 0);
  for (int i = 0; i < 10; ++i) file.WriteLine("row,of,a,csv,export");
  EXPECT_EQ(file.Close(), ENOSPC);
}

// 100000 lines of 21 bytes are about 2 MB, so the buffer is flushed, and fails, long before the
// close. WriteLine returns nothing, so the stored error has to survive until Close reports it.
TEST(WriteFaults, AFullDeviceFailsAtCloseAlsoWhenTheBufferOverflowsEarlier) {
  CTextFile file;
  ASSERT_EQ(file.OpenWrite("/dev/full", false), 0);
  for (int i = 0; i < 100000; ++i) file.WriteLine("row,of,a,csv,export");
  EXPECT_EQ(file.Close(), ENOSPC);
}

// The failed open is reported once, by OpenWrite. After it there is no stream, so writing is
// ignored and Close has nothing to report.
TEST(WriteFaults, AFolderThatIsMissingFailsTheOpen) {
  CTextFile file;
  EXPECT_EQ(file.OpenWrite("/nonexistent-folder/x.csv", true), ENOENT);
  file.WriteLine("nothing happens");
  EXPECT_EQ(file.Close(), 0);
}

struct SplitCase {
  const char* name;
  const char* text;
  const char* separator;
  std::vector<std::string> pieces;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, CutsBetweenSeparators) {
  // The vector starts with an entry to show that SplitString appends and does not clear what the
  // caller already has.
  std::vector<std::string> pieces{"kept"};
  SplitString(GetParam().text, GetParam().separator, pieces);
  std::vector<std::string> expected{"kept"};
  expected.insert(expected.end(), GetParam().pieces.begin(), GetParam().pieces.end());
  EXPECT_EQ(pieces, expected);
}

// A separator at the end adds no empty piece, but one at the start or in the middle does. That is
// why ";" gives a single empty piece, the one before the separator, and "a,b," gives two pieces.
INSTANTIATE_TEST_SUITE_P(Table, Split,
                         ::testing::Values(SplitCase{"Three", "a,b,c", ",", {"a", "b", "c"}},
                                           SplitCase{"EmptyMiddle", "a,,b", ",", {"a", "", "b"}},
                                           SplitCase{"LeadingSeparator", ",a", ",", {"", "a"}},
                                           SplitCase{"TrailingSeparator", "a,b,", ",", {"a", "b"}},
                                           SplitCase{"Empty", "", ",", {}},
                                           SplitCase{"OnlySeparator", ";", ";", {""}},
                                           SplitCase{"LongSeparator", "a<>b<>", "<>", {"a", "b"}},
                                           SplitCase{"NonAscii", "\xE6\x97\xA5;en", ";", {"\xE6\x97\xA5", "en"}},
                                           SplitCase{"EmptySeparator", "a,b", "", {"a,b"}},
                                           SplitCase{"EmptySeparatorAndText", "", "", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// LibreOffice, told the file is UTF-8 as a user picks it in its import dialog, reads the
// written CSV with its non-ASCII text intact.
TEST(WrittenCsv, LibreOfficeReadsTheUtf8TextIntact) {
  // The shell's command -v exits with a value other than 0 when the program is not on the path.
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    // A build for release must show this test run, not skipped.
    const char* ci = std::getenv("CI");
    if (ci && std::string_view(ci) == "true") FAIL() << "LibreOffice is not installed (soffice is not on the path)";
    GTEST_SKIP() << "LibreOffice is not installed";
  }
  fs::path folder = valdo::testsupport::NewFolder("office");
  fs::path csv = folder / "export.csv";
  CTextFile file;
  ASSERT_EQ(file.OpenWrite(csv.string(), true), 0);
  file.WriteLine("ID,Summary");
  file.WriteLine("REQ001,\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9");
  // Closed before the conversion starts, because another process reads the file and must find it
  // complete.
  ASSERT_EQ(file.Close(), 0);
  // The command changes into the new folder so that the input and the out folder can be named
  // relatively, and points HOME there so that the office profile does not touch the user's own.
  std::string command = "cd '" + folder.string() + "' && HOME='" + folder.string() +
                        "' LANG=C.UTF-8 soffice --headless --infilter=CSV:44,34,76 --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir out "
                        "export.csv >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string back = valdo::testsupport::ReadFile(folder / "out" / "export.csv");
  // Only the data row is searched for, so other differences in the converted file, such as its
  // line ends, do not matter.
  EXPECT_NE(back.find("REQ001,\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9"), std::string::npos) << back;
}

}  // namespace
