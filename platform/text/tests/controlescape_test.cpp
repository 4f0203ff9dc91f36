/*
 * Checks that escaping control characters for XML leaves none of the forbidden ones behind and
 * that decoding gives the text back exactly. Most of the work is one parameterised test run over a
 * list of texts; a separate test feeds the decoder tokens that the escape itself does not produce.
 */
#include "platform/text/controlescape.h"

#include <gtest/gtest.h>

namespace valdo::text {
namespace {

// Codes 1 to 31, tab, line feed and carriage return included, so both the escaped and the
// permitted ones pass through the round trip.
std::string EveryControl() {
  std::string s;
  for (int c = 1; c < 0x20; ++c) s.push_back(static_cast<char>(c));
  return s;
}

struct Case {
  std::string text;
  std::string escaped;
};

class ControlEscape : public ::testing::TestWithParam<Case> {};

TEST_P(ControlEscape, EscapesAndReadsBackExactly) {
  const Case& c = GetParam();
  std::string escaped = EscapeControls(c.text);
  // A row with an empty expected form skips the exact comparison; the two checks below still hold
  // for it.
  if (!c.escaped.empty()) {
    EXPECT_EQ(escaped, c.escaped);
  }
  for (char ch : escaped) EXPECT_FALSE(IsXmlForbiddenControl(static_cast<unsigned char>(ch)));
  EXPECT_EQ(UnescapeControls(escaped), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ControlEscape,
    ::testing::Values(Case{"plain text", "plain text"}, Case{"a\x01" "b", "a_x0001_b"},
                      Case{"tab\tline\ncr\r", "tab\tline\ncr\r"}, Case{"_x0041_", "_x005F_x0041_"},
                      Case{"_x0041\x01", "_x005F_x0041_x0001_"}, Case{"_x12", "_x12"},
                      Case{"__x0001_", "__x005F_x0001_"}, Case{"_x005F_", "_x005F_x005F_"},
                      Case{"snake_case_x", "snake_case_x"}, Case{EveryControl() + "Grüße 名前 _xBEEF", ""},
                      Case{"\x1f_", "_x001F__"}, Case{"", ""}));

// Text that no writer escaped keeps tokens of other characters as they are.
TEST(ControlEscape, OnlyTokensOfTheWriterAreRead) {
  // Hexadecimal digits are read in lower case as well, whereas "A" and tab are not characters the
  // escape writes as tokens, so theirs stay.
  EXPECT_EQ(UnescapeControls("_x0041_ _x0009_ _x001f_"), "_x0041_ _x0009_ \x1f");
}

}  // namespace
}  // namespace valdo::text
