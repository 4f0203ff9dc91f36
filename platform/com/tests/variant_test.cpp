/*
 * Checks how Variant converts, copies, compares and refers to values, and how date texts map to
 * day numbers. Conversions that must fail are run through CodeOf, which turns the thrown error
 * into a code to compare. The date parser is also held against a second reader built on sscanf,
 * first on hand-picked texts and then on 20000 generated ones, where both must agree on acceptance
 * and on the resulting value.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "error_code.h"

#include "platform/com/error.h"

using namespace valdo::com;
using valdo::com::testing::CodeOf;


TEST(Variant, BooleansCrossAsMinusOneAndZero) {
  EXPECT_EQ(Variant(true).ToInt32(), -1);
  EXPECT_EQ(Variant(false).ToInt32(), 0);
  EXPECT_EQ(Variant(true).ToVariantBool(), VARIANT_TRUE);
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(true).Type(), VT_BOOL);
}

TEST(Variant, ConvertsTextToOtherTypes) {
  struct Case { const char* text; bool b; int32_t i; };
  // Halves round to the even neighbour, so "2.5" gives 2 and "3.5" gives 4.
  const Case cases[] = {{"True", true, -1}, {"false", false, 0}, {" 12 ", true, 12},
                        {"-3", true, -3}, {"0", false, 0}, {"2.5", true, 2}, {"3.5", true, 4}};
  for (const Case& c : cases) {
    // The boolean words are understood by ToBool only; ToInt32 hands them to the number parser,
    // which refuses them, so i is not read for these two rows.
    if (std::string(c.text) != "True" && std::string(c.text) != "false") {
      EXPECT_EQ(Variant(c.text).ToInt32(), c.i) << c.text;
    }
    EXPECT_EQ(Variant(c.text).ToBool(), c.b) << c.text;
  }
}

TEST(Variant, RejectsWhatCannotConvert) {
  EXPECT_EQ(CodeOf([] { Variant("abc").ToInt32(); }), DISP_E_TYPEMISMATCH);
  // An empty text is a mismatch, unlike an Empty variant, which converts to 0.
  EXPECT_EQ(CodeOf([] { Variant("").ToDouble(); }), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(CodeOf([] { Variant::Null().ToString(); }), DISP_E_TYPEMISMATCH);
  // 2 to the power 40 fits the stored 64-bit integer but not 32 bits, so this is an overflow and
  // not a type mismatch.
  EXPECT_EQ(CodeOf([] { Variant(int64_t(1) << 40).ToInt32(); }), DISP_E_OVERFLOW);
  EXPECT_EQ(CodeOf([] { Variant(40000).ToInt16(); }), DISP_E_OVERFLOW);
  EXPECT_EQ(CodeOf([] { Variant(1e300).ToInt64(); }), DISP_E_OVERFLOW);
}

TEST(Variant, EmptyConvertsToNothing) {
  Variant e;
  EXPECT_EQ(e.ToString(), "");
  EXPECT_EQ(e.ToInt32(), 0);
  EXPECT_FALSE(e.ToBool());
  EXPECT_FALSE(e.ToDispatch());
}

TEST(Variant, ArraysCopyDeeply) {
  Variant a(VariantArray{Variant(1), Variant("x")});
  Variant b = a;
  // Array() returns a reference into b's own storage. If the copy shared its items with a, this
  // write would show up in a too.
  b.Array()[0] = Variant(2);
  EXPECT_EQ(a.Array()[0].ToInt32(), 1);
  EXPECT_EQ(b.Array()[0].ToInt32(), 2);
  EXPECT_EQ(a.Type(), VT_ARRAY | VT_VARIANT);
  EXPECT_FALSE(a == b);
}

TEST(Variant, ReferencesWriteThrough) {
  Variant target(1);
  Variant ref = Variant::Ref(&target);
  EXPECT_EQ(ref.ToInt32(), 1);
  // Deref is needed to reach the target: assigning to ref itself would replace the reference and
  // leave target at 1.
  ref.Deref() = Variant("changed");
  EXPECT_EQ(target.ToString(), "changed");
}

TEST(Variant, OleDatesMatchThePlatformDayNumbers) {
  EXPECT_EQ(OleDateFromParts(1899, 12, 30), 0.0);
  // Day 0 is 1899-12-30, so 1899-12-31 is 1 and the first day of 1900 is 2.
  EXPECT_EQ(OleDateFromParts(1900, 1, 1), 2.0);
  EXPECT_EQ(OleDateFromParts(2000, 1, 1), 36526.0);
  EXPECT_DOUBLE_EQ(OleDateFromParts(2000, 1, 1, 12, 0, 0), 36526.5);
  EXPECT_EQ(FormatOleDate(36526.5), "2000-01-01 12:00:00");
  // A value at exactly midnight prints without a time part.
  EXPECT_EQ(FormatOleDate(36526), "2000-01-01");
  double d = 0;
  ASSERT_TRUE(ParseOleDate("2024/02/29 23:59:59", d));
  DateParts p = OleDateToParts(d);
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.second, 59);
  EXPECT_FALSE(ParseOleDate("2023-02-29", d));
  EXPECT_FALSE(ParseOleDate("2023-01-01 25:00", d));
  EXPECT_FALSE(ParseOleDate("2023-01/01", d));
  EXPECT_EQ(Variant::Date(36526).ToString(), "2000-01-01");
  EXPECT_EQ(Variant("2000-01-01").ToDate(), 36526.0);
}

namespace {

// The reading a date text had when scanf read it: the dates of projects stored before keep
// parsing to the same day and time, and the texts it refused stay refused.
bool ScanfDate(const std::string& text, double& out) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char sep1 = 0, sep2 = 0;
  int consumed = 0;
  // %n is not counted in the result, so a full date gives 5. It records where the date ended,
  // which is where the time has to start.
  if (std::sscanf(text.c_str(), "%d%c%d%c%d%n", &y, &sep1, &mo, &sep2, &d, &consumed) != 5) return false;
  if (sep1 != sep2 || (sep1 != '-' && sep1 != '/')) return false;
  std::string rest = text.substr(static_cast<size_t>(consumed));
  if (!rest.empty()) {
    int n = 0;
    // The first %n marks the end of the minutes and the second overwrites it after the seconds.
    // For " 07:05:" n stays at 6 while the text has 7 characters, so the trailing colon is
    // refused.
    int got = std::sscanf(rest.c_str(), " %d:%d%n:%d%n", &h, &mi, &n, &s, &n);
    if (got < 2 || static_cast<size_t>(n) != rest.size()) return false;
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
  // Converting to a day number and back exposes days the month lacks: 2023-04-31 comes back as
  // 05-01.
  DateParts p = OleDateToParts(OleDateFromParts(y, mo, d, h, mi, s));
  if (p.year != y || p.month != mo || p.day != d) return false;
  out = OleDateFromParts(y, mo, d, h, mi, s);
  return true;
}

}  // namespace

// Some cases aim at number limits: 4294969296 is 2 to the power 32 plus 2000, so cut to an int it
// reads as the year 2000. Others hold an embedded NUL, where sscanf stops but the string_view goes
// on.
TEST(Variant, DateTextsParseAsScanfReadThem) {
  const std::vector<std::string> cases = {
      "2024-02-29", "2024/02/29 23:59:59", "2023-02-29", "2023-01-01 25:00", "2023-01/01", "2023-1-5",
      "2023-01-05 7:05", "2023-01-05 07:05:", "2023-01-05 07:05:9", "2023-01-05 07:05:09 ", "2023-01-05 ",
      "2023-01-05T07:05:09", " 2023-01-05", "+2023-+1-+5", "-2023-01-05", "2023- 1- 5", "2023-01-05 07: 05",
      "2023-01-05 07 :05", "2023-01-05  07:05", "2023-01-05\t07:05:00", "2023-01-05 07:05:60", "2023-12-31 23:59",
      "2023-00-10", "2023-13-10", "2023-04-31", "2023-04-30", "2023--04-30", "2023-04", "2023-", "2023", "",
      "-", "x2023-01-05", "2023-01-05x", "2023-01-05 07:05x", "2023-01-05 07", "2023-01-05 07:", "1900-01-01",
      "9999-12-31 23:59:59", "99999999999999999999-01-01", "4294969296-01-01", "-99999999999999999999-01-01", "9223372036854775808-1-1",
      "922337203685477581-1-1", "2147483648-01-01", "2023-01-05 -0:05",
      "2023-01-05 07:-5", std::string("2023-01-05\0 07:05", 17), std::string("2023-01\0-05", 11), "0-1-1",
      "2000/1/1 0:0:0", "2000-01-01 00:00:00.5", "2000:01:01", "2000.01.01", "2000-01-01 12:30:45:10",
  };
  for (const std::string& text : cases) {
    double expected = -1, actual = -1;
    const bool scanned = ScanfDate(text, expected);
    EXPECT_EQ(ParseOleDate(text, actual), scanned) << '"' << text << '"';
    // The value is compared only for accepted texts, since ScanfDate leaves its output alone when
    // it refuses.
    if (scanned) EXPECT_EQ(actual, expected) << '"' << text << '"';
  }
  // Texts made of the characters dates are written with: at random, and well-formed dates with
  // a character or two changed, from a fixed seed.
  std::mt19937 random(20240229);
  const std::string alphabet = "0123456789-/: +\tT";
  // Odd rounds start from a formatted date and even rounds from random characters, as purely
  // random text would seldom form a date.
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    if (i % 2) {
      char date[40];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(1900 + random() % 200),
                    static_cast<int>(1 + random() % 12), static_cast<int>(1 + random() % 31),
                    static_cast<int>(random() % 24), static_cast<int>(random() % 60), static_cast<int>(random() % 60));
      text = date;
      // The lengths cut the text after the day (10), after the minutes (16) or not at all (19), so
      // all three accepted shapes occur.
      text.resize(random() % 3 == 0 ? 10 : random() % 3 == 0 ? 16 : 19);
      // Replaces up to two characters; the same position may be hit twice.
      for (size_t n = random() % 3; n > 0; --n) text[random() % text.size()] = alphabet[random() % alphabet.size()];
    } else {
      for (size_t n = random() % 22; n > 0; --n) text += alphabet[random() % alphabet.size()];
    }
    double expected = -1, actual = -1;
    const bool scanned = ScanfDate(text, expected);
    ASSERT_EQ(ParseOleDate(text, actual), scanned) << '"' << text << '"';
    if (scanned) ASSERT_EQ(actual, expected) << '"' << text << '"';
  }
}
