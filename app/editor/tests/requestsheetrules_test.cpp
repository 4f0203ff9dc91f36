// The page base's rules: the splitter table, Ctrl+Tab, the settings keys, the detail loading
// order, the detail font, and the package-ID prefix over a real project.
#include "editor/requestsheetrules.h"

#include <gtest/gtest.h>

#include <QFont>

#include "projectharness.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"

namespace dorvane::testing {
namespace {

// One row of the splitter table. The template holds the bar's offset, its anchor (1 for the bottom
// edge, 0 for the top), and the margins to keep above and below. The stored offset is what the
// user's dragging added to the template position, and 0 means never moved.
struct SplitterCase {
  const char* name;
  SplitterTemplate t;
  int clientHeight;
  int storedOffset;
  SplitterPlacement expected;
};
class Splitter : public ::testing::TestWithParam<SplitterCase> {};

// The wanted y is anchor times height plus template offset plus stored offset, then held between
// the top margin and height minus the bottom margin. With a 400 px page, offset -100 and stored
// -250 that gives 50, which is raised to 120. The returned offset is then 120 - 300 = -180, so it
// is the clamped value and not the stored one.
TEST_P(Splitter, IsPlacedAndClamped) {
  const SplitterCase& c = GetParam();
  SplitterPlacement p = PlaceSplitter(c.t, c.clientHeight, c.storedOffset);
  EXPECT_EQ(p.offset, c.expected.offset);
  EXPECT_EQ(p.y, c.expected.y);
  // maxUp is y minus the top margin and goes negative when the page is too small for both margins.
  // At 150 px the lower limit of 70 wins over the upper margin of 120, which gives -50.
  EXPECT_EQ(p.maxUp, c.expected.maxUp);
  // maxDown is the room left to the bottom margin: for a 600 px page with the bar at 200 it is 600
  // - 80 - 200 = 320.
  EXPECT_EQ(p.maxDown, c.expected.maxDown);
}

// Template: bar 100 px above the bottom (anchor 1) or 200 px below the top (anchor 0) of a
// 400 px page, margins 120 above and 80 below.
INSTANTIATE_TEST_SUITE_P(
    Rows, Splitter,
    ::testing::Values(
        SplitterCase{"BottomAnchorAtTemplate", {-100, 1, 120, 80}, 400, 0, {0, 300, 180, 20}},
        SplitterCase{"BottomAnchorFollowsGrowth", {-100, 1, 120, 80}, 600, 0, {0, 500, 380, 20}},
        SplitterCase{"TopAnchorStays", {200, 0, 120, 80}, 600, 0, {0, 200, 80, 320}},
        SplitterCase{"StoredAboveMinTopClamped", {-100, 1, 120, 80}, 400, -250, {-180, 120, 0, 200}},
        SplitterCase{"StoredBelowBottomMarginClamped", {200, 0, 120, 80}, 400, 300, {120, 320, 200, 0}},
        SplitterCase{"PageSmallerThanBothMarginsEndsAtTheBottomLimit", {-100, 1, 120, 80}, 150, 0, {20, 70, -50, 0}},
        SplitterCase{"InsideTheRangeKept", {200, 0, 120, 80}, 400, 50, {50, 250, 130, 70}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingKeys, SplitterAndColumnWidth) {
  EXPECT_EQ(SplitterSettingKey("File"), "SplitterValueFile");
  EXPECT_EQ(SplitterSettingKey(""), "") << "an unnamed page neither loads nor saves";
  // The column index is appended as it is, so every column of a page has its own key.
  EXPECT_EQ(ColumnWidthSettingKey("Member", 2), "MemberTabListColumnWidth2");
}

// The arguments are the current page, the page count, whether to go forward, and whether three
// panes are shown. With four pages, forward from 3 wraps to 0 and back from 0 wraps to 3. In three
// panes both ends give -1 instead, while a step inside the range still works.
TEST(CtrlTab, WrapsBothWaysButNotInThreePanes) {
  EXPECT_EQ(NextPageIndex(1, 4, true, false), 2);
  EXPECT_EQ(NextPageIndex(3, 4, true, false), 0);
  EXPECT_EQ(NextPageIndex(0, 4, false, false), 3);
  EXPECT_EQ(NextPageIndex(3, 4, true, true), -1);
  EXPECT_EQ(NextPageIndex(0, 4, false, true), -1);
  EXPECT_EQ(NextPageIndex(2, 4, false, true), 1);
}

using K = DetailStep::Kind;
// One row of the loading table. The sources are filled with single letters, so an expected step
// shows by its text which source it was taken from.
struct DetailCase {
  const char* name;
  bool useExFormat;
  DetailSources s;
  std::vector<DetailStep> expected;
};
class Detail : public ::testing::TestWithParam<DetailCase> {};

// A font is present in every row, so a missing ApplyFont step in the rows with the ex format comes
// from that format and not from the font.
TEST_P(Detail, SourcesLoadInOrder) {
  EXPECT_EQ(PlanDetail(GetParam().s, GetParam().useExFormat, true), GetParam().expected);
}

// Rows that differ in one source show the precedence. With the ex format R wins over E, and D is
// inserted after the loaded text, but when the detail text is empty D is loaded alone and E is
// ignored. A linked requirement skips both R and D. The last two rows differ only in the final
// flag: with an empty detail text E is loaded only when that flag is false.
INSTANTIATE_TEST_SUITE_P(
    Rows, Detail,
    ::testing::Values(
        DetailCase{"ExRtfDetail", true, {false, "t", "R", "E", "", ""}, {{K::LoadRtf, "R"}}},
        DetailCase{"ExRtfEdWhenDetailText", true, {false, "t", "", "E", "", ""}, {{K::LoadRtf, "E"}}},
        DetailCase{"ExPlain", true, {false, "t", "", "", "", ""}, {{K::Plain, "t"}}},
        DetailCase{"ExDocumentInsertedAfter", true, {false, "t", "R", "", "D", ""}, {{K::LoadRtf, "R"}, {K::InsertRtf, "D"}}},
        DetailCase{"ExDocumentAlone", true, {false, "", "", "E", "D", "T"}, {{K::LoadRtf, "D"}}},
        DetailCase{"ExNothing", true, {false, "", "", "", "", ""}, {{K::Plain, ""}}},
        DetailCase{"LinkedSkipsRtfDetail", false, {true, "t", "R", "E", "D", "T"},
                   {{K::LoadRtf, "E"}, {K::InsertRtf, "T"}, {K::ApplyFont, ""}}},
        DetailCase{"LinkedNothing", false, {true, "", "R", "", "D", ""}, {{K::Plain, ""}, {K::ApplyFont, ""}}},
        DetailCase{"PlainRtfDetail", false, {false, "", "R", "E", "D", "T"}, {{K::LoadRtf, "R"}, {K::ApplyFont, ""}}},
        DetailCase{"RtfEmptyTextNotRtfEdEmptyIsPlain", false, {false, "text", "", "", "", ""},
                   {{K::Plain, "text"}, {K::ApplyFont, ""}}},
        DetailCase{"PlainNothing", false, {false, "", "", "E", "", ""}, {{K::Plain, ""}, {K::ApplyFont, ""}}},
        DetailCase{"PlainFormUnreadTakenForText", false, {false, "", "", "E", "", "", false},
                   {{K::LoadRtf, "E"}, {K::ApplyFont, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Detail, NoFontNoFontStep) {
  DetailSources s;
  s.detailText = "x";
  EXPECT_EQ(PlanDetail(s, false, false), (std::vector<DetailStep>{{K::Plain, "x"}}));
}

// The last argument picks the pair of keys: 0 reads FontReqDetail and its size, 1 reads FontDetail
// and its size. Without the face key the call returns false and leaves the caller's font as it
// was, here at 7 points.
TEST(DetailFont, NeedsTheFaceKey) {
  DorvaneSession session;
  QFont font("Sans", 7);
  EXPECT_FALSE(CreateDetailFont(session, font, 0));
  EXPECT_EQ(font.pointSize(), 7);
  session.OptionMap["FontReqDetail"] = "Serif";
  session.OptionMap["FontReqDetailSize"] = "12";
  session.OptionMap["FontDetail"] = "Monospace";
  session.OptionMap["FontDetailSize"] = "9";
  ASSERT_TRUE(CreateDetailFont(session, font, 0));
  EXPECT_EQ(font.family(), "Serif");
  EXPECT_EQ(font.pointSize(), 12);
  ASSERT_TRUE(CreateDetailFont(session, font, 1));
  EXPECT_EQ(font.family(), "Monospace");
  EXPECT_EQ(font.pointSize(), 9);
}

// Opens a fixture project and gives its second package the ID "PK2", so a prefix taken from any
// other package would not match. The option is switched on for each test, and a test that needs it
// off overrides it.
class PackagePrefix : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("prefix", {.packages = 2, .requirements = 2, .tagsPerRequirement = 2, .relations = 0,
                                  .historyPerRequirement = 0});
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    package_ = h_.data->GetRootPackage()->GetChildList()->GetAt(1).As<tessaly::_Package>();
    ASSERT_TRUE(package_);
    requirement_ = package_->GetChildList()->GetAt(0).As<tessaly::_Requirement>();
    ASSERT_TRUE(requirement_);
    package_->put_ID("PK2");
    ASSERT_TRUE(package_->Update()) << package_->GetLastError();
    // The requirement was fetched before the package got its new ID, so it is refreshed once the
    // package has been written.
    ASSERT_TRUE(requirement_->Refresh());
    h_.session.OptionMap["AddPackageID"] = "TRUE";
    // Starts the tests with no messages, since they compare the complete list of texts.
    boxes_.Clear();
  }
  void TearDown() override { h_.data->CloseProject(); }
  // Passing a null requirement makes the parent id decide, as it does for a requirement that is
  // still being created.
  std::string Prefix(tessaly::_Requirement* r, int32_t parent) {
    return GetPackageIDPrefix(*h_.data, h_.session, r, parent);
  }
  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_;
  valdo::com::ComPtr<tessaly::_Package> package_;
  valdo::com::ComPtr<tessaly::_Requirement> requirement_;
};

TEST_F(PackagePrefix, FromTheRequirementThePackageOrTheParentRequirement) {
  EXPECT_EQ(Prefix(requirement_.Get(), 0), "PK2");
  EXPECT_EQ(Prefix(nullptr, package_->get_TLAID()), "PK2");
  // A parent that is itself a requirement leads to the package holding it, so a nested requirement
  // gets the same prefix as its parent.
  EXPECT_EQ(Prefix(nullptr, requirement_->get_TLAID()), "PK2");
  EXPECT_EQ(Prefix(nullptr, 0), h_.data->GetRootPackage()->get_ID()) << "parent 0: the work package";
  EXPECT_TRUE(boxes_.Texts().empty());
}

// "yes" counts as off. Both "TRUE" from SetUp and "true" here count as on, so case does not
// matter.
TEST_F(PackagePrefix, OffUnlessTrueAndAMissingElementShows377) {
  h_.session.OptionMap["AddPackageID"] = "yes";
  EXPECT_EQ(Prefix(requirement_.Get(), 0), "");
  h_.session.OptionMap["AddPackageID"] = "true";
  // An id with the requirement type but a number the small fixture does not reach, so the lookup
  // fails. The result is an empty prefix plus one message.
  EXPECT_EQ(Prefix(nullptr, tessaly::TypeRequirement | 0xFFFFF), "");
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"An internal error has occurred. Please restart."});
}

}  // namespace
}  // namespace dorvane::testing
