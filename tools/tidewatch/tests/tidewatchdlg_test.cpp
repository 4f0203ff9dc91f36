// The watch step over a fake window system: what is logged, when a dialog is raised and when
// it gets Enter.
#include "tidewatchdlg.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win/window_state.h"

using namespace tidewatch;

namespace {

constexpr HWND kSelf = 7;
constexpr HWND kOther = 99;

// Windows by class and caption, one foreground window, and a record of what was done to them.
class FakeWindows : public WindowSystem {
 public:
  struct Window {
    HWND handle;
    std::string className, title;
  };
  std::vector<Window> windows;
  HWND foreground = 0;
  std::vector<std::string> calls;
  std::vector<HWND> enterKeys;

  HWND FindWindow(const std::string& className, const std::string& title) override {
    for (const Window& w : windows)
      if (w.className == className && w.title == title) return w.handle;
    return 0;
  }
  HWND GetForegroundWindow() override { return foreground; }
  void SetForegroundWindow(HWND w) override {
    foreground = w;
    calls.push_back("foreground " + std::to_string(w));
  }
  void BringWindowToTop(HWND w) override { calls.push_back("top " + std::to_string(w)); }
  void PostKeyDown(HWND w, valdo::win::WPARAM key) override {
    if (key == valdo::win::VK_RETURN) enterKeys.push_back(w);
  }
  std::string GetWindowText(HWND w) override {
    for (const Window& x : windows)
      if (x.handle == w) return x.title;
    return "";
  }
  int GetWindowProcessId(HWND) override { return 321; }
};

class WatchStep : public testing::Test {
 protected:
  FakeWindows fake;
  std::vector<std::string> log;
  CTidewatchDlg dialog{fake, kSelf, [this](const std::string& line) { log.push_back(line); }};

  // Runs steps; the Enter keys each step sent.
  std::vector<size_t> Steps(int n) {
    std::vector<size_t> keys;
    for (int i = 0; i < n; ++i) {
      size_t before = fake.enterKeys.size();
      EXPECT_TRUE(dialog.OnTimer());
      keys.push_back(fake.enterKeys.size() - before);
    }
    return keys;
  }
};

TEST_F(WatchStep, WithoutADialogItLogsTicksZeroTo300AndEndsOnThe301st) {
  for (int i = 0; i < kLastTick; ++i) ASSERT_TRUE(dialog.OnTimer()) << i;
  EXPECT_FALSE(dialog.OnTimer());
  ASSERT_EQ(log.size(), 301u);
  for (int i = 0; i <= kLastTick; ++i) EXPECT_EQ(log[i], "CTidewatchDlg::OnTimer [" + std::to_string(i) + "]");
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(WatchStep, TheFirstSightingRaisesTheDialogThroughTheWatchersOwnWindow) {
  fake.windows.push_back({42, kDialogClass, kToolCaption});
  fake.foreground = kOther;
  ASSERT_TRUE(dialog.OnTimer());
  EXPECT_EQ(log, (std::vector<std::string>{"CTidewatchDlg::OnTimer [0]", "CTidewatchDlg DEBUG 0",
                                           "CTidewatchDlg DEBUG 3", "CTidewatchDlg DEBUG 4"}));
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"foreground 7", "top 7", "top 42", "foreground 42"}));
  EXPECT_EQ(fake.foreground, 42u);
  EXPECT_EQ(dialog.Sightings().at(42), 0);
}

TEST_F(WatchStep, ADialogThatStaysInFrontNeverGetsEnter) {
  fake.windows.push_back({42, kDialogClass, kToolCaption});
  std::vector<size_t> keys = Steps(20);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 1u), 0);
  EXPECT_EQ(dialog.Sightings().at(42), 0);
  log.clear();
  Steps(1);
  EXPECT_EQ(log, (std::vector<std::string>{"CTidewatchDlg::OnTimer [20]", "CTidewatchDlg DEBUG 0",
                                           "CTidewatchDlg DEBUG 1", "42:0", "42 42"}));
}

TEST_F(WatchStep, ADialogBehindGetsEnterFromItsFourthLaterSightingOnEveryTick) {
  fake.windows.push_back({42, kDialogClass, kToolCaption});
  Steps(1);  // raised
  fake.foreground = kOther;
  log.clear();
  // Later sightings 1 to 3 count, the fourth and every one after press Enter.
  EXPECT_EQ(Steps(6), (std::vector<size_t>{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(fake.enterKeys, std::vector<HWND>(3, 42));
  EXPECT_EQ(dialog.Sightings().at(42), 6);
  // The fourth later sighting as logged, the dialog named before Enter is sent.
  std::vector<std::string> fourth(log.begin() + 3 * 6, log.begin() + 4 * 6 + 1);
  EXPECT_EQ(fourth, (std::vector<std::string>{"CTidewatchDlg::OnTimer [4]", "CTidewatchDlg DEBUG 0",
                                              "CTidewatchDlg DEBUG 1", "42:3", "42 99", "CTidewatchDlg DEBUG 2",
                                              "CTidewatchDlg Enter [42] [Tarvolin] process [321]"}));
  // Brought back to the front by somebody else, it is left alone again.
  fake.foreground = 42;
  EXPECT_EQ(Steps(3), (std::vector<size_t>{0, 0, 0}));
}

TEST_F(WatchStep, ANewDialogStartsAgainWithARaise) {
  fake.windows.push_back({42, kDialogClass, kToolCaption});
  Steps(1);
  fake.foreground = kOther;
  Steps(5);
  ASSERT_EQ(fake.enterKeys.size(), 2u);
  fake.windows = {{43, kDialogClass, kToolCaption}};
  fake.calls.clear();
  fake.foreground = kOther;
  EXPECT_EQ(Steps(1), std::vector<size_t>{0});
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"foreground 7", "top 7", "top 43", "foreground 43"}));
  EXPECT_EQ(dialog.Sightings().at(43), 0);
  EXPECT_EQ(dialog.Sightings().at(42), 5);
}

TEST_F(WatchStep, OtherCaptionsAndClassesAreIgnored) {
  fake.windows = {{50, kDialogClass, "Tarvoli"}, {51, kDialogClass, "Tarvolin "}, {52, "TLMainWindow", kToolCaption},
                  {53, kDialogClass, "Another program"}};
  Steps(10);
  EXPECT_EQ(log.size(), 10u);
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(dialog.Sightings().empty());
}

TEST_F(WatchStep, AfterTheLastTickNothingIsWatched) {
  for (int i = 0; i < kLastTick; ++i) dialog.OnTimer();
  fake.windows.push_back({42, kDialogClass, kToolCaption});
  log.clear();
  EXPECT_FALSE(dialog.OnTimer());
  EXPECT_EQ(log, std::vector<std::string>{"CTidewatchDlg::OnTimer [300]"});
  EXPECT_TRUE(fake.calls.empty());
}

}  // namespace
