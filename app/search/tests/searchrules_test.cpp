// The rules every search dialog shares: the text rule, the date limits, the connective.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLocale>

#include "platform/com/variant.h"
#include "search/searchrules.h"
#include "search/userdatetime.h"

using namespace dorvane::search;

namespace {

struct TextCase {
  const char* name;
  // The stored value comes first and the text searched for second; swapping them would turn the
  // substring cases round.
  std::string value, text;
  bool ignoreCase, exact, holds;
};

TEST(SearchTextRule, SubstringCaseAndExactness) {
  // An empty text needs its own rule: a plain substring search finds it in any value, but here it
  // holds for an empty value alone, with or without exact.
  const std::vector<TextCase> cases = {
      {"substring_anywhere", "Login screen", "screen", false, false, true},
      {"case_counts", "Login screen", "login", false, false, false},
      {"ignore_case", "Login screen", "LOGIN", true, false, true},
      {"ignore_case_non_ascii", "Überblick", "üBER", true, false, true},
      {"no_wildcards", "Login screen", "L*n", false, false, false},
      {"exact_whole_value", "Login", "Login", false, true, true},
      {"exact_refuses_part", "Login screen", "Login", false, true, false},
      {"exact_ignoring_case", "LOGIN", "login", true, true, true},
      {"empty_text_empty_value", "", "", false, false, true},
      {"empty_text_other_value", "x", "", false, false, false},
      {"empty_text_exact", "x", "", false, true, false},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(TextHolds(c.value, c.text, c.ignoreCase, c.exact), c.holds) << c.name;
    // With both flags off, the call without them must give the same answer, which fixes the
    // default arguments as false.
    if (!c.ignoreCase && !c.exact) {
      EXPECT_EQ(TextHolds(c.value, c.text), c.holds) << c.name;
    }
  }
}

TEST(SearchDateRule, StrictLimitsWithTimeOfDayAndValidity) {
  using valdo::com::OleDateFromParts;
  const double noon = OleDateFromParts(2024, 3, 15, 12, 0, 0);
  const SearchDate limit{noon, true};
  EXPECT_TRUE(DateBefore(OleDateFromParts(2024, 3, 15, 11, 59, 59), limit));
  EXPECT_FALSE(DateBefore(noon, limit)) << "strictly earlier";
  EXPECT_FALSE(DateAfter(noon, limit)) << "strictly later";
  EXPECT_FALSE(DateAfter(OleDateFromParts(2024, 3, 15, 9, 0, 0), limit)) << "the same day, earlier in it";
  EXPECT_TRUE(DateAfter(OleDateFromParts(2024, 3, 15, 12, 0, 1), limit));
  EXPECT_TRUE(DateBefore(0.0, limit)) << "the zero date lies before every chosen date";
  EXPECT_FALSE(DateAfter(0.0, limit));
  EXPECT_FALSE(DateBefore(0.0, SearchDate{noon, false})) << "an invalid limit never holds";
  // A day after noon would lie after a valid limit, so it is the flag alone that refuses it.
  EXPECT_FALSE(DateAfter(noon + 1, SearchDate{noon, false}));
  // Before the zero day the day counts backwards and the hours forwards.
  const double dec29at6 = -1.25, dec29at18 = -1.75;
  // Here -1.25 is 29 December 1899 at 6:00 and -1.75 the same day at 18:00, because the fraction
  // counts forward from the start of the day. As plain numbers -1.75 is the smaller, so comparing
  // the raw doubles would put the evening first.
  EXPECT_TRUE(DateBefore(dec29at6, SearchDate{dec29at18, true}));
  EXPECT_TRUE(DateBefore(dec29at18, SearchDate{0.0, true}));
  EXPECT_TRUE(SameDay(OleDateFromParts(2025, 1, 10, 8), OleDateFromParts(2025, 1, 10, 23, 59)));
  EXPECT_FALSE(SameDay(OleDateFromParts(2025, 1, 10), OleDateFromParts(2025, 1, 11)));
}

TEST(SearchDateRule, UserTextsReadInTheLocale) {
  // A value that no text below stands for, so a failed read that wrote to it would show.
  double d = -5;
  EXPECT_FALSE(ParseUserDateTime("", d));
  EXPECT_FALSE(ParseUserDateTime("soon", d));
  EXPECT_EQ(d, -5) << "a failed read leaves the value";
  const QDate day(2025, 1, 10);
  const std::string shortDate = QLocale::system().toString(day, QLocale::ShortFormat).toStdString();
  ASSERT_TRUE(ParseUserDateTime(shortDate, d)) << shortDate;
  EXPECT_EQ(d, valdo::com::OleDateFromParts(2025, 1, 10)) << "a two-digit year falls in 1930 to 2029";
  ASSERT_TRUE(ParseUserDateTime("2024-03-15 14:05:09", d));
  EXPECT_EQ(d, valdo::com::OleDateFromParts(2024, 3, 15, 14, 5, 9));
  EXPECT_EQ(OleToDateTime(DateTimeToOle(QDateTime(day, QTime(7, 8, 9)))), QDateTime(day, QTime(7, 8, 9)));
}

struct ChainCase {
  const char* name;
  bool useAnd;
  // Given to the chain in this order; the answers behind the deciding one are there to show that
  // they are not asked.
  std::vector<bool> conditions;  // the answers of the conditions that are on
  bool result;
  int tested;                    // how many were asked before the answer was known
};

TEST(SearchConnective, FirstDecisiveConditionEndsTheTest) {
  // With "and", the answers true, false, true are settled by the second, so tested is 2 and not 3;
  // "or" stops in the same way at its first true. A chain without any active condition gives false
  // for both connectives.
  const std::vector<ChainCase> cases = {
      {"and_none_on", true, {}, false, 0},
      {"or_none_on", false, {}, false, 0},
      {"and_all_hold", true, {true, true, true}, true, 3},
      {"and_first_failure_decides", true, {true, false, true}, false, 2},
      {"and_fails_only_the_last", true, {true, true, false}, false, 3},
      {"or_first_success_decides", false, {false, true, false}, true, 2},
      {"or_only_the_last_holds", false, {false, false, true}, true, 3},
      {"or_none_holds", false, {false, false}, false, 2},
  };
  for (const ChainCase& c : cases) {
    ConditionChain chain(c.useAnd);
    int tested = 0;
    // The function would answer true and raise the count, so asking it by mistake would show in
    // tested, and under "or" in the result too.
    chain.Check(false, [&] { return ++tested, true; });  // a condition that is off is never asked
    // Check is called for each answer even after the result is known; the counter rises only when
    // the chain really runs the function.
    for (bool answer : c.conditions) chain.Check(true, [&] { return ++tested, answer; });
    EXPECT_EQ(chain.Result(), c.result) << c.name;
    EXPECT_EQ(tested, c.tested) << c.name;
  }
}

}  // namespace
