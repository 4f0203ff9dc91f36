// The list file format as bytes: lines built by the format unit and written by the program's
// text file, and files of given bytes read back into records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/columns/columnformats.h"
#include "data/columns/textfile.h"
#include "exchange/listfileformat.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

using namespace columns;
namespace lf = listfile;

// Returns the raw bytes of the file, mark and line ends included. Close comes before the read, so
// buffered output is in the file, and its result is checked as well.
std::string Written(const std::vector<std::string>& lines, bool utf8) {
  const auto path = valdo::testsupport::NewFolder("csv") / "out.csv";
  CTextFile file;
  EXPECT_EQ(file.OpenWrite(path.string(), utf8), 0);
  for (const std::string& line : lines) file.WriteLine(line);
  EXPECT_EQ(file.Close(), 0);
  return valdo::testsupport::ReadFile(path);
}

// The lines are given without line ends, and bytes is the whole file expected from them.
struct WriterCase {
  const char* name;
  std::vector<std::string> lines;
  bool utf8;
  std::string bytes;
};

class ListFileWriter : public ::testing::TestWithParam<WriterCase> {};

TEST_P(ListFileWriter, WritesTheseBytes) {
  // Fixes the ANSI code page, so the cases without the UTF-8 flag give the same bytes under any
  // locale of the machine.
  ASSERT_EQ(setenv("VALDO_ANSI_CODEPAGE", "1252", 1), 0);
  EXPECT_EQ(Written(GetParam().lines, GetParam().utf8), GetParam().bytes);
}

const char kCafe[] = "Caf\xC3\xA9";  // "Café" in UTF-8

// The cases join the format unit and the text file. With delimiter 1 the separator is a semicolon,
// so "a;b" needs its quotes while the number 3 stays bare. In the header, captions are quoted and
// their inner quotes doubled, but date and user are put behind them without quotes; when the flag
// is false both are dropped, although the texts are passed in. In 1252 the é is the single byte E9
// and no mark is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileWriter,
    ::testing::Values(
        WriterCase{"utf8_starts_with_the_mark_and_ends_lines_with_cr_lf",
                   {lf::HeaderLine({"ID", kCafe}, ',', false, "", ""), lf::JoinFields({"\"1\"", "\"x\""}, ',')},
                   true,
                   "\xEF\xBB\xBF\"ID\",\"Caf\xC3\xA9\"\r\n\"1\",\"x\"\r\n"},
        WriterCase{"ansi_has_no_mark_and_the_code_page_bytes",
                   {lf::HeaderLine({kCafe}, ',', false, "", "")},
                   false,
                   "\"Caf\xE9\"\r\n"},
        WriterCase{"delimiter_1_separates_by_semicolons",
                   {lf::HeaderLine({"ID", "Name"}, lf::SeparatorOf(1), false, "", ""),
                    lf::JoinFields({lf::CsvField(kKindText, "a;b", false, ';'), lf::CsvField(kKindNumber, "3", false, ';')},
                                   lf::SeparatorOf(1))},
                   true,
                   "\xEF\xBB\xBF\"ID\";\"Name\"\r\n\"a;b\";3\r\n"},
        WriterCase{"the_header_takes_date_and_user_bare",
                   {lf::HeaderLine({"ID"}, ',', true, "12/15/26 10:30 PM", "alice")},
                   false,
                   "\"ID\",12/15/26 10:30 PM,alice\r\n"},
        WriterCase{"the_header_without_date_and_user_ends_with_its_last_caption",
                   {lf::HeaderLine({"ID", "say \"hi\""}, ',', false, "12/15/26", "alice")},
                   false,
                   "\"ID\",\"say \"\"hi\"\"\"\r\n"}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// One input with its two outputs: the CSV field and the workbook cell for the same kind and text.
struct FieldCase {
  const char* name;
  int32_t kind;
  const char* text;
  // Matters for flags: false turns the text into "true" or "false", true passes it on as it
  // stands, so "*" stays "*" and empty stays empty.
  bool logicalValue;
  char separator;
  const char* csv;
  const char* excel;
};

class ListFileFields : public ::testing::TestWithParam<FieldCase> {};

// The separator goes to the CSV field only, as a workbook cell has no need of quoting.
TEST_P(ListFileFields, ByKind) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(lf::CsvField(c.kind, c.text, c.logicalValue, c.separator), c.csv);
  EXPECT_EQ(lf::ExcelCell(c.kind, c.text, c.logicalValue), c.excel);
}

// Text is quoted even when plain. Numbers, dates and choices are quoted only when they contain the
// separator, a quote or a line break: "a,b" is quoted with a comma as separator but bare with a
// semicolon, and 5" becomes "5""" with its quote doubled. The cell text never carries the added
// quotes. A placeholder gives an empty field whatever its text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileFields,
    ::testing::Values(
        FieldCase{"text_is_quoted", kKindText, "plain", false, ',', "\"plain\"", "plain"},
        FieldCase{"quotes_are_doubled", kKindText, "say \"hi\"", false, ',', "\"say \"\"hi\"\"\"", "say \"hi\""},
        FieldCase{"rich_text_is_quoted_with_its_breaks", kKindMultiLine, "a\r\nb", false, ',', "\"a\r\nb\"", "a\r\nb"},
        FieldCase{"an_apostrophe_stays_single_in_a_cell", kKindText, "'007", false, ',', "\"'007\"", "'007"},
        FieldCase{"ignore_is_empty", kKindPlaceholder, "anything", false, ',', "", ""},
        FieldCase{"flag_true_any_case", kKindFlag, "TRUE", false, ',', "\"true\"", "true"},
        FieldCase{"flag_other_text_is_false", kKindFlag, "*", false, ',', "\"false\"", "false"},
        FieldCase{"flag_as_the_list_shows_it", kKindFlag, "*", true, ',', "*", "*"},
        FieldCase{"flag_empty_as_the_list_shows_it", kKindFlag, "", true, ',', "", ""},
        FieldCase{"number_is_bare", kKindNumber, "42", false, ',', "42", "42"},
        FieldCase{"date_is_bare", kKindDate, "2024/05/01", false, ',', "2024/05/01", "2024/05/01"},
        FieldCase{"a_choice_with_the_separator_is_quoted", kKindChoice, "a,b", false, ',', "\"a,b\"", "a,b"},
        FieldCase{"a_date_with_the_separator_is_quoted", kKindDate, "1 May, 2024", false, ',', "\"1 May, 2024\"",
                  "1 May, 2024"},
        FieldCase{"the_other_separator_needs_no_quotes", kKindChoice, "a,b", false, ';', "a,b", "a,b"},
        FieldCase{"a_number_with_a_quote_is_quoted", kKindNumber, "5\"", false, ',', "\"5\"\"\"", "5\""},
        FieldCase{"a_choice_with_a_line_break_is_quoted", kKindChoice, "a\nb", false, ',', "\"a\nb\"", "a\nb"}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// The records of a file as the import reads them: line 1 too, each with the number of the last
// physical line it took.
struct ReadRecord {
  int line;
  std::vector<std::string> fields;
  // Needed for comparing whole vectors of records with EXPECT_EQ.
  bool operator==(const ReadRecord&) const = default;
};

// Reads as the import does: the outer loop takes the first physical line of a record, and
// splitRecord fetches further ones through more while a quoted field is open.
std::vector<ReadRecord> ReadRecords(const std::string& bytes, char separator) {
  const auto path = valdo::testsupport::NewFolder("csv") / "in.csv";
  valdo::testsupport::WriteFile(path, bytes);
  CTextFile file;
  EXPECT_EQ(file.OpenRead(path.string()), 0);
  // Shares the one open file with the loop below, so a line fetched for an open quote is used up
  // and is not read again as a record.
  struct More : lf::LineSource {
    CTextFile& f;
    explicit More(CTextFile& file) : f(file) {}
    bool NextLine(std::string& line) override { return f.ReadLine(line); }
  } more(file);
  std::vector<ReadRecord> out;
  std::string line;
  int number = 0;
  while (file.ReadLine(line)) {
    // Counts the first line of a record. splitRecord gets number by reference and moves it on for
    // each line it fetches.
    ++number;
    std::vector<std::string> fields = lf::splitRecord(line, separator, more, number);
    // number is read only after splitRecord has moved it on. Making both part of one braced list
    // would take the old number first, as such a list is evaluated from left to right.
    out.push_back({number, std::move(fields)});
  }
  return out;
}

// Lets a failed comparison print readable records, such as 1:[a"b][c]. A record without fields
// shows as its number and colon alone, which sets it apart from one empty field, 2:[].
std::ostream& operator<<(std::ostream& os, const ReadRecord& r) {
  os << r.line << ":";
  for (const auto& f : r.fields) os << "[" << f << "]";
  return os;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  char separator;
  std::vector<ReadRecord> records;
};

class ListFileReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ListFileReader, ReadsTheseRecords) {
  // Files without a mark are decoded through the ANSI code page, so it is fixed here as well.
  ASSERT_EQ(setenv("VALDO_ANSI_CODEPAGE", "1252", 1), 0);
  EXPECT_EQ(ReadRecords(GetParam().bytes, GetParam().separator), GetParam().records);
}

// A quoted field over three lines gives record number 3, and the next record gets 4. When the file
// ends inside a quote, the field keeps a CR LF even after its last line, which had none. Text
// behind a closing quote is dropped but leaves an empty field: "a"x,b gives a, empty, b. Several
// CRs before the LF count as one line end. The mark is a literal of its own because the hex escape
// would otherwise swallow the letters "Caf", which are all hex digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileReader,
    ::testing::Values(
        ReaderCase{"doubled_quote", "\"a\"\"b\",c\r\n", ',', {{1, {"a\"b", "c"}}}},
        ReaderCase{"stray_after_quote", "\"a\"x,b\r\n", ',', {{1, {"a", "", "b"}}}},
        ReaderCase{"trailing_separator", "a,b,\r\n\"q\",\r\n", ',', {{1, {"a", "b", ""}}, {2, {"q", ""}}}},
        ReaderCase{"multiline_quoted",
                   "\"one\r\ntwo\r\nthree\",x\r\nnext\r\n",
                   ',',
                   {{3, {"one\r\ntwo\r\nthree", "x"}}, {4, {"next"}}}},
        ReaderCase{"eof_inside_quote", "a,\"open\r\nstill", ',', {{2, {"a", "open\r\nstill\r\n"}}}},
        ReaderCase{"a_mark_is_utf8_and_skipped", "\xEF\xBB\xBF" "Caf\xC3\xA9\r\n", ',', {{1, {kCafe}}}},
        ReaderCase{"lf_cr_runs", "a\r\r\n\nb\n\r\n", ',', {{1, {"a"}}, {2, {}}, {3, {"b"}}, {4, {}}}},
        ReaderCase{"empty_line_has_no_field", "\r\n,\r\n", ',', {{1, {}}, {2, {"", ""}}}},
        ReaderCase{"unquoted_text_is_not_unescaped", "a\"\"b;c\r\n", ';', {{1, {"a\"\"b", "c"}}}},
        ReaderCase{"a_quote_at_the_end_closes_the_line", "\"a,b\"\r\n", ',', {{1, {"a,b"}}}},
        ReaderCase{"semicolon_leaves_commas", "x,y;z\r\n", ';', {{1, {"x,y", "z"}}}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// A file without a mark is read, and one without the UTF-8 flag written, in the ANSI code page:
// the one the setting forces, else the locale's code set.
struct AnsiCase {
  const char* name;
  // An empty or unusable setting gives way to the locale.
  const char* setting;
  const char* locale;
  // The text is in UTF-8, as the program holds it, and bytes is the same text as the file holds
  // it. Both tests use the pair, one in each direction.
  std::string text;
  std::string bytes;
};

std::ostream& operator<<(std::ostream& os, const AnsiCase& c) { return os << c.name; }

class ListFileWithoutMark : public ::testing::TestWithParam<AnsiCase> {
 protected:
  // Members are initialised before the test body runs, so setting and locale are already in place
  // when the file is opened.
  valdo::testsupport::ScopedEnvironment setting_{"VALDO_ANSI_CODEPAGE", GetParam().setting};
  valdo::testsupport::ScopedEnvironment locale_{"LC_ALL", GetParam().locale};
};

TEST_P(ListFileWithoutMark, ReadsTheBytesAsThisText) {
  // The line end is added here and not listed in the cases, so bytes holds only the encoded text.
  EXPECT_EQ(ReadRecords(GetParam().bytes + "\r\n", ','), (std::vector<ReadRecord>{{1, {GetParam().text}}}));
}

TEST_P(ListFileWithoutMark, WritesTheTextAsTheseBytes) {
  EXPECT_EQ(Written({GetParam().text}, false), GetParam().bytes + "\r\n");
}

const char kGreekJapanese[] = "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // Ωμέγα 日本語

// In the first case the two UTF-8 bytes C3 A9 are taken as two characters of 1252, which makes
// four bytes of text. The setting wins over a UTF-8 locale there, while "nonsense" does not. The
// plain C locale counts as 1252.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileWithoutMark,
    ::testing::Values(
        AnsiCase{"setting_1252_takes_utf8_bytes_as_1252", "1252", "C.UTF-8", "Caf\xC3\x83\xC2\xA9", "Caf\xC3\xA9"},
        AnsiCase{"setting_1252_writes_1252", "1252", "C.UTF-8", kCafe, "Caf\xE9"},
        AnsiCase{"setting_65001", "65001", "C", kGreekJapanese, kGreekJapanese},
        AnsiCase{"utf8_locale", "", "C.UTF-8", kGreekJapanese, kGreekJapanese},
        AnsiCase{"utf8_locale_over_a_nonsense_setting", "nonsense", "en_US.UTF-8", kGreekJapanese, kGreekJapanese},
        AnsiCase{"c_locale_is_1252", "", "C", kCafe, "Caf\xE9"},
        AnsiCase{"shift_jis_locale", "", "ja_JP.SJIS", "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B"}),
    [](const ::testing::TestParamInfo<AnsiCase>& info) { return std::string(info.param.name); });

TEST(ListFileWithoutMarkIn1252, EveryCharacterOutside1252IsWrittenAsAQuestionMark) {
  const valdo::testsupport::ScopedEnvironment setting("VALDO_ANSI_CODEPAGE", "1252");
  // One mark per character, not per byte: five Greek letters and three Japanese characters give
  // five and three, and the space is kept.
  EXPECT_EQ(Written({kGreekJapanese}, false), "????? ???\r\n");
}

TEST(ListFileReaderLimit, APhysicalLineOver32TimesTheReadStepIsTwoLines) {
  const size_t limit = CTextFile::kReadStep * CTextFile::kReadSteps;
  ASSERT_EQ(limit, 32u * 32766u);
  // The first line is exactly at the limit of 32 * 32766 = 1048512 bytes, and the three letters
  // added next push it over.
  std::string bytes(limit, 'a');
  bytes += "bbb\r\nc\r\n";
  const std::vector<ReadRecord> records = ReadRecords(bytes, ',');
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].fields, std::vector<std::string>{std::string(limit, 'a')});
  // The rest of the long line comes back as a line of its own and takes number 2, so "c" is number
  // 3 although it stands on the second physical line.
  EXPECT_EQ(records[1], (ReadRecord{2, {"bbb"}}));
  EXPECT_EQ(records[2], (ReadRecord{3, {"c"}}));
}

TEST(ListFileRoundTrip, EveryWrittenFieldReadsBackAsItself) {
  // The cells cover quotes, both separators, a line break and an empty text. There is no flag
  // among them, because "*" would be written as "false" and not return as itself.
  const std::vector<std::pair<int32_t, std::string>> cells = {
      {kKindText, "plain"},         {kKindText, "with \"quotes\", commas"}, {kKindMultiLine, "line 1\r\nline 2"},
      {kKindChoice, "a,b"},         {kKindDate, "1 May, 2024"},            {kKindNumber, "7"},
      {kKindText, ""},              {kKindChoice, "x\"y"},                  {kKindText, "Caf\xC3\xA9 ;"}};
  for (char separator : {',', ';'}) {
    std::vector<std::string> fields, expected;
    for (const auto& [kind, text] : cells) {
      fields.push_back(lf::CsvField(kind, text, false, separator));
      expected.push_back(text);
    }
    // The whole record goes out as one line, though the multi-line cell has a CR LF inside.
    // Reading must join the two physical lines again, hence one record. UTF-8 keeps the é
    // independent of the code page.
    const std::vector<ReadRecord> back = ReadRecords(Written({lf::JoinFields(fields, separator)}, true), separator);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fields, expected) << "separator " << separator;
  }
}

}  // namespace
}  // namespace dorvane
