// Attribute items and lists: captions, width keys, computed texts, marks, the enabled set,
// copies and removal.
#include <gtest/gtest.h>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "platform/win/registry.h"
#include "testsupport/sandbox.h"

using namespace dorvane;
namespace registry = valdo::win::registry;
using valdo::win::Hive;

namespace {

constexpr const char* kSettings = "Software\\Valdo Systems\\Dorvane\\Settings";

// 131249 is 177 + 0x20000, the other end of attribute 177. The caption comes from the base number,
// but the width key uses the full number, so resizing one column must leave the other alone.
TEST(AttributeItem, OtherEndIsCaptionedLikeItsBaseButKeepsItsOwnWidth) {
  CAttributeItem id(177, 1, 0, 20, "", 0);
  CAttributeItem otherEnd(131249, 1, 0, 25, "", 0);
  EXPECT_EQ(otherEnd.GetCaption(), "ID");
  EXPECT_EQ(otherEnd.GetWidth(false), 25) << "nothing stored yet";
  otherEnd.SaveWidth(140);
  EXPECT_EQ(registry::GetDword(Hive::CurrentUser, kSettings, "ListColumnWidth131249"), 140u);
  EXPECT_FALSE(registry::GetDword(Hive::CurrentUser, kSettings, "ListColumnWidth177"));
  EXPECT_EQ(otherEnd.GetWidth(false), 140);
  // Passing true asks for the default width, which a saved width does not change.
  EXPECT_EQ(otherEnd.GetWidth(true), 25);
  EXPECT_EQ(id.GetWidth(false), 20);
}

// Zero counts as nothing stored, since a column of that width could not be seen. The second item,
// with 333 stored, shows that other values are really read.
TEST(AttributeItem, AStoredZeroWidthGivesTheDefault) {
  registry::SetDword(Hive::CurrentUser, kSettings, "ListColumnWidth178", 0);
  registry::SetDword(Hive::CurrentUser, kSettings, "ListColumnWidth185", 333);
  EXPECT_EQ(CAttributeItem(178, 1, 0, 300, "", 0).GetWidth(false), 300);
  EXPECT_EQ(CAttributeItem(185, 1, 0, 350, "", 0).GetWidth(false), 333);
}

TEST(AttributeItem, ACaptionWithoutTextShowsTheNumber) {
  EXPECT_EQ(CAttributeItem(9, 1, 0, 10, "", 0).GetCaption(), "9");
  EXPECT_EQ(CAttributeItem(178, 1, 0, 10, "", 0).GetCaption(), "Summary");
}

// The longer constructor takes the number, kind, default, caption, choices, formula and group.
// Choices given to a text item are dropped, and a missing formula shows as "ERROR" although
// Calculate returns 0.0, so it cannot be mistaken for a true zero.
TEST(AttributeItem, UserDefinedItemsKeepChoicesOnlyForChoiceAndComputeOnlyWithAFormula) {
  CAttributeItem text(60001, 1, "x", "Text", {"a", "b"}, "", 0);
  EXPECT_TRUE(text.GetChoices().empty());
  EXPECT_EQ(text.TestFlags(0xFFFF), 0);
  EXPECT_EQ(text.GetWidth(true), 70);
  EXPECT_DOUBLE_EQ(text.Calculate({}), 0.0);
  EXPECT_EQ(text.GetCalculatedText({}), "ERROR");
  CAttributeItem choice(60002, 4, "a", "Choice", {"a", "b"}, "", 0);
  EXPECT_EQ(choice.GetChoices(), (std::vector<std::string>{"a", "b"}));
  CAttributeItem computed(60003, 512, "", "Sum", {}, "$A+1", 0);
  // 0x500 is kFlagReadOnly (0x100) plus kFlagNeverImported (0x400): a computed value is neither
  // typed in nor read from a file. The text item above has no flags at all.
  EXPECT_EQ(computed.TestFlags(0xFFFF), 0x500);
  EXPECT_EQ(computed.GetCalculatedText({{"A", 6.9}}), "7");
}

// The negative case tells truncation from rounding down, which would give "-8".
TEST(AttributeItem, ComputedValuesAreTruncatedTowardZero) {
  CAttributeItem item(244, 512, 0x500, 70, "", 0);
  ASSERT_EQ(item.SetFormula("$V"), 1);
  EXPECT_EQ(item.GetCalculatedText({{"V", 7.9}}), "7");
  EXPECT_EQ(item.GetCalculatedText({{"V", -7.9}}), "-7");
}

// The items id and sameId are separate objects with the same number, for the duplicate case. Each
// test declares its Items before the list, so they outlive the list that points to them.
struct Items {
  CAttributeItem id{177, 1, 0, 70, "", 0};
  CAttributeItem summary{178, 1, 0, 300, "", 2};
  CAttributeItem status{180, 4, 0, 70, "", 0};
  CAttributeItem sameId{177, 1, 0, 70, "", 0};
};

// A mark may be set while marks are switched off; it is remembered and takes effect once they are
// switched on.
TEST(AttributeList, MarksCountOnlyWhileMarksAreInUse) {
  Items i;
  CAttributeList list;
  list.Add(&i.id);
  list.MarkColumn(177);
  EXPECT_FALSE(list.IsColumnMarked(177));
  list.SetUseColumnMarks(true);
  EXPECT_TRUE(list.IsColumnMarked(177));
  EXPECT_FALSE(list.IsColumnMarked(178));
}

// The list stays empty here: the enabled set works on numbers, whether or not an item with that
// number was added. Clear brings back the starting state, in which each column counts as enabled.
TEST(AttributeList, OnlyEnabledColumnsAfterAllAreSwitchedOff) {
  CAttributeList list;
  EXPECT_TRUE(list.IsColumnEnabled(178));
  list.SetAllColumnsEnabled(false);
  list.EnableColumn(244);
  EXPECT_TRUE(list.IsColumnEnabled(244));
  EXPECT_FALSE(list.IsColumnEnabled(178));
  list.Clear();
  EXPECT_TRUE(list.IsColumnEnabled(178));
}

// The copy points to the same items instead of duplicating them, which the address comparisons
// check.
TEST(AttributeList, CloneKeepsMarksEnabledSetAndRequirementSwitch) {
  Items i;
  CAttributeList list;
  list.Add(&i.id);
  list.Add(&i.summary);
  list.MarkColumn(178);
  list.SetUseColumnMarks(true);
  list.SetAllColumnsEnabled(false);
  list.EnableColumn(177);
  list.SetRequirementList(true);
  auto copy = list.Clone();
  ASSERT_EQ(copy->GetCount(), 2);
  EXPECT_EQ(copy->GetAt(1), &i.summary);
  EXPECT_EQ(copy->GetAttrByID(177), &i.id);
  EXPECT_TRUE(copy->IsColumnMarked(178));
  EXPECT_TRUE(copy->IsColumnEnabled(177));
  EXPECT_FALSE(copy->IsColumnEnabled(178));
  EXPECT_TRUE(copy->IsRequirementList());
  copy->Clear();
  EXPECT_TRUE(copy->IsRequirementList()) << "Clear leaves the switch";
  EXPECT_FALSE(copy->GetUseColumnMarks());
}

// The index holds one item per number, so the second 177 replaces the first there while both keep
// their positions. Removing either drops the entry, and the lookup then finds nothing although the
// first item is still at position 0.
TEST(AttributeList, RemovingOneOfTwoEqualNumbersDropsTheNumberFromTheIndex) {
  Items i;
  CAttributeList list;
  list.Add(&i.id);
  list.Add(&i.status);
  list.Add(&i.sameId);
  EXPECT_EQ(list.GetAttrByID(177), &i.sameId) << "the one added last";
  list.RemoveAt(2);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0), &i.id);
  EXPECT_EQ(list.GetAttrByID(177), nullptr);
  list.InsertAt(0, &i.summary);
  EXPECT_EQ(list.GetAt(0), &i.summary);
  // Three items are left after the insertion, so the valid positions for GetAt are 0 to 2.
  EXPECT_THROW(list.GetAt(3), std::invalid_argument);
  EXPECT_THROW(list.GetAt(-1), std::invalid_argument);
  EXPECT_THROW(list.InsertAt(4, &i.id), std::invalid_argument);
}

}  // namespace
