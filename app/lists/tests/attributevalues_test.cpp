// Attribute value orders: leading integers, levels, the sort kinds and the status order.
#include <gtest/gtest.h>

#include "data/attributevalues.h"
#include "listfixture.h"

namespace dorvane {
namespace {

TEST(ParseLeadingInteger, TakesTheFirstRunOfDigitsAndAMinusDirectlyBeforeIt) {
  const struct {
    const char* text;
    int32_t value;
  } rows[] = {{"", 0}, {"none", 0}, {"x -2", -2}, {"3-a", 3}, {"- 5", 5}, {"ab-7cd", -7}, {"1 2", 1},
              {"99999999999", 2147483647}};
  for (const auto& r : rows) EXPECT_EQ(ParseLeadingInteger(r.text), r.value) << r.text;
}

TEST(CompareAttributeValues, EachSortKindOrdersItsWay) {
  ResetLevelTableForTests();
  const AttributeValueSources none;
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
      {"level_high_first", 179, 0, "High", "Low", -1},
      {"level_unknown_last", 179, 0, "", "Low", 1},
      {"level_is_exact", 179, 4, "medium", "Medium", 1},
      {"dates_empty_equal", 182, 0, "", "", 0},
      {"date_empty_after_valid", 184, 0, "", "2024/01/02", 1},
      {"date_order", 183, 16, "2024/01/02 10:00:00", "2024/01/10", -1},
      {"unknown_kind_equal", 178, 8, "a", "b", 0},
      {"version_as_decimal_number", 217, 0, "1.10", "1.9", -1},
  };
  for (const auto& r : rows) {
    const int c = CompareAttributeValues(none, r.id, r.a, r.b, r.kind);
    EXPECT_EQ((c > 0) - (c < 0), r.sign) << r.name;
  }
  EXPECT_EQ(GetLevelValue(none, "Medium"), 2);
  EXPECT_EQ(GetLevelValue(none, "medium"), 0);
}

class ListOrders : public testing::ListFixture {};

TEST_F(ListOrders, StatusesSortByTheirPositionInTheProjectAndUnknownOnesLast) {
  data_->m_aStatusNames = {"Proposed", "Approved", "Done"};
  const AttributeValueSources s = services_.ValueSources();
  EXPECT_GT(CompareAttributeValues(s, 180, "Approved", "Proposed", 0), 0);
  EXPECT_GT(CompareAttributeValues(s, 180, "Other", "Done", 0), 0);
  cache_->Load();
  EXPECT_EQ(cache_->StatusPosition("Done"), 2);
  EXPECT_EQ(cache_->StatusPosition("Other"), 3) << "the list's length, as a search would give";
  session_.OptionMap["ReqIDSortAsNumber"] = "true";
  data_->m_pRequirementAttributeFactory->ApplyProjectDefaults({});
  EXPECT_LT(CompareAttributeValues(s, 177, "9", "10", 0), 0) << "ReqIDSortAsNumber";
}

}  // namespace
}  // namespace dorvane
