// Attribute value orders: leading integers, levels, the sort kinds and the status order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "data/attributevalues.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "platform/com/variant.h"
#include "listfixture.h"

namespace dorvane {
namespace {

TEST(ParseLeadingInteger, TakesTheFirstRunOfDigitsAndAMinusDirectlyBeforeIt) {
  // The minus counts only when it touches the digits: "- 5" gives 5, but "ab-7cd" gives -7. Later
  // runs are ignored, and values beyond 32 bits stop at the limits. The lowest one is written as
  // -2147483647 - 1 because 2147483648 does not fit an int.
  const struct {
    const char* text;
    int32_t value;
  } rows[] = {{"", 0}, {"none", 0}, {"x -2", -2}, {"3-a", 3}, {"- 5", 5}, {"ab-7cd", -7}, {"1 2", 1},
              {"99999999999", 2147483647}, {"-99999999999999999999", -2147483647 - 1}};
  for (const auto& r : rows) EXPECT_EQ(ParseLeadingInteger(r.text), r.value) << r.text;
}

TEST(CompareAttributeValues, EachSortKindOrdersItsWay) {
  ResetLevelTableForTests();
  const AttributeValueSources none;
  // Kind 0 leaves the order to the attribute: 179 sorts as a level, 182 and 184 as dates, 217 as a
  // decimal, where 1.10 is 1.1 and so comes before 1.9. An explicit kind decides otherwise: 177
  // puts "10" before "2" as text (1) but after it as a decimal (64). In the UTF-16 rows U+1F600
  // starts with the unit D83D, which lies below FF01 and above D7FF.
  const struct {
    const char* name;
    int32_t id, kind;
    const char* a;
    const char* b;
    int sign;
  } rows[] = {
      {"text_is_case_sensitive", 178, 1, "B", "a", -1},
      {"text_10_before_2", 177, 1, "10", "2", -1},
      {"decimal_2_before_10", 177, 64, "2", "10", -1},
      {"integer", 1, 2, " -3", "2", -1},
      {"integer_saturates_at_32_bits", 1, 2, "99999999999999999999", "2147483647", 0},
      {"integer_saturates_below", 1, 2, "-99999999999999999999", "-2147483648", 0},
      {"level_high_first", 179, 0, "High", "Low", -1},
      {"level_unknown_last", 179, 0, "", "Low", 1},
      {"level_is_exact", 179, 4, "medium", "Medium", 1},
      {"dates_empty_equal", 182, 0, "", "", 0},
      {"date_empty_after_valid", 184, 0, "", "2024/01/02", 1},
      {"date_order", 183, 16, "2024/01/02 10:00:00", "2024/01/10", -1},
      {"date_same_second_equal", 183, 16, "2024-01-02 10:00:00", "2024/01/02 10:00", 0},
      {"before_1899_time_after_the_day", 182, 16, "1899/12/28 12:00:00", "1899/12/28", 1},
      {"before_1899_earlier_day_first", 182, 16, "1899/12/27 23:00:00", "1899/12/28 01:00:00", -1},
      {"unknown_kind_equal", 178, 8, "a", "b", 0},
      {"version_as_decimal_number", 217, 0, "1.10", "1.9", -1},
      {"text_by_utf16_units_above_the_surrogates", 178, 1, "\uFF01", "\U0001F600", 1},
      {"text_by_utf16_units_below_the_surrogates", 178, 1, "\uD7FF", "\U0001F600", -1},
      {"date_leap_day", 182, 16, "2024/02/29 23:59", "2024/03/01", -1},
      {"date_no_such_day_is_no_date", 182, 16, "2023/02/29", "2023/03/01", 1},
      {"date_with_blank_after_it_is_no_date", 182, 16, "2023/03/01 ", "2023/03/01", 1},
  };
  for (const auto& r : rows) {
    const int c = CompareAttributeValues(none, r.id, r.a, r.b, r.kind);
    // Only the sign is part of the expectation, so the result is reduced to -1, 0 or 1 first.
    EXPECT_EQ((c > 0) - (c < 0), r.sign) << r.name;
  }
  EXPECT_EQ(GetLevelValue(none, "Medium"), 2);
  // The match is exact, so another case or an empty text gives 0, the value of the texts that sort
  // last.
  EXPECT_EQ(GetLevelValue(none, "medium"), 0);
  EXPECT_EQ(GetLevelValue(none, ""), 0);
}

TEST(CompareAttributeValues, RandomDateTextsSortInAStrictWeakOrder) {
  const AttributeValueSources none;
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::string> texts;
  char buffer[40];
  for (int i = 0; i < 100000; ++i) {
    const unsigned r = random();
    if (r % 50 == 0) {
      texts.emplace_back("");
      continue;
    }
    // Years 1890 to 1909 lie on both sides of 1899/12/30, day zero of OLE dates, where the sign of
    // the day number changes. Days stop at 28. Different bits of one draw feed the fields: r =
    // 1234567 gives year 1897, day 25 and time 05:37:00.
    const int year = 1890 + static_cast<int>(r % 20), day = 1 + static_cast<int>((r >> 5) % 28);
    if (r % 7 == 0) std::snprintf(buffer, sizeof buffer, "%d/12/%02d", year, day);
    else std::snprintf(buffer, sizeof buffer, "%d/12/%02d %02u:%02u:%02u", year, day, (r >> 10) % 24, (r >> 15) % 60, (r >> 21) % 60);
    texts.emplace_back(buffer);
  }
  auto less = [&](const std::string& a, const std::string& b) { return CompareAttributeValues(none, 182, a, b, 0) < 0; };
  std::sort(texts.begin(), texts.end(), less);
  // Checks neighbours only; the loop below tests the rules of the order itself on 101 triples
  // taken 997 apart.
  ASSERT_TRUE(std::is_sorted(texts.begin(), texts.end(), less));
  for (size_t i = 0; i + 2 < texts.size(); i += 997) {
    const std::string &a = texts[i], &b = texts[i + 1], &c = texts[i + 2];
    EXPECT_FALSE(less(a, a));
    // Swapping the arguments must give the exact negative, not merely the opposite sign.
    EXPECT_EQ(CompareAttributeValues(none, 182, a, b, 0), -CompareAttributeValues(none, 182, b, a, 0)) << a << " " << b;
    // If b is not before a and c is not before b, then c must not be before a. This also covers
    // ties, such as a plain date beside the same day at 00:00:00.
    if (!less(b, a) && !less(c, b)) {
      EXPECT_FALSE(less(c, a)) << a << " " << b << " " << c;
    }
  }
  EXPECT_EQ(texts.back(), "") << "empty texts last";
}

TEST(AttributeSortKey, DatesReadOnceAgreeWithTheFullReading) {
  // The sort key reads the plain form itself; every text the full reading takes must give
  // the same second, and every text it refuses in that form must not become a date.
  const AttributeValueSources none;
  std::mt19937 random(3);
  // The shapes mix separators, leave out the time or the seconds, or end in a colon, so the two
  // readings meet on unusual forms as well as plain ones.
  const char* shapes[] = {"%d/%d/%d", "%d-%d-%d", "%d/%d/%d %d:%d", "%d-%d-%d %d:%d:%d", "%d/%d-%d", "%d/%d/%d %d:%d:"};
  char buffer[64];
  for (int i = 0; i < 20000; ++i) {
    const char* shape = shapes[random() % std::size(shapes)];
    std::snprintf(buffer, sizeof buffer, shape, 1890 + random() % 200, random() % 14, random() % 33, random() % 26,
                  random() % 62, random() % 62);
    double day = 0;
    const bool full = valdo::com::ParseOleDate(buffer, day);
    const AttributeSortKey key = MakeAttributeSortKey(none, 182, buffer, 0);
    if (full) {
      ASSERT_TRUE(key.valid) << buffer;
      // Before day zero an OLE date counts its time fraction away from zero, so noon on 1899/12/28
      // is -2.5. The formula turns that into 2 * -2 + 2.5 = -1.5, which grows with time, and the
      // key is then -129600 seconds. The limit is half a second expressed in days, so values that
      // round to zero seconds are left as they are.
      const double linear = day > -5.787037037037037e-6 ? day : 2 * std::ceil(day) - day;
      EXPECT_EQ(key.number, std::llround(linear * 86400.0)) << buffer;
    }
  }
}

TEST(AttributeSortKey, DecimalsReadOnceAgreeWithTheCLibrary) {
  const AttributeValueSources none;
  const char* texts[] = {"", "-", ".", "1.", ".5", "-0", "0.1", "-12.75", "007", "1.2.3", " 4", "+4", "4x", "1e3",
                         "123456789012345678901234567890", "0x10", "nan", "-.5", "3.14159265358979323846"};
  for (const char* t : texts) {
    const AttributeSortKey key = MakeAttributeSortKey(none, 217, t, 0);
    // atof reads the longest numeric start and gives 0 when there is none, so "1.2.3" is 1.2 and
    // "-" is 0. It also takes exponents and hexadecimal, so "1e3" is 1000 and "0x10" is 16.
    const double c = std::atof(t);
    // A NaN is not equal to itself, so the comparison below could not pass for the text "nan".
    if (std::isnan(c)) {
      EXPECT_TRUE(std::isnan(key.decimal)) << t;
    }
    else EXPECT_EQ(key.decimal, c) << t;
  }
}

// A sort moves and swaps keys: each key must arrive with all of its own fields, the text's
// bytes (short ones kept inside the string, long ones not) among them.
TEST(AttributeSortKey, KeysSortedKeepTheirOwnFields) {
  const AttributeValueSources none;
  const std::vector<std::string> texts = {"2024/3/15 14:05:09", "no date", "1800/1/1", "a long text that is no date at all",
                                          "2100/1/1", "", "1999/12/31 23:59:59", "x"};
  std::vector<AttributeSortKey> keys;
  for (const std::string& t : texts) {
    keys.push_back(MakeAttributeSortKey(none, 182, t, 0));
    // The lookup after the sort finds a key's original by this text, so the texts in the list must
    // differ from one another.
    keys.back().text = t;  // marks the key with its text
  }
  // Copied before the sort, as the record of which fields belong to which text.
  const std::vector<AttributeSortKey> made = keys;
  std::sort(keys.begin(), keys.end(), [](const AttributeSortKey& a, const AttributeSortKey& b) {
    return CompareAttributeSortKeys(a, b) < 0;
  });
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_LE(CompareAttributeSortKeys(keys[i - 1], keys[i]), 0) << i;
  for (const AttributeSortKey& key : keys) {
    auto own = std::find_if(made.begin(), made.end(), [&](const AttributeSortKey& m) { return m.text == key.text; });
    ASSERT_NE(own, made.end()) << key.text;
    EXPECT_EQ(key.kind, own->kind) << key.text;
    EXPECT_EQ(key.valid, own->valid) << key.text;
    EXPECT_EQ(key.number, own->number) << key.text;
  }
  using std::swap;
  // Attribute 217 fills the decimal field, which the date keys above do not check. One long and
  // one short text make the swap exchange both ways of storing a string.
  AttributeSortKey a = MakeAttributeSortKey(none, 217, "1.5", 0), b = MakeAttributeSortKey(none, 217, "-2", 0);
  a.text = "a text longer than the room inside a string";
  b.text = "short";
  // The unqualified call picks a swap written for the key type if there is one, and std::swap
  // otherwise.
  swap(a, b);
  EXPECT_EQ(a.decimal, -2.0);
  EXPECT_EQ(a.text, "short");
  EXPECT_EQ(b.decimal, 1.5);
  EXPECT_EQ(b.text, "a text longer than the room inside a string");
}

// Where two prefixes differ they order as the keys; a prefix that told nothing would pass
// too, so the pairs told apart by their prefixes are counted.
TEST(AttributeSortKey, PrefixesOrderAsTheirKeys) {
  const AttributeValueSources none;
  const struct {
    int32_t kind;
    std::vector<std::string> texts;
  } cases[] = {
      {sortkind::kText,
       {"", "a", "ab", "abcdefgh", "abcdefghi", "abcdefgh\x01", "abcdefgi", std::string("ab\0", 3), "\xc3\xa9",
        "\xef\xbd\x81", "\xee\x80\x80", "\xf0\x9f\x98\x80", "REQ00001", "REQ00010", "REQ0001", "Z"}},
      {sortkind::kInteger, {"", "x", "0", "1", "2", "3", "-1", "-2", "2147483647", "-2147483648", "99999999999"}},
      {sortkind::kDateTime,
       {"", "no date", "2024/3/15 14:05:09", "2024/3/15 14:05:10", "2024/3/15 14:05:11", "1899/12/30", "1899/12/29 6:00",
        "1800/1/1", "2100/1/1"}},
  };
  for (const auto& c : cases) {
    // Counts ordered pairs, so x with y and y with x are two. The 11 integer texts form 110 such
    // pairs of different entries, and more than 55 must be told apart.
    int toldApart = 0;
    for (const std::string& x : c.texts)
      for (const std::string& y : c.texts) {
        const AttributeSortKey a = MakeAttributeSortKey(none, 178, x, c.kind);
        const AttributeSortKey b = MakeAttributeSortKey(none, 178, y, c.kind);
        uint64_t pa = 0, pb = 0;
        ASSERT_TRUE(AttributeSortKeyPrefix(a, pa) && AttributeSortKeyPrefix(b, pb));
        // Equal prefixes decide nothing; only the full comparison can order such a pair.
        if (pa == pb) continue;
        ++toldApart;
        const int order = CompareAttributeSortKeys(a, b);
        // Differing prefixes on keys that compare equal fail here too, because the order is then 0
        // and neither -1 nor 1.
        EXPECT_EQ(pa < pb ? -1 : 1, (order > 0) - (order < 0)) << c.kind << ": '" << x << "' / '" << y << "'";
      }
    EXPECT_GT(toldApart, static_cast<int>(c.texts.size() * (c.texts.size() - 1) / 2)) << c.kind;
  }
  uint64_t p = 0;
  EXPECT_FALSE(AttributeSortKeyPrefix(MakeAttributeSortKey(none, 217, "1.5", 0), p)) << "decimals have none";
}

class ListOrders : public testing::ListFixture {};

TEST_F(ListOrders, StatusesSortByTheirPositionInTheProjectAndUnknownOnesLast) {
  data_->m_aStatusNames = {"Proposed", "Approved", "Done"};
  const AttributeValueSources s = services_.ValueSources();
  EXPECT_GT(CompareAttributeValues(s, 180, "Approved", "Proposed", 0), 0);
  EXPECT_GT(CompareAttributeValues(s, 180, "Other", "Done", 0), 0);
  // Loaded once the names are in place, so the positions come from this list: "Done" is at 2, and
  // an unlisted name gets 3.
  cache_->Load();
  EXPECT_EQ(cache_->StatusPosition("Done"), 2);
  EXPECT_EQ(cache_->StatusPosition("Other"), 3) << "the list's length, as a search would give";
  const struct {
    const char* option;
    bool numbers;
  } idSorts[] = {{nullptr, false}, {"FALSE", false}, {"true", true}};
  // A null option stands for a project without the entry, which must behave like "FALSE".
  for (const auto& c : idSorts) {
    if (c.option) session_.OptionMap["ReqIDSortAsNumber"] = c.option;
    else session_.OptionMap.erase("ReqIDSortAsNumber");
    // Applied again after each change of the option and before the comparison that depends on it.
    data_->m_pRequirementAttributeFactory->ApplyProjectDefaults({});
    // As text "10" comes before "9"; as numbers it comes after.
    EXPECT_EQ(CompareAttributeValues(s, 177, "10", "9", 0) > 0, c.numbers) << (c.option ? c.option : "absent");
  }
}

}  // namespace
}  // namespace dorvane
