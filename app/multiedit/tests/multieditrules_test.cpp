// The rules of the multi-selection by tables: which attribute gets which item, the statuses
// offered, the shown texts and due dates, and the check of changed values.
#include <gtest/gtest.h>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "multiedit/multieditrules.h"
#include "resources/stringtable.h"

namespace dorvane {
namespace {

// Kind alone does not decide. 177 and 217 are both kind 1 but give None and Edit, 179 and 180 are
// both kind 4 but give Choice and Status, and of the kind 16 rows 184 alone gets the due date
// item.
TEST(MultiEditItems, EachKindItsItemTheIdAndReadOnlyNone) {
  struct Row {
    int32_t id, kind, flags;
    AttributeItemType expected;
  } rows[] = {
      {177, 1, 0, AttributeItemType::None},        // the ID is never changed for many at once
      {217, 1, 0, AttributeItemType::Edit},
      {181, 2, 0, AttributeItemType::Number},
      {179, 4, 0, AttributeItemType::Choice},
      {180, 4, 0, AttributeItemType::Status},
      {184, 16, 0, AttributeItemType::DateDue},
      {182, 16, 0x1100, AttributeItemType::None},  // read-only
      {220, 8, 0x200, AttributeItemType::Check},   // not editable in lists, but here
      {221, 8, 0x100, AttributeItemType::None},
      {185, 32, 0, AttributeItemType::MultiLine},
      {60001, 16, 0, AttributeItemType::None},     // other dates
      {60002, 512, 0, AttributeItemType::None},
      {60003, 256, 0, AttributeItemType::None},
  };
  for (const Row& row : rows) {
    CAttributeItem item(row.id, row.kind, row.flags, 70, "", 0);
    EXPECT_EQ(MultiEditItemOf(item), row.expected) << row.id;
  }
}

// An empty approve status removes nothing, and "approved" does not remove "Approved".
TEST(MultiEditItems, EveryStatusButTheApproveStatusIsOffered) {
  const std::vector<std::string> statuses{"Proposed", "Done", "Approved"};
  EXPECT_EQ(OfferedStatuses(statuses, "Approved"), (std::vector<std::string>{"Proposed", "Done"}));
  EXPECT_EQ(OfferedStatuses(statuses, ""), statuses);
  EXPECT_EQ(OfferedStatuses(statuses, "approved"), statuses) << "exact comparison";
}

// For 220 and 365 an empty text counts as false and a true in either spelling becomes lower case,
// while "False" passes unchanged. For 217 even "TRUE" is plain text and stays.
TEST(MultiEditValues, LockAndReviewShowTrueOrFalseOtherTextsAsTheyAre) {
  struct Row {
    int32_t id;
    std::string text, shown;
  } rows[] = {
      {220, "TRUE", "true"}, {220, "", "false"}, {365, "True", "true"}, {365, "", "false"},
      {365, "False", "False"}, {217, "", ""},    {217, "TRUE", "TRUE"},
  };
  for (const Row& row : rows) EXPECT_EQ(ShownCommonText(row.id, row.text), row.shown) << row.id << " " << row.text;
}

// Both slashes and hyphens are read. The text of string 176, which stands for a due date that is
// not set, gives no date, just like empty or unreadable text.
TEST(MultiEditValues, DueDatesOfTheLibraryAndIsoFormsNotDefinedIsNone) {
  EXPECT_EQ(DueDateOf("2026/03/04"), QDate(2026, 3, 4));
  EXPECT_EQ(DueDateOf("2026-12-31"), QDate(2026, 12, 31));
  EXPECT_EQ(DueDateOf(ResourceString(176)), std::nullopt);
  EXPECT_EQ(DueDateOf(""), std::nullopt);
  EXPECT_EQ(DueDateOf("next week"), std::nullopt);
}

// The list holds two numbers (kind 2), a flag (kind 8) and a plain text (kind 1). It is given the
// addresses of the members, which are declared before it and so are destroyed after it.
class ChangedValues : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto* item : {&effort_, &cost_, &flag_, &version_}) list_.Add(item);
  }
  CAttributeItem effort_{181, 2, 0, 70, "0", 0};
  CAttributeItem cost_{60001, 2, "0", "Cost", {}, "", 0};
  CAttributeItem flag_{60002, 8, "false", "Checked", {}, "", 0};
  CAttributeItem version_{217, 1, 0, 45, "", 0};
  CAttributeList list_;
};

// "012" has the value 12, whose decimal form is "12", so it is refused; " 5" fails for its blank
// in the same way. "99999999999" is above 2147483647, the largest 32-bit signed number.
TEST_F(ChangedValues, ANumberMustBeExactlyItsDecimalForm) {
  struct Row {
    std::string text;
    bool refused;
  } rows[] = {{"12", false}, {"0", false}, {"-7", false}, {"12a", true}, {"012", true},
              {"", true},    {" 5", true}, {"99999999999", true}};
  for (const Row& row : rows) {
    // The version text "1.0" goes along to show that a kind 1 attribute is not held to the number
    // rule.
    AttributeTexts changed{{60001, row.text}, {217, "1.0"}};
    std::optional<std::string> refusal = CheckChangedValues(changed, list_);
    EXPECT_EQ(refusal.has_value(), row.refused) << row.text;
    if (row.refused) {
      EXPECT_EQ(*refusal, "Cost convert to number is failed.") << row.text;
    }
    EXPECT_EQ(changed.at(60001), row.text) << "a number is never rewritten";
  }
  // cost_ carries its own name for the message, while effort_ is built without one, so its name is
  // expected from the string table under its ID, 181.
  AttributeTexts builtIn{{181, "3x"}};
  EXPECT_EQ(CheckChangedValues(builtIn, list_), FormatText(ResourceString(703).c_str(), ResourceString(181).c_str()));
}

// The map is rewritten in place. 217 keeps its lower-case "true" because it is a text and not a
// flag.
TEST_F(ChangedValues, FlagsBecomeTrueOrFalseTextsAndOthersStay) {
  for (auto [text, stored] : {std::pair{"true", "True"}, {"TRUE", "True"}, {"false", "False"}, {"", "False"}}) {
    AttributeTexts changed{{60002, text}, {217, "true"}, {4711, "kept"}};
    EXPECT_EQ(CheckChangedValues(changed, list_), std::nullopt);
    EXPECT_EQ(changed.at(60002), stored) << text;
    EXPECT_EQ(changed.at(217), "true");
    EXPECT_EQ(changed.at(4711), "kept") << "an attribute outside the list is left alone";
  }
}

}  // namespace
}  // namespace dorvane
