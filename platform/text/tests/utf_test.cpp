#include "platform/text/utf.h"

#include <gtest/gtest.h>

using namespace valdo::text;

TEST(Utf, RoundTripsThroughUtf16IncludingSurrogatePairs) {
  const std::string s = "A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";  // A é 日 😀
  std::u16string w = Utf8ToUtf16(s);
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[3], 0xD83D);
  EXPECT_EQ(Utf16ToUtf8(w), s);
  EXPECT_EQ(Utf16LeBytesToUtf8(Utf8ToUtf16LeBytes(s)), s);
}

TEST(Utf, IllFormedInputBecomesReplacementCharacter) {
  struct Case { const char* name; std::string in; std::string out; };
  const Case cases[] = {
      {"lone_continuation", "a\x80" "b", "a\xEF\xBF\xBD" "b"},
      {"truncated_sequence", "a\xE6\x97", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong_slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate_encoded", "\xED\xA0\x80", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.in)), c.out) << c.name;
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(CodePage, ConvertsShiftJisAndWindows1252BothWays) {
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  EXPECT_EQ(Utf8ToCodePage(nihon, 932), "\x93\xFA\x96\x7B");
  EXPECT_EQ(CodePageToUtf8("\x93\xFA\x96\x7B", 932), nihon);
  EXPECT_EQ(CodePageToUtf8("\x80", 1252), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(Utf8ToCodePage("\xE2\x82\xAC", 1252), "\x80");
}

TEST(CodePage, UnmappableCharacterBecomesQuestionMark) {
  EXPECT_EQ(Utf8ToCodePage("a\xE6\x97\xA5" "b", 1252), "a?b");
}

TEST(CodePage, AnsiCodePageIsASetting) {
  unsetenv("VALDO_ANSI_CODEPAGE");
  EXPECT_EQ(AnsiCodePage(), 1252u);
  setenv("VALDO_ANSI_CODEPAGE", "932", 1);
  EXPECT_EQ(AnsiCodePage(), 932u);
  setenv("VALDO_ANSI_CODEPAGE", "nonsense", 1);
  EXPECT_EQ(AnsiCodePage(), 1252u);
}

TEST(NoCase, ComparesAsciiLettersOnly) {
  EXPECT_TRUE(EqualsNoCase("Software\\Valdo", "SOFTWARE\\valdo"));
  EXPECT_FALSE(EqualsNoCase("abc", "abd"));
  EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
}
