/*
 * Checks the shared text functions: Boolean texts, the trailing line end, XML escaping, splitting
 * an ID off an element name, and temporary files. The split is tested mostly through the overload
 * that is given the counter texts, so its table needs no open project. One further test empties
 * the ID counters in the globals and expects the shorter overload to raise an error.
 */
#include "manager/textfunctions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "platform/com/error.h"

using namespace tessaly;
using namespace tessaly::GlobalFunctions;

// Blanks around "True" are ignored, and numbers count as true unless zero, so "0.0" is false.
// "Wahr" is matched by exact case, hence "wahr" is false, and "1x" is false because the whole text
// must be a number.
TEST(StringToBool, Forms) {
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"true", true},   {"TRUE", true},   {"True", true}, {"-1", true},   {"1", true},
               {"2.5", true},    {" True ", true}, {"Wahr", true}, {"Vrai", true}, {"", false},
               {"False", false}, {"false", false}, {"0", false},   {"0.0", false}, {"Falsch", false},
               {"wahr", false},  {"yes", false},   {"1x", false},  {"-", false},   {"Faux", false}};
  for (const Case& c : cases) EXPECT_EQ(StringToBool(c.text), c.value) << '"' << c.text << '"';
}

TEST(BoolToString, Texts) {
  EXPECT_EQ(BoolToString(true), "True");
  EXPECT_EQ(BoolToString(false), "False");
}

TEST(TrimTrailingNewline, RemovesOneCrLfOnly) {
  EXPECT_EQ(TrimTrailingNewline("a\r\n\r\n"), "a\r\n");
  EXPECT_EQ(TrimTrailingNewline("a\r\n"), "a");
  EXPECT_EQ(TrimTrailingNewline("a\n"), "a\n");
  EXPECT_EQ(TrimTrailingNewline("\r\n"), "");
  EXPECT_EQ(TrimTrailingNewline(""), "");
}

// The entity "&lt;" in the input is plain text to the function, so its ampersand is escaped too
// and it becomes "&amp;lt;". Quotes are left as they are.
TEST(XmlEscape, AmpersandFirstSoEntitiesStayIntact) {
  std::string text = "a<b&c>";
  XmlEscape(text);
  EXPECT_EQ(text, "a&lt;b&amp;c&gt;");
  std::string entity = "&lt; \"q\"";
  XmlEscape(entity);
  EXPECT_EQ(entity, "&amp;lt; \"q\"");
}

namespace {

// One call of the split with its expected result; id and rest count only where splits is true.
struct SplitCase {
  const char* label;
  const char* name;
  const char* separator;
  const char* suffix;     // the requirement counter's suffix
  const char* hierarchy;  // the hierarchy separator
  bool splits;
  const char* id;
  const char* rest;
};

// In "dash_hierarchy" the head is "UC-3-12" and its tail of digits and dashes starts at the first
// dash, so the ID is "-3-12". In "long_hierarchy_separator" the separator "--" has two characters
// and does not count as part of a number, so "REQ1--2" yields just "2".
const SplitCase kSplitCases[] = {
    {"plain", "REQ001 - Summary", " - ", "", ".", true, "001", "Summary"},
    {"hierarchical", "REQ1.2.3 - Sub", " - ", "", ".", true, "1.2.3", "Sub"},
    {"blank_in_head", "REQ A1 - X", " - ", "", ".", false, "", ""},
    {"head_without_digit", "Summary - X", " - ", "", ".", false, "", ""},
    {"starts_with_separator", " - REQ001", " - ", "", ".", false, "", ""},
    {"no_separator", "REQ001 Summary", " - ", "", ".", false, "", ""},
    {"empty_separator_and_suffix", "REQ001 Summary", "", "", ".", true, "001", "Summary"},
    {"empty_separator_takes_suffix", "REQ001_Summary - x", "", "_", ".", true, "001", "Summary - x"},
    {"first_separator_counts", "A1 - B2 - C", " - ", "", ".", true, "1", "B2 - C"},
    {"case_sensitive_separator", "REQ001 x Summary", " X ", "", ".", false, "", ""},
    {"long_hierarchy_separator", "REQ1--2 - S", " - ", "", "--", true, "2", "S"},
    {"dash_hierarchy", "UC-3-12 - S", " - ", "", "-", true, "-3-12", "S"},
    {"digits_only", "42 - S", " - ", "", ".", true, "42", "S"},
    {"empty_rest", "R7 - ", " - ", "", ".", true, "7", ""},
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.label; }

class SplitIDFromNameTest : public ::testing::TestWithParam<SplitCase> {};

}  // namespace

TEST_P(SplitIDFromNameTest, Splits) {
  const SplitCase& c = GetParam();
  std::string id = "unchanged", rest = "unchanged";
  EXPECT_EQ(SplitIDFromName(c.name, id, rest, c.separator, c.suffix, c.hierarchy), c.splits);
  if (c.splits) {
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(rest, c.rest);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitIDFromNameTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The separator is given, so the requirement counter's suffix is not needed. The call still reads
// the hierarchy separator from the current counter, and that missing object raises error 91.
TEST(SplitIDFromName, WithoutTheProjectsCountersTheCallFails) {
  Globals().CurrentAutoIDCounter.Reset();
  Globals().RequirementIDCounter.Reset();
  std::string id, rest;
  try {
    SplitIDFromName("REQ001 - S", id, rest, " - ");
    // Reached when the call returns normally; without it a missing error would pass unnoticed.
    FAIL() << "no error";
  } catch (const valdo::com::Error& e) {
    EXPECT_EQ(ErrorNumber(e.Code()), 91);
  }
}

// Both files exist when the names are compared, so the second name has to avoid the first. Each
// must lie in the temp folder, start with "dv" and hold zero bytes.
TEST(TempFiles, NewEmptyFileBeginningWithDvInTheTempFolder) {
  std::string folder = GetTempFolder();
  ASSERT_FALSE(folder.empty());
  std::string a = GetTempFileName(), b = GetTempFileName();
  EXPECT_NE(a, b);
  for (const std::string& path : {a, b}) {
    std::filesystem::path p(path);
    EXPECT_EQ(p.filename().string().rfind("dv", 0), 0u) << path;
    EXPECT_EQ(path.rfind(folder, 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(p));
    EXPECT_EQ(std::filesystem::file_size(p), 0u);
  }
}
