// A page shaped like the requirement pages: a list above, a box below and the splitter bar
// between, laid out by the page rules: the bar's place is measured from the bottom edge, its
// offset kept between the least heights above and below it, and its drag range given from that.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTextEdit>

#include "ui/splitter/splitterbar.h"

using namespace valdo::ui;

namespace {

class SplitterPage : public QWidget {
 public:
  static constexpr int kMinTop = 120;
  static constexpr int kMinBottom = 80;
  // Where the bar stands in the page's template of 400 x 300: from x 10 to 390, 155 pixels
  // down, 5 high; its top measured from the bottom edge.
  static constexpr int kLeft = 10, kRightInset = -10, kTopFromBottom = 155 - 300, kHeight = 5;
  static constexpr int kMargin = 10, kGap = 4;

  explicit SplitterPage(int storedOffset) : offset_(storedOffset) {
    list_ = new QListWidget(this);
    box_ = new QTextEdit(this);
    bar_ = new SplitterBar(this);
    QObject::connect(bar_, &SplitterBar::moved, [this](int delta) { OnSplitterMoved(delta); });
  }

  void ResizeControls() {
    const QRect client = rect();
    const int y0 = kTopFromBottom + client.bottom() + 1;
    if (offset_ < -(y0 - kMinTop)) offset_ = -(y0 - kMinTop);
    if (offset_ > client.height() - (kMinBottom + y0)) offset_ = client.height() - (kMinBottom + y0);
    const int x = kLeft + client.left();
    bar_->setGeometry(x, y0 + offset_, kRightInset + client.right() + 1 - x, kHeight);
    bar_->SetRange(offset_ + y0 - kMinTop, client.height() - kMinBottom - y0 - offset_);
    list_->setGeometry(kMargin, kMargin, width() - 2 * kMargin, bar_->y() - kGap - kMargin);
    const int boxTop = bar_->geometry().bottom() + 1 + kGap;
    box_->setGeometry(kMargin, boxTop, width() - 2 * kMargin, height() - kMargin - boxTop);
  }

  void OnSplitterMoved(int delta) {
    offset_ += delta;
    ResizeControls();
  }

  int Offset() const { return offset_; }
  SplitterBar* Bar() const { return bar_; }
  QListWidget* List() const { return list_; }
  QTextEdit* Box() const { return box_; }

 protected:
  void resizeEvent(QResizeEvent*) override { ResizeControls(); }

 private:
  int offset_;
  QListWidget* list_;
  QTextEdit* box_;
  SplitterBar* bar_;
};

void DragBar(SplitterBar* bar, int dy) {
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(40, 2));
  QTest::mouseMove(bar, QPoint(40, 2 + dy));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(40, 2 + dy));
  QApplication::processEvents();
}

struct OffsetCase {
  const char* name;
  int stored;
  int height;
  int offset;  // after the layout
  int barTop;
  int rangeUp;
  int rangeDown;
};

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class PageLayout : public testing::TestWithParam<OffsetCase> {};

TEST_P(PageLayout, ClampsTheStoredOffset) {
  const OffsetCase& c = GetParam();
  SplitterPage page(c.stored);
  page.resize(400, c.height);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  EXPECT_EQ(page.Offset(), c.offset);
  EXPECT_EQ(page.Bar()->y(), c.barTop);
  EXPECT_EQ(page.Bar()->RangeUp(), c.rangeUp);
  EXPECT_EQ(page.Bar()->RangeDown(), c.rangeDown);
  EXPECT_EQ(page.Bar()->x(), 10);
  EXPECT_EQ(page.Bar()->width(), 380);
  EXPECT_LT(page.List()->geometry().bottom(), page.Bar()->y());
  EXPECT_GT(page.Box()->y(), page.Bar()->geometry().bottom());
}

INSTANTIATE_TEST_SUITE_P(
    Splitter, PageLayout,
    testing::Values(
        // Template size, no offset: where the template put it.
        OffsetCase{"template", 0, 300, 0, 155, 35, 65},
        // The page grew: the bar follows the bottom edge.
        OffsetCase{"taller_page", 0, 400, 0, 255, 135, 65},
        // A stored offset past the bottom margin: held 80 pixels above the bottom.
        OffsetCase{"offset_too_large", 500, 300, 65, 220, 100, 0},
        // A stored offset above the least top: held 120 pixels down.
        OffsetCase{"offset_too_small", -500, 300, -35, 120, 0, 100},
        // Smaller than both minimums together: the bottom limit wins; no room to drag.
        OffsetCase{"page_below_minimums", 0, 150, 65, 70, 0, 0}),
    [](const testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

TEST(PageSplitter, TheClampedOffsetIsWhereTheNextMoveStarts) {
  SplitterPage page(500);
  page.resize(400, 300);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  ASSERT_EQ(page.Offset(), 65);
  DragBar(page.Bar(), 40);  // no room below
  EXPECT_EQ(page.Offset(), 65);
  DragBar(page.Bar(), -30);
  EXPECT_EQ(page.Offset(), 35);
  EXPECT_EQ(page.Bar()->y(), 190);
  EXPECT_EQ(page.Bar()->RangeDown(), 30);
  EXPECT_EQ(page.List()->geometry().bottom(), 190 - SplitterPage::kGap - 1);
}

TEST(PageSplitter, ShrinkingBelowTheMinimumsLeavesTheBarAtTheBottomLimit) {
  SplitterPage page(0);
  page.resize(400, 300);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  DragBar(page.Bar(), -20);
  ASSERT_EQ(page.Offset(), -20);
  page.resize(400, 150);
  QApplication::processEvents();
  EXPECT_EQ(page.Offset(), 65);
  EXPECT_EQ(page.Bar()->y(), 150 - SplitterPage::kMinBottom);
  DragBar(page.Bar(), -40);
  DragBar(page.Bar(), 40);
  EXPECT_EQ(page.Offset(), 65) << "no room either way";
  page.resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ(page.Offset(), 65) << "kept when the page grows again";
  EXPECT_EQ(page.Bar()->y(), 220);
}

}  // namespace
