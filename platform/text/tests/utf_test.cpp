/*
 * Exercises the conversions between UTF-8, UTF-16 and code pages, and the choice of the ANSI code
 * page from the environment. Most tests run a table of inputs and print the row that failed.
 * Ill-formed input is checked down to the number of replacement characters, since conversion in
 * pieces must give the same bytes as conversion of the whole.
 */
#include "platform/text/utf.h"

#include <gtest/gtest.h>

#include "testsupport/sandbox.h"

using namespace valdo::text;

TEST(Utf, RoundTripsThroughUtf16IncludingSurrogatePairs) {
  const std::string s = "A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";  // A é 日 😀
  std::u16string w = Utf8ToUtf16(s);
  // The first three characters take one unit each and the last takes a surrogate pair, which makes
  // five. Its high half is 0xD800 + ((0x1F600 - 0x10000) >> 10) = 0xD83D.
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[3], 0xD83D);
  EXPECT_EQ(Utf16ToUtf8(w), s);
  EXPECT_EQ(Utf16LeBytesToUtf8(Utf8ToUtf16LeBytes(s)), s);
}

TEST(Utf, IllFormedInputBecomesReplacementCharacter) {
  struct Case { const char* name; std::string in; std::string out; };
  // How many replacements appear depends on how far the decoder advances. A sequence cut off by
  // the end of the text gives one for each byte, as does 0xC0 0xAF, because 0xC0 is refused by
  // itself. An encoded surrogate has the form of a full sequence and gives a single one for its
  // three bytes.
  const Case cases[] = {
      {"lone_continuation", "a\x80" "b", "a\xEF\xBF\xBD" "b"},
      {"truncated_sequence", "a\xE6\x97", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong_slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate_encoded", "\xED\xA0\x80", "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.in)), c.out) << c.name;
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

// A text converted in pieces, each cut at every place and held back to its whole characters,
// gives the bytes of the whole text, ill-formed bytes included.
TEST(Utf, PiecesCutAtAnyByteConvertAsTheWholeText) {
  // Mixes whole characters of one to four bytes with a stray continuation byte, broken sequences,
  // an invalid lead byte and an unfinished end, so that some cuts fall inside each kind.
  const std::string s = "A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80" "b\x80\xE6\x97" "c\xF8\xC0\xAF\xF0\x9F\x98";
  const std::string whole = Utf8ToUtf16LeBytes(s);
  for (size_t cut = 0; cut <= s.size(); ++cut) {
    std::string out, pending;
    for (std::string_view piece : {std::string_view(s).substr(0, cut), std::string_view(s).substr(cut)}) {
      pending += piece;
      // Only whole characters are converted now; the remaining bytes stay in pending and are
      // joined by the next piece.
      const size_t ready = Utf8WholePrefix(pending);
      AppendUtf16LeBytes(out, std::string_view(pending).substr(0, ready));
      pending.erase(0, ready);
    }
    // No further piece comes, so an unfinished sequence at the end is converted here and becomes
    // replacement characters, as in the whole text.
    AppendUtf16LeBytes(out, pending);
    EXPECT_EQ(out, whole) << "cut at " << cut;
  }
  // 0xE6 announces three bytes and only two are there, so the text is whole up to "ab".
  EXPECT_EQ(Utf8WholePrefix("ab\xE6\x97"), 2u);
  EXPECT_EQ(Utf8WholePrefix("ab\xE6\x97\xA5"), 5u);
  EXPECT_EQ(Utf8WholePrefix("\xF0\x9F\x98"), 0u);
}

TEST(CodePage, ConvertsShiftJisAndWindows1252BothWays) {
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  EXPECT_EQ(Utf8ToCodePage(nihon, 932), "\x93\xFA\x96\x7B");
  EXPECT_EQ(CodePageToUtf8("\x93\xFA\x96\x7B", 932), nihon);
  EXPECT_EQ(CodePageToUtf8("\x80", 1252), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(Utf8ToCodePage("\xE2\x82\xAC", 1252), "\x80");
}

TEST(CodePage, UnmappableCharacterBecomesQuestionMark) {
  // The three bytes of the character give one "?", not three.
  EXPECT_EQ(Utf8ToCodePage("a\xE6\x97\xA5" "b", 1252), "a?b");
}

// The ANSI code page is the environment's locale's code set unless the setting forces one.
TEST(CodePage, AnsiCodePageIsTheLocalesCodeSetOrASetting) {
  struct Case { const char* setting; const char* lcAll; const char* lcCtype; const char* lang; unsigned codePage; };
  // The rows fix the order of precedence: LC_ALL before LC_CTYPE before LANG, with an empty
  // variable counting as unset. A forced code page wins over the locale only if it is a known
  // number; "nonsense" falls back to the locale.
  const Case cases[] = {
      {"", "", "", "", 1252},
      {"", "C", "", "", 1252},
      {"", "POSIX", "", "", 1252},
      {"", "C.UTF-8", "", "", 65001},
      {"", "", "en_US.utf8", "", 65001},
      {"", "", "", "de_DE.UTF-8@euro", 65001},
      {"", "", "", "en_US.ISO-8859-1", 1252},
      {"", "", "", "ja_JP.eucJP", 932},
      {"", "", "", "ja_JP.SJIS", 932},
      {"", "ja_JP.Shift_JIS", "C.UTF-8", "C.UTF-8", 932},
      {"", "", "C", "C.UTF-8", 1252},
      {"", "", "", "en_US.KOI8-R", 1252},
      {"932", "C.UTF-8", "", "", 932},
      {"1252", "C.UTF-8", "", "", 1252},
      {"65001", "C", "", "", 65001},
      {"nonsense", "C", "", "", 1252},
      {"nonsense", "C.UTF-8", "", "", 65001},
  };
  for (const Case& c : cases) {
    // All four variables are given in each row, so the locale of the machine that runs the tests
    // does not decide the result.
    const valdo::testsupport::ScopedEnvironment setting("VALDO_ANSI_CODEPAGE", c.setting), lcAll("LC_ALL", c.lcAll),
        lcCtype("LC_CTYPE", c.lcCtype), lang("LANG", c.lang);
    EXPECT_EQ(AnsiCodePage(), c.codePage) << c.setting << " " << c.lcAll << " " << c.lcCtype << " " << c.lang;
  }
}

TEST(CodePage, ACodeSetsNameIsReadWithoutCaseOrDashes) {
  struct Case { const char* codeSet; unsigned codePage; };
  // "ANSI_X3.4-1968" is the name glibc reports for plain ASCII in the "C" locale; it has no entry
  // of its own and ends at 1252.
  const Case cases[] = {{"UTF-8", 65001}, {"utf8", 65001}, {"ISO-8859-1", 1252}, {"CP1252", 1252},
                        {"ANSI_X3.4-1968", 1252}, {"Shift_JIS", 932}, {"EUC-JP", 932}, {"", 1252}};
  for (const Case& c : cases) EXPECT_EQ(CodePageOfCodeSet(c.codeSet), c.codePage) << c.codeSet;
}

TEST(NoCase, ComparesAsciiLettersOnly) {
  EXPECT_TRUE(EqualsNoCase("Software\\Valdo", "SOFTWARE\\valdo"));
  EXPECT_FALSE(EqualsNoCase("abc", "abd"));
  EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
}
