// The progress window of long work, offscreen: shown modal at once, its bar counts what is done
// when it repaints, the program counts as busy for as long as it lives, and a step repaints the
// windows and runs timers while a key pressed meanwhile waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "controls/progresswindow.h"

using namespace dorvane;

namespace {

// Work of the given steps, each long enough that the window repaints between some of them.
void Work(CProgressWindow& window, int steps) {
  for (int i = 0; i < steps; ++i) {
    QThread::msleep(5);
    window.Step();
  }
}

TEST(ProgressWindow, ShowsModalAtOnceAndCountsTheStepsAsItRepaints) {
  QWidget owner;
  owner.show();
  EXPECT_FALSE(LongWork::IsRunning());
  {
    CProgressWindow window(&owner, QStringLiteral("Expand All"), 40);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window.windowTitle(), "Expand All");
    EXPECT_TRUE(LongWork::IsRunning());
    EXPECT_TRUE(QApplication::topLevelWidgets().contains(&window));
    int fired = 0;
    int seenMost = -1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      ++fired;
      seenMost = std::max(seenMost, window.Bar()->value());
    });
    timer.start(0);
    QElapsedTimer elapsed;
    elapsed.start();
    Work(window, 40);
    const qint64 ms = elapsed.elapsed();
    EXPECT_GT(fired, 1) << "the steps ran the timers more than once";
    // The first step, then one repaint every 40 ms at the most: not one at each step.
    EXPECT_LE(fired, 2 + ms / 40 + 1) << "in " << ms << " ms";
    EXPECT_GT(seenMost, 0) << "the bar moved while the work ran";
    EXPECT_EQ(window.Done(), 40);
    EXPECT_EQ(window.Bar()->maximum(), 40);
    EXPECT_EQ(window.Bar()->format(), "%v of %m");
  }
  EXPECT_FALSE(LongWork::IsRunning());
}

TEST(ProgressWindow, AKeyPressedMeanwhileReachesNoWindowBeforeTheWorkEnds) {
  QLineEdit edit;
  edit.show();
  edit.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
  edit.setFocus();
  {
    CProgressWindow window(&edit, QStringLiteral("Empty Trash"), 20);
    bool pressed = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (pressed) return;
      pressed = true;
      QTest::keyClick(edit.windowHandle(), Qt::Key_A);
    });
    timer.start(0);
    Work(window, 20);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(edit.text(), "") << "the key went to the edit while the work ran";
  }
}

}  // namespace
