// The fixed column sets: saved choices read back, defaults, hidden columns and setting keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelistfactory.h"

using namespace dorvane;

namespace {

std::vector<int32_t> Ids(const CAttributeList& list) {
  std::vector<int32_t> ids;
  for (CAttributeItem* item : list.Items()) ids.push_back(item->GetId());
  return ids;
}

// An id in ids that is absent from marked is expected to come back unmarked, so a row states both
// which columns carry a mark and which must not.
struct ParseCase {
  const char* name;
  const char* text;
  std::vector<int32_t> ids;
  std::vector<int32_t> marked;
};

// Each row gives a saved text and the columns it must turn into, parsed by the relation set with a
// comma as separator.
class ParseItemList : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseItemList, ReadsASavedChoice) {
  ColumnOptionMap options;
  CAttributeListRelationFactory set(options);
  auto list = set.ParseItemList(',', GetParam().text);
  // The whole vector is compared, so the order of the columns counts as well as their presence.
  EXPECT_EQ(Ids(*list), GetParam().ids);
  list->SetUseColumnMarks(true);
  for (int32_t id : Ids(*list))
    EXPECT_EQ(list->IsColumnMarked(id), std::count(GetParam().marked.begin(), GetParam().marked.end(), id) == 1) << id;
}

// A piece counts when a comma closes it, so "177,178" gives 177 alone. The mark travels inside the
// number: 65713 is 65536 + 177 and becomes column 177 with a mark. 131249 is 131072 + 177, yet it
// stays an id of its own next to 279, unmarked and not folded into 177.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseItemList,
    ::testing::Values(ParseCase{"LastPieceWithoutCommaIsIgnored", "177,178", {177}, {}},
                      ParseCase{"EveryPieceEndedByAComma", "177,178,", {177, 178}, {}},
                      ParseCase{"ARepeatGivesOneColumn", "177,177,", {177}, {}},
                      ParseCase{"MarkerBitMarks", "65713,178,", {177, 178}, {177}},
                      ParseCase{"OtherEndNumbers", "131249,279,", {131249, 279}, {}},
                      ParseCase{"AtoiReadsLeadingDigits", " 178x,+185,abc,", {178, 185}, {}},
                      ParseCase{"UnknownNumbersDropOut", "999,177,", {177}, {}},
                      ParseCase{"NothingSurvives", "1,2,", {}, {}}, ParseCase{"Empty", "", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether a choice counts as saved depends on the key being in the map, while the columns shown
// depend on its text.
TEST(ColumnSet, AnEmptySavedTextGivesTheDefaultsWhileTheKeyCountsAsSaved) {
  ColumnOptionMap options;
  CAttributeListCommentFactory set(options);
  EXPECT_FALSE(set.HasSavedItemList(""));
  options["CommentListItemList"] = "";
  EXPECT_TRUE(set.HasSavedItemList(""));
  EXPECT_EQ(Ids(*set.GetVisibleItems("")), (std::vector<int32_t>{173, 170, 171, 172}));
  // 65708 is 65536 + 172, so the mark bit is taken off to find column 172, and the visible list
  // still reports that it does not use marks.
  options["CommentListItemList"] = "65708,";  // 172 marked
  auto visible = set.GetVisibleItems("");
  EXPECT_EQ(Ids(*visible), (std::vector<int32_t>{172}));
  EXPECT_FALSE(visible->GetUseColumnMarks());
}

// Hidden columns are those of the full set that the given list lacks. The package defaults cover
// its four columns, so nothing is hidden; an empty list hides the four. For the UML items, 13
// columns less 6 defaults leave 7.
TEST(ColumnSet, HiddenColumnsOfTheDefaultsAndOfAnEmptyChoice) {
  ColumnOptionMap options;
  CAttributeListPackageFactory packages(options);
  EXPECT_EQ(packages.GetHiddenItems(packages.DefaultItems(), false)->GetCount(), 0);
  CAttributeList none;
  EXPECT_EQ(Ids(*packages.GetHiddenItems(none, false)), (std::vector<int32_t>{495, 177, 190, 178}));
  CAttributeListUMLItemFactory uml(options);
  EXPECT_EQ(Ids(*uml.GetHiddenItems(uml.DefaultItems(), true)), (std::vector<int32_t>{616, 698, 693, 695, 696, 697, 699}));
}

TEST(ColumnSet, EachKindHasItsKeyAndItsColumns) {
  ColumnOptionMap options;
  // The two counts are the size of the full set and of its defaults; they differ where some
  // columns start out hidden.
  struct Row {
    std::unique_ptr<CAttributeListFactory> set;
    const char* key;
    size_t all, defaults;
  };
  Row rows[] = {{std::make_unique<CAttributeListPackageFactory>(options), "PackageListItemList", 4, 4},
                {std::make_unique<CAttributeListRelationFactory>(options), "RelationListItemList", 7, 7},
                {std::make_unique<CAttributeListRequirementLogFactory>(options), "RequirementLogListItemList", 5, 5},
                {std::make_unique<CAttributeListAssignedMemberFactory>(options), "AssignedMemberListItemList", 4, 4},
                {std::make_unique<CAttributeListFileFactory>(options), "FileListItemList", 6, 6},
                {std::make_unique<CAttributeListCommentFactory>(options), "CommentListItemList", 6, 4},
                {std::make_unique<CAttributeListTestItemFactory>(options), "TestItemListItemList", 13, 9},
                {std::make_unique<CAttributeListUMLItemFactory>(options), "ItemReferenceListItemList", 13, 6}};
  for (const Row& r : rows) {
    // These sets keep one choice whatever list name is passed, so an arbitrary name must give the
    // plain key.
    EXPECT_EQ(r.set->GetSettingKey("any name"), r.key);
    EXPECT_EQ(static_cast<size_t>(r.set->AllItems().GetCount()), r.all) << r.key;
    EXPECT_EQ(static_cast<size_t>(r.set->DefaultItems().GetCount()), r.defaults) << r.key;
    for (CAttributeItem* item : r.set->AllItems().Items()) {
      EXPECT_EQ(item->GetKind(), 1);
      // A caption equal to the id written in digits is treated as a missing caption, so a new
      // column without a text fails here.
      EXPECT_NE(item->GetCaption(), std::to_string(item->GetId())) << r.key << " " << item->GetId() << " has no caption";
    }
  }
  CAttributeListRelationFactory relations(options);
  // 131250 is 131072 + 178, a separate id that needs its own caption.
  EXPECT_EQ(relations.AllItems().GetAttrByID(131250)->GetCaption(), "Summary");
  EXPECT_EQ(relations.AllItems().GetAttrByID(279)->GetCaption(), "<-");
}

}  // namespace
