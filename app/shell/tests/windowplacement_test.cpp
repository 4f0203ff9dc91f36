// The placement rule: a window's whole frame lies on the screen's available geometry.
#include "shell/windowplacement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace dorvane {
namespace {

constexpr QMargins kFrame(4, 24, 4, 4);
const QRect kScreen(0, 0, 1280, 800);

struct FitCase {
  const char* name;
  QRect available;
  QMargins frame;
  QRect wanted;
  QSize minimum;
  QRect expected;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, PutsTheWholeFrameOnTheScreen) {
  const FitCase& c = GetParam();
  const QRect client = WindowPlacement(c.available, c.frame).Fit(c.wanted, c.minimum);
  EXPECT_EQ(client, c.expected);
  const QRect frame = client.marginsAdded(c.frame);
  if (c.minimum.width() + c.frame.left() + c.frame.right() <= c.available.width())
    EXPECT_TRUE(c.available.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                             << frame.height();
}

INSTANTIATE_TEST_SUITE_P(
    Placement, Fit,
    ::testing::Values(
        // The main window's first start: the stored rectangle defaults to 0, 0, 800, 600.
        FitCase{"first_start", kScreen, kFrame, {0, 0, 800, 600}, {}, {4, 24, 800, 600}},
        FitCase{"fits_already", kScreen, kFrame, {200, 100, 590, 454}, {}, {200, 100, 590, 454}},
        FitCase{"touches_every_edge", kScreen, kFrame, {4, 24, 1272, 772}, {}, {4, 24, 1272, 772}},
        // Stored on a larger screen.
        FitCase{"larger_than_the_screen", kScreen, kFrame, {100, 50, 1600, 1000}, {}, {4, 24, 1272, 772}},
        FitCase{"taller_than_the_screen", kScreen, kFrame, {300, 10, 590, 900}, {}, {300, 24, 590, 772}},
        // The editor after it was enlarged: its buttons must not go below the screen.
        FitCase{"reaches_below", kScreen, kFrame, {345, 173, 700, 760}, {}, {345, 36, 700, 760}},
        FitCase{"off_the_right_and_bottom", kScreen, kFrame, {2000, 900, 800, 600}, {}, {476, 196, 800, 600}},
        FitCase{"off_the_left_and_top", kScreen, kFrame, {-500, -300, 800, 600}, {}, {4, 24, 800, 600}},
        FitCase{"title_bar_above_the_top", kScreen, kFrame, {100, 10, 800, 600}, {}, {100, 24, 800, 600}},
        // A panel takes the screen's top 30 pixels; a second screen stands to the right.
        FitCase{"below_a_panel", {0, 30, 1280, 770}, kFrame, {0, 0, 800, 600}, {}, {4, 54, 800, 600}},
        FitCase{"second_screen", {1280, 0, 1920, 1080}, kFrame, {0, 0, 800, 600}, {}, {1284, 24, 800, 600}},
        FitCase{"no_frame", kScreen, {}, {-10, -10, 1400, 900}, {}, {0, 0, 1280, 800}},
        // A window that cannot be made so small keeps its minimum; its left and top edges show.
        FitCase{"minimum_wider_than_the_screen", kScreen, kFrame, {50, 50, 1400, 600}, {1300, 0}, {4, 50, 1300, 600}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(Placement, AWindowNobodyPlacedIsCentredOverItsOwnerOrTheScreen) {
  const WindowPlacement placement(kScreen, kFrame);
  EXPECT_EQ(placement.Centred({590, 454}, {4, 24, 800, 600}), QRect(109, 97, 590, 454));
  EXPECT_EQ(placement.Centred({400, 300}), QRect(440, 260, 400, 300));
  // An owner near the edge: the window still shows whole.
  EXPECT_EQ(placement.Centred({590, 454}, {900, 500, 300, 200}), QRect(686, 342, 590, 454));
}

}  // namespace
}  // namespace dorvane
