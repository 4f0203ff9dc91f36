// Damaged input: every row must end in a clear error or a document, never a crash, a hang or
// memory far beyond the input's size.
#include <gtest/gtest.h>

#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"

using namespace valdo::rtf;
using namespace std::string_literals;

namespace {

// One row of the table. When error is set the test ends after checking it, so text and warning are
// not looked at. The input is a std::string because one row contains a NUL byte.
struct MalformedCase {
  const char* name;
  std::string rtf;
  const char* error;    // expected RtfError text, or nullptr for a tolerated result
  std::string text;     // plain text of the tolerated result
  const char* warning;  // a warning the reader must give, or nullptr
};

class Malformed : public testing::TestWithParam<MalformedCase> {};

// Takes one of two paths. A row with an error must throw RtfError with exactly that text. Any
// other row must give the expected plain text and warnings, and its document must then survive a
// write and a second read unchanged.
TEST_P(Malformed, ErrorOrTolerantResult) {
  const MalformedCase& c = GetParam();
  std::vector<std::string> warnings;
  if (c.error) {
    // Only RtfError is caught here. Any other exception leaves the body, and GoogleTest reports it
    // as a failure.
    try {
      ReadRtf(c.rtf, &warnings);
      FAIL() << "no error";
    } catch (const RtfError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    return;
  }
  Document doc = ReadRtf(c.rtf, &warnings);
  EXPECT_EQ(DocumentToPlainText(doc), c.text);
  if (c.warning) {
    // Exactly one warning, even when the input gives several occasions: the stray_closing_brace
    // row has two extra braces and text after the end. The ASSERT also protects the index on the
    // next line.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], c.warning);
  } else {
    EXPECT_TRUE(warnings.empty()) << warnings[0];
  }
  // What the reader made is a document the writer and the reader handle again.
  EXPECT_EQ(ReadRtf(WriteRtf(doc, {1252})), doc);
}

// With n at zero the result is empty.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Malformed,
    testing::Values(
        MalformedCase{"not_rtf", "Hello", "not an RTF document", "", nullptr},
        MalformedCase{"empty", "", "not an RTF document", "", nullptr},
        MalformedCase{"rtf_without_brace", "\\rtf1 x", "not an RTF document", "", nullptr},
        MalformedCase{"deep_nesting", "{\\rtf1 " + Repeat("{", 100000) + "x",
                      "RTF groups are nested deeper than 512", "", nullptr},
        MalformedCase{"nesting_at_the_limit",
                      "{\\rtf1 " + Repeat("{", 510) + "x" + Repeat("}", 511), nullptr, "x",
                      nullptr},
        MalformedCase{"truncated_inside_groups", "{\\rtf1{\\b bold{\\i it", nullptr, "boldit",
                      "the document ends inside 3 open group(s)"},
        MalformedCase{"truncated_inside_font_table", "{\\rtf1{\\fonttbl{\\f0 Ari", nullptr, "",
                      "the document ends inside 3 open group(s)"},
        MalformedCase{"truncated_in_picture", "{\\rtf1 a{\\pict\\pngblip 89504e", nullptr,
                      "a", "the document ends inside 2 open group(s)"},
        MalformedCase{"truncated_in_control_word", "{\\rtf1 abc\\par", nullptr, "abc",
                      "the document ends inside 1 open group(s)"},
        MalformedCase{"lone_backslash_at_end", "{\\rtf1 abc\\", nullptr, "abc",
                      "the document ends inside 1 open group(s)"},
        MalformedCase{"stray_closing_brace", "{\\rtf1 a}b}c}", nullptr, "a",
                      "text after the end of the document is ignored"},
        MalformedCase{"trailing_blank", "{\\rtf1 a}\r\n\0"s, nullptr, "a", nullptr},
        MalformedCase{"absurd_numbers",
                      "{\\rtf1\\fs99999999999999999999 a\\li-99999999999 b\\uc99999999999 "
                      "\\u99999999999 c\\cf-5 d}",
                      nullptr, "ab\xEF\xBF\xBF", nullptr},
        MalformedCase{"absurd_binary_length", "{\\rtf1 a{\\pict\\pngblip\\bin999999999 xyz}",
                      nullptr, "a", "the document ends inside 2 open group(s)"},
        MalformedCase{"broken_hex_escape", "{\\rtf1 a\\'zzb\\'4}", nullptr, "azzb4", nullptr},
        MalformedCase{"lone_surrogates", "{\\rtf1 \\u-10179?x\\u-8704?}", nullptr,
                      "\xEF\xBF\xBDx\xEF\xBF\xBD", nullptr},
        MalformedCase{"cells_without_rows", "{\\rtf1 a\\cell b\\cell\\pard c}", nullptr,
                      "a\tb\r\nc", nullptr},
        MalformedCase{"row_without_cells", "{\\rtf1\\row a}", nullptr, "a", nullptr},
        MalformedCase{"more_cells_than_a_row_holds",
                      "{\\rtf1\\trowd" + Repeat("\\cellx100", 100) + Repeat("x\\cell ", 70) +
                          "\\row}",
                      nullptr, Repeat("x\t", 62) + Repeat("x\r\n", 7) + "x", nullptr},
        MalformedCase{"decreasing_cell_edges", "{\\rtf1\\trowd\\cellx5000\\cellx10 a\\cell b\\cell\\row}",
                      nullptr, "a\tb", nullptr},
        MalformedCase{"list_reference_without_table", "{\\rtf1\\ls3\\ilvl7 item\\par}", nullptr,
                      "item", nullptr},
        MalformedCase{"field_without_instruction", "{\\rtf1{\\field{\\fldrslt r}}}", nullptr,
                      "r", nullptr},
        MalformedCase{"text_before_the_font_table",
                      "{\\rtf1\\deff0 x{\\fonttbl{\\f0 Arial;}}y}", nullptr, "xy", nullptr},
        MalformedCase{"unicode_without_number", "{\\rtf1 a\\u{}b}", nullptr, "ab", nullptr},
        MalformedCase{"instruction_after_the_result",
                      "{\\rtf1{\\field{\\*\\fldinst A}{\\fldrslt r}{\\*\\fldinst B }{\\fldrslt s}}}",
                      nullptr, "rs", nullptr},
        MalformedCase{"control_characters_in_text", "{\\rtf1 a\\'00\\'01b\\'0dc}", nullptr,
                      "abc", nullptr},
        MalformedCase{"destination_words_out_of_place",
                      "{\\rtf1\\listlevel\\listoverride a{\\fldinst b}\\fldrslt c}", nullptr, "abc",
                      nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Each repeat adds 4 + 6 = 10 bytes, so 100000 repeats make a million bytes. The groups are
// siblings, not nested, so the depth limit does not apply.
TEST(Malformed, ManyGroupsStayLinearInMemory) {
  // A megabyte of empty groups and formats: read without running out of anything.
  std::string rtf = "{\\rtf1 " + Repeat("{\\b}{\\i x}", 100000) + "}";
  Document doc = ReadRtf(rtf);
  // The input has no paragraph break, so however many groups it holds, all the text must land in
  // one block.
  ASSERT_EQ(doc.blocks.size(), 1u);
  EXPECT_EQ(DocumentToPlainText(doc), std::string(100000, 'x'));
}

}  // namespace
