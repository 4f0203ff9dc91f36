// The log monitor's entries without a window: how a block is read, how an entry shows, the
// ticks, the colours and the log file.
#include <gtest/gtest.h>

#include <cstdlib>

#include "logdata.h"
#include "lumilogdoc.h"
#include "machinedescription.h"

using namespace lumilog;

namespace {

// One block as it arrives, given as raw bytes, and the UTF-8 text it must decode to.
struct BlockCase {
  const char* name;
  std::string block;
  std::string text;
};

// GoogleTest calls this to print a case by its name instead of dumping its bytes.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class DecodeLogBlockTest : public testing::TestWithParam<BlockCase> {
 protected:
  // The expected ANSI texts hold for code page 1252 only; the last argument replaces a value
  // already in the environment.
  void SetUp() override { ::setenv("VALDO_ANSI_CODEPAGE", "1252", 1); }
};

TEST_P(DecodeLogBlockTest, ReadsTheTextOfTheBlock) {
  EXPECT_EQ(DecodeLogBlock(GetParam().block), GetParam().text);
}

using namespace std::string_literals;

// The s suffix keeps the zero bytes that a plain literal would end at. UTF-16 units are
// little-endian: AC 20 is U+20AC and 42 30 is U+3042, six bytes in UTF-8. In code page 1252 the
// single bytes E9 and 80 stand for U+00E9 and U+20AC. In the odd-length case 61 62 form the one
// unit 0x6261, which is E6 89 A1 in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DecodeLogBlockTest,
    testing::Values(BlockCase{"utf16_empty", "\0\0"s, ""}, BlockCase{"ansi_empty", "\0"s, ""},
                    BlockCase{"nothing", ""s, ""}, BlockCase{"utf16_text", "h\0i\0\0\0"s, "hi"},
                    BlockCase{"utf16_beyond_latin", "\xAC\x20\x42\x30\0\0"s, "\xE2\x82\xAC\xE3\x81\x82"},
                    // Ends in a letter and a zero: never two zero bytes, so never UTF-16.
                    BlockCase{"ansi_ending_in_a_letter", "a\0"s, "a"},
                    BlockCase{"ansi_word", "CTidewatchDlg DEBUG 0\0"s, "CTidewatchDlg DEBUG 0"},
                    BlockCase{"ansi_code_page", "caf\xE9 \x80\0"s, "caf\xC3\xA9 \xE2\x82\xAC"},
                    // A zero unit inside fails the length test: read as ANSI up to the first zero byte.
                    BlockCase{"utf16_with_embedded_zero", "a\0\0\0b\0\0\0"s, "a"},
                    // Five bytes hold two units by integer division: "ab" and the terminator.
                    BlockCase{"odd_length_counted_by_integer_division", "ab\0\0\0"s, "\xE6\x89\xA1"},
                    BlockCase{"no_terminator", "abc"s, "abc"}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// A new entry has tick 0. Ticks are padded with zeros to eight digits, while values are signed and
// not padded.
TEST(CLogData, LineEndsShowAsMarksAndNumbersAsThePlatformPrintsThem) {
  CLogData e;
  e.SetMessage("a\r\nb\n");
  EXPECT_EQ(e.GetMessageText(), "a<CR><LF>b<LF>");
  EXPECT_EQ(e.GetElapsedText(), "00000000");
  e.SetTick(1234);
  EXPECT_EQ(e.GetElapsedText(), "00001234");
  e.SetValue(-5);
  EXPECT_EQ(e.GetValueText(), "-5");
  e.SetValue(4711);
  EXPECT_EQ(e.GetValueText(), "4711");
}

// Builds an entry with a fixed date and time, so no test using it depends on the clock. The value
// is left for the caller to set.
std::unique_ptr<CLogData> Entry(std::uint32_t tick, const std::string& text) {
  auto e = std::make_unique<CLogData>();
  e->SetTick(tick);
  e->SetMessage(text);
  e->SetTime(QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)));
  return e;
}

// The view records the elapsed text at the moment it is called, which shows that the tick is
// already relative by then.
TEST(CLumilogDoc, TicksBecomeTheDistanceToTheFirstEntryAndEveryViewIsTold) {
  CLumilogDoc doc;
  std::vector<std::string> seen;
  doc.AddView([&](const CLogData& e) { seen.push_back(e.GetElapsedText()); });
  EXPECT_TRUE(doc.AddLogData(Entry(0xFFFFFFF0u, "first")));
  doc.AddLogData(Entry(0xFFFFFFFFu, "second"));
  doc.AddLogData(Entry(0x10u, "after the tick count wrapped"));
  // 0xFFFFFFFF lies 15 above the base 0xFFFFFFF0. For the third entry, 0x10 minus the base wraps
  // in 32 bits to 0x20, which is 32 ms, so a tick counter running over does not disturb the
  // distances.
  EXPECT_EQ(seen, (std::vector<std::string>{"00000000", "00000015", "00000032"}));
  ASSERT_EQ(doc.Entries().size(), 3u);
  EXPECT_EQ(doc.Entries()[2]->GetMessageText(), "after the tick count wrapped");
}

// A message and the setting, with the colour they must give; 0 is expected where the row takes no
// colour.
struct ColorCase {
  const char* name;
  const char* message;
  bool colored;
  std::uint32_t color;
};

void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

class LogRowColorTest : public testing::TestWithParam<ColorCase> {};

TEST_P(LogRowColorTest, FollowsTheWordsAndTheSetting) {
  EXPECT_EQ(LogRowColor(GetParam().message, GetParam().colored), GetParam().color);
}

// The same ErrHandler message appears with the setting off and on, so only the setting can explain
// the different result. The words are matched by case: "Error" and "ERROR" count, "error" does
// not. A message with both a warning and an error word must come out as a warning.
INSTANTIATE_TEST_SUITE_P(
    Rows, LogRowColorTest,
    testing::Values(ColorCase{"off_errhandler", "TLManager::Init() ErrHandler x", false, 0},
                    ColorCase{"off_warning", "Warning", false, 0},
                    ColorCase{"errhandler", "TLManager::Init() ErrHandler x", true, kErrorColor},
                    ColorCase{"upper_error", "open ERROR", true, kErrorColor},
                    ColorCase{"capital_error", "Error in line", true, kErrorColor},
                    ColorCase{"lower_error", "an error only in lower case", true, 0},
                    ColorCase{"warning_beats_error", "Warning: ERROR ahead", true, kWarningColor},
                    ColorCase{"upper_warning", "WARNING", true, kWarningColor},
                    ColorCase{"plain", "CTidewatchDlg::OnTimer [3]", true, 0}),
    [](const testing::TestParamInfo<ColorCase>& info) { return std::string(info.param.name); });

// Compares the whole text, so a changed, missing or reordered header line fails here. The entry
// goes straight into the list without AddLogData; its tick of 0 is therefore printed as set.
TEST(LogFile, HeaderDescribesTheMachineAndEntriesEndInCrLf) {
  MachineDescription m;
  // Fills only major, minor and build; the remaining OS fields keep their defaults, which is why
  // the expected text has zeros and an empty szCSDVersion.
  m.os = ParseOsRelease("6.1.0-18-amd64");
  m.systemLocale = {"en_US", "English"};
  m.userLocale = {"ja_JP", "Japanese"};
  std::vector<std::unique_ptr<CLogData>> entries;
  entries.push_back(Entry(0, "a\r\nb"));
  entries.back()->SetValue(77);
  std::string text = LogFileText(m, "12/15/26 10:00 AM", entries);
  // Taken from the entry because the test does not fix how a date is written.
  const std::string date = entries.back()->GetDateText();
  EXPECT_EQ(text,
            "\xEF\xBB\xBF# Lumilog Log File\r\n"
            "# Output date and time [12/15/26 10:00 AM]\r\n"
            "# Lumilog Version [2.0.153.0]\r\n"
            "# OS MajorVersion [6]\r\n"
            "# OS MinorVersion [1]\r\n"
            "# OS BuildNumber [0]\r\n"
            "# OS ProductType [0]\r\n"
            "# OS PlatformId [0]\r\n"
            "# OS szCSDVersion []\r\n"
            "# OS wServicePackMajor [0]\r\n"
            "# OS wServicePackMinor [0]\r\n"
            "# locale(system) language id [en_US]\r\n"
            "# English name of language(system) [English]\r\n"
            "# locale(user) language id [ja_JP]\r\n"
            "# English name of language(user) [Japanese]\r\n" +
                date + ", 00000000, 77, a<CR><LF>b\r\n");
  // A failed version query leaves its lines out.
  m.os.reset();
  // Finding no "# OS" covers all the version lines at once, as each of them starts that way.
  EXPECT_EQ(LogFileText(m, "t", {}).find("# OS"), std::string::npos);
}

// The release has a fourth run of digits, the 1 after the hyphen, which must not disturb the first
// three.
TEST(LogFile, TheReleaseGivesMajorMinorAndBuild) {
  OsVersion v = ParseOsRelease("5.15.133-1-generic");
  EXPECT_EQ(v.major, 5);
  EXPECT_EQ(v.minor, 15);
  EXPECT_EQ(v.build, 133);
  // With a single number the text ends before the second part, so minor and build stay 0.
  v = ParseOsRelease("6");
  EXPECT_EQ(v.major, 6);
  EXPECT_EQ(v.minor, 0);
  EXPECT_EQ(v.build, 0);
  // Asks the machine the test runs on, so only success can be expected, not particular numbers.
  ASSERT_TRUE(QueryOsVersion().has_value());
}

}  // namespace
