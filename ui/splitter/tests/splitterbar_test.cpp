/*
 * Drives a SplitterBar with simulated mouse events and checks what it reports and where it ends
 * up. The fixture collects every moved signal in a vector, so a test can tell no signal from a
 * wrong distance. During a drag only the tracking line follows the mouse; the release moves the
 * bar and emits the clamped distance once, or nothing when that distance is zero.
 */
#include "ui/splitter/splitterbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

using namespace valdo::ui;

namespace {

constexpr int kBarTop = 200;

// A bar across a parent, 120 pixels of room above and 80 below.
class Bar : public testing::Test {
 protected:
  void SetUp() override {
    parent_.resize(400, 420);
    // The parent owns the bar and deletes it, so the fixture has no teardown of its own.
    bar_ = new SplitterBar(&parent_);
    bar_->setGeometry(10, kBarTop, 380, 5);
    bar_->SetRange(120, 80);
    QObject::connect(bar_, &SplitterBar::moved, [this](int delta) { moves_.push_back(delta); });
    parent_.show();
    // Child widgets count as visible only once the parent is shown, which the tracking line checks
    // depend on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
  }

  // Presses on the bar, moves by each step in turn (pixels from the press), releases at the last.
  void Drag(std::initializer_list<int> steps) {
    const QPoint press(50, 2);
    QTest::mousePress(bar_, Qt::LeftButton, {}, press);
    QPoint at = press;
    for (int step : steps) {
      // Positions are local to the bar, which stays put until the release, so each step is the
      // whole distance from the press and steps don't add up.
      at = press + QPoint(0, step);
      QTest::mouseMove(bar_, at);
    }
    QTest::mouseRelease(bar_, Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }

  QWidget parent_;
  SplitterBar* bar_ = nullptr;
  std::vector<int> moves_;
};

struct DragCase {
  const char* name;
  std::vector<int> steps;
  std::vector<int> moves;  // what the bar reports
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of raw
// bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class Drags : public Bar, public testing::WithParamInterface<DragCase> {};

TEST_P(Drags, ReportsTheClampedMovementAtRelease) {
  const DragCase& c = GetParam();
  const QPoint press(50, 2);
  QTest::mousePress(bar_, Qt::LeftButton, {}, press);
  QPoint at = press;
  for (int step : c.steps) {
    at = press + QPoint(0, step);
    QTest::mouseMove(bar_, at);
    EXPECT_TRUE(moves_.empty()) << "nothing before the release";
  }
  QTest::mouseRelease(bar_, Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_EQ(moves_, c.moves);
  // An empty list means no signal, so the bar must still be at its starting place.
  const int moved = c.moves.empty() ? 0 : c.moves[0];
  EXPECT_EQ(bar_->y(), kBarTop + moved);
  EXPECT_EQ(bar_->x(), 10);
  EXPECT_EQ(bar_->width(), 380);
}

// Only the last step counts: 30, 60, 0 ends where it began and reports nothing, while -50, -300 is
// cut to the 120 pixels above and reports -120.
INSTANTIATE_TEST_SUITE_P(
    Bar, Drags,
    testing::Values(DragCase{"down_40", {10, 25, 40}, {40}},
                    DragCase{"down_past_range", {90, 200}, {80}},
                    DragCase{"up_40", {-40}, {-40}},
                    DragCase{"up_past_range", {-50, -300}, {-120}},
                    DragCase{"no_movement", {}, {}},
                    DragCase{"back_to_start", {30, 60, 0}, {}},
                    DragCase{"sideways_only", {0, 0}, {}}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(Bar, TrackingLineShownDuringTheDragAndGoneAfter) {
  const QWidget* line = bar_->TrackingLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->parentWidget(), &parent_);
  EXPECT_FALSE(line->isVisible());
  QTest::mousePress(bar_, Qt::LeftButton, {}, QPoint(50, 2));
  EXPECT_TRUE(bar_->IsDragging());
  QTest::mouseMove(bar_, QPoint(50, 32));
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->y(), kBarTop + 30);
  EXPECT_EQ(line->x(), bar_->x());
  EXPECT_EQ(line->width(), bar_->width());
  // 302 is 300 below the press at 2, so the line stops at 200 + 80 = 280.
  QTest::mouseMove(bar_, QPoint(50, 302));
  EXPECT_EQ(line->y(), kBarTop + 80) << "held within the range";
  EXPECT_EQ(bar_->y(), kBarTop) << "the bar stays until the release";
  // The line is painted over the parent where the bar would go.
  const QImage image = parent_.grab().toImage();
  EXPECT_EQ(image.pixelColor(100, kBarTop + 80).rgb(),
            line->palette().color(QPalette::Window).rgb());
  QTest::mouseRelease(bar_, Qt::LeftButton, {}, QPoint(50, 302));
  EXPECT_FALSE(line->isVisible());
  EXPECT_FALSE(bar_->IsDragging());
}

TEST_F(Bar, RangeStaysWhereItWasSetAfterTheBarMoved) {
  Drag({50});
  EXPECT_EQ(moves_, (std::vector<int>{50}));
  // The limits are fixed places in the parent, 80 and 280. With the bar now at 250, that leaves
  // 170 up and 30 down, so the next drag of 60 yields 30.
  EXPECT_EQ(bar_->RangeUp(), 170);
  EXPECT_EQ(bar_->RangeDown(), 30);
  Drag({60});
  EXPECT_EQ(moves_, (std::vector<int>{50, 30}));
}

TEST_F(Bar, NegativeLimitsCountAsNone) {
  bar_->SetRange(-20, -5);
  EXPECT_EQ(bar_->RangeUp(), 0);
  EXPECT_EQ(bar_->RangeDown(), 0);
  Drag({40});
  Drag({-40});
  EXPECT_TRUE(moves_.empty());
}

TEST(BarWithoutRange, DoesNotMove) {
  QWidget parent;
  parent.resize(200, 300);
  auto* bar = new SplitterBar(&parent);
  bar->setGeometry(0, 150, 200, 5);
  int moves = 0;
  QObject::connect(bar, &SplitterBar::moved, [&] { ++moves; });
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  EXPECT_EQ(bar->RangeUp(), 0);
  EXPECT_EQ(bar->RangeDown(), 0);
  // Both directions are tried, since each has its own limit; the line must stay at 150 even while
  // the button is held.
  for (int dy : {-60, 60}) {
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 2));
    QTest::mouseMove(bar, QPoint(20, 2 + dy));
    EXPECT_EQ(bar->TrackingLine()->y(), 150);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(20, 2 + dy));
  }
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(bar->y(), 150);
}

TEST_F(Bar, RightButtonDoesNotDrag) {
  QTest::mousePress(bar_, Qt::RightButton, {}, QPoint(50, 2));
  // 40 pixels down is within the range of 80, so only the choice of button can keep the bar still.
  QTest::mouseMove(bar_, QPoint(50, 42));
  QTest::mouseRelease(bar_, Qt::RightButton, {}, QPoint(50, 42));
  EXPECT_FALSE(bar_->TrackingLine()->isVisible());
  EXPECT_TRUE(moves_.empty());
}

}  // namespace
