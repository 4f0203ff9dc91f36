// The progress window: how often the tree walk repaints, and that only the first activation
// runs the open.
#include <gtest/gtest.h>

#include "debugcapture.h"
#include "open/tests/countingview.h"
#include "open/progressdialog.h"
#include "open/userinterface.h"

namespace tessaly::testing {
namespace {

// The view is registered in static state, so TearDown takes it out again and no later test reports
// to this one's counter.
class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = valdo::com::MakeCom<CountingView>();
    UserInterface::SetProgressView(view_);
  }
  void TearDown() override { UserInterface::SetProgressView(nullptr); }
  valdo::com::ComPtr<CountingView> view_;
};

TEST_F(Progress, TreeWalkRepaintsAboutAHundredTimes) {
  struct {
    float max;
    int steps;
    int pumps;
  } cases[] = {{50, 20, 20}, {100, 100, 100}, {230, 200, 100}, {1030, 1000, 100}, {40, 60, 40}};
  // Up to 100 steps each one repaints; 200 steps towards 230 repaint every second time, 1000
  // towards 1030 every tenth. With 60 steps towards 40 the value stops at 40, and so do the
  // repaints.
  for (const auto& c : cases) {
    ProgressDialog dialog;
    dialog.put_Max(c.max);
    dialog.put_Value(0);
    // Reset after put_Max and put_Value, so that only the steps are counted.
    view_->pumps = 0;
    for (int i = 0; i < c.steps; ++i) dialog.ValuePlusOne();
    EXPECT_EQ(view_->pumps, c.pumps) << "Max " << c.max;
    EXPECT_EQ(dialog.Value(), std::min<float>(c.max, c.steps)) << "Max " << c.max;
  }
}

TEST_F(Progress, MessagePaintsAtOnce) {
  ProgressDialog dialog;
  dialog.put_Message("Loading data...");
  EXPECT_EQ(view_->message, "Loading data...");
  EXPECT_EQ(view_->pumps, 1);
}

TEST_F(Progress, LaterActivationOnlyLogs) {
  ProgressDialog dialog;
  // A value is already set when the form activates; no earlier Form_Activate call is made here.
  dialog.put_Value(30);
  CapturedDebugOutput log;
  dialog.Form_Activate();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "ProgressDialogActivate second");
  EXPECT_EQ(view_->hidden, 0);
}

}  // namespace
}  // namespace tessaly::testing
