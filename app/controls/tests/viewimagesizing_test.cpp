// The image viewer's sizing rules by tables.
#include <gtest/gtest.h>

#include "controls/viewimagesizing.h"

using namespace dorvane;

namespace {

// Fractions are cut off: 889 * 9 / 10 is 800.1 and gives 800, while 890 gives exactly 801. 300 x
// 200 would give 270 x 180 and is raised to the minimum.
TEST(ViewImageSizing, TheMaximumIsNineTenthsOfTheMainWindowAtLeast800By600) {
  EXPECT_EQ(MaxViewerSize({889, 667}), (ViewSize{800, 600}));
  EXPECT_EQ(MaxViewerSize({890, 667}), (ViewSize{801, 600}));
  EXPECT_EQ(MaxViewerSize({300, 200}), (ViewSize{800, 600}));
  EXPECT_EQ(MaxViewerSize({2000, 1000}), (ViewSize{1800, 900}));
}

// The maximum bounds the picture alone and the frame is added afterwards. 1600 x 2400 first
// becomes 800 x 1200 by width, then 400 x 600 by height, and with the frame 416 x 639.
TEST(ViewImageSizing, SmallPicturesKeepTheirSizeLargeOnesScaleWidthFirst) {
  const ViewSize frame{16, 39}, max{800, 600};
  EXPECT_EQ(CalcWindowSize({400, 300}, max, frame), (ViewSize{416, 339}));
  EXPECT_EQ(CalcWindowSize({1600, 600}, max, frame), (ViewSize{816, 339})) << "width first";
  EXPECT_EQ(CalcWindowSize({1600, 2400}, max, frame), (ViewSize{400 + 16, 639})) << "then height";
  EXPECT_EQ(CalcWindowSize({400, 1200}, max, frame), (ViewSize{200 + 16, 639}));
}

TEST(ViewImageSizing, ShiftReversesTheAspectSettingForOneDrag) {
  EXPECT_TRUE(SizingKeepsAspect(true, false));
  EXPECT_FALSE(SizingKeepsAspect(true, true));
  EXPECT_TRUE(SizingKeepsAspect(false, true));
  EXPECT_FALSE(SizingKeepsAspect(false, false));
}

TEST(ViewImageSizing, EachEdgeFollowsTheTable) {
  const ViewSize picture{200, 100}, frame{10, 20};
  const int m = 120;
  // Client 300 x 100 proposed (wider than the picture's 2:1? no: 3:1, the picture is narrower).
  const ViewRect proposed{0, 0, 310, 120};
  // A plain Left or Top drag moves the bottom or right edge, just as Right and Bottom do. Only the
  // two top corners keep the bottom edge and move the top.
  struct Row {
    SizingEdge edge;
    ViewRect expected;
  } rows[] = {
      {SizingEdge::Right, {0, 0, 310, 170}},        // B = T + 300*100/200 + 20
      {SizingEdge::Left, {0, 0, 310, 170}},
      {SizingEdge::Bottom, {0, 0, 210, 120}},       // R = L + 100*200/100 + 10
      {SizingEdge::Top, {0, 0, 210, 120}},
      {SizingEdge::BottomRight, {0, 0, 310, 170}},  // not wider: B = T + cw*ih/iw + fh
      {SizingEdge::BottomLeft, {0, 0, 310, 170}},
      {SizingEdge::TopRight, {0, -50, 310, 120}},   // T = B - 150 - 20
      {SizingEdge::TopLeft, {0, -50, 310, 120}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ApplyAspectSizing(row.edge, proposed, picture, frame, m), row.expected) << static_cast<int>(row.edge);
  // A tall proposal is narrower than wide pictures: the corner moves the width instead.
  EXPECT_EQ(ApplyAspectSizing(SizingEdge::BottomRight, {0, 0, 110, 220}, picture, frame, m), (ViewRect{0, 0, 410, 220}));
  // The client is 100 x 200, so the width becomes 200 * 200 / 100 + 10 = 410. The right edge stays
  // at 110, which puts the left at -300.
  EXPECT_EQ(ApplyAspectSizing(SizingEdge::TopLeft, {0, 0, 110, 220}, picture, frame, m), (ViewRect{-300, 0, 110, 220}));
  // Below the minimum tracking width the height follows the minimum instead.
  EXPECT_EQ(ApplyAspectSizing(SizingEdge::Bottom, {0, 0, 310, 70}, picture, frame, m), (ViewRect{0, 0, 120, 80}));
  // A client height of 50 would give a width of 110, under the minimum of 120. The height then
  // comes from the whole minimum width, 120 * 100 / 200 + 20 = 80, measured up from the bottom at
  // 70.
  EXPECT_EQ(ApplyAspectSizing(SizingEdge::Top, {0, 0, 310, 70}, picture, frame, m), (ViewRect{0, -10, 120, 70}));
  // With a zero width there is no ratio to divide by, so the proposed rectangle comes back
  // unchanged.
  EXPECT_EQ(ApplyAspectSizing(SizingEdge::Right, proposed, {0, 100}, frame, m), proposed) << "no picture width";
}

// An empty option counts as fixed whatever the second argument is.
TEST(ViewImageSizing, TheAspectOptionIsFixedUnlessFalseInAnyCase) {
  EXPECT_TRUE(IsFixedAspectOption("", false));
  EXPECT_TRUE(IsFixedAspectOption("true", true));
  EXPECT_FALSE(IsFixedAspectOption("FALSE", true));
  EXPECT_FALSE(IsFixedAspectOption("false", true));
  EXPECT_TRUE(IsFixedAspectOption("", true));
}

}  // namespace
