#include "platform/win/window_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/win/window_endpoint.h"
#include "platform/win/window_messages.h"
#include "support.h"
#include "testsupport/sandbox.h"

using namespace valdo::win;
using namespace valdo::win::test;
using namespace std::chrono_literals;

namespace {

// A window of this process that counts the notices it is posted.
class CountingWindow {
 public:
  CountingWindow(const std::string& cls, const std::string& title)
      : endpoint_(cls, title, [this](const WindowMessage& m) {
          if (ReadWindowNotice(m) != WindowNotice::None) ++notices;
          return LRESULT{0};
        }),
        thread_([this] { endpoint_.Run(); }) {}
  ~CountingWindow() {
    endpoint_.Stop();
    thread_.join();
  }
  HWND Handle() const { return endpoint_.Handle(); }
  std::atomic<int> notices{0};

 private:
  WindowEndpoint endpoint_;
  std::thread thread_;
};

std::vector<HWND> Order() {
  std::vector<HWND> out;
  for (const WindowInfo& w : EnumWindows()) out.push_back(w.window);
  return out;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Polls the file until it holds `expected`; what it holds then.
std::string WaitForText(const std::string& path, const std::string& expected) {
  auto end = std::chrono::steady_clock::now() + 10s;
  std::string text;
  while ((text = ReadText(path)) != expected && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  return text;
}

}  // namespace

TEST(WindowState, ForegroundAndOrderFollowTheCalls) {
  CountingWindow a("StateA", "first"), b("StateB", "second");
  EXPECT_EQ(GetForegroundWindow(), 0u);
  // Untouched windows come newest first.
  EXPECT_EQ(Order(), (std::vector<HWND>{b.Handle(), a.Handle()}));

  EXPECT_TRUE(SetForegroundWindow(a.Handle()));
  EXPECT_EQ(GetForegroundWindow(), a.Handle());
  EXPECT_EQ(Order(), (std::vector<HWND>{a.Handle(), b.Handle()}));

  // To the top without taking the foreground.
  EXPECT_TRUE(BringWindowToTop(b.Handle()));
  EXPECT_EQ(GetForegroundWindow(), a.Handle());
  EXPECT_EQ(Order(), (std::vector<HWND>{b.Handle(), a.Handle()}));

  // Calls on a window of this process post nothing: its owner changes it itself.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(a.notices + b.notices, 0);
}

TEST(WindowState, ShowAndEnableStateIsRecordedPerWindow) {
  CountingWindow a("StateA", "first"), b("StateB", "second");
  HWND w = a.Handle();
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(IsWindowEnabled(w));
  EXPECT_FALSE(IsIconic(w));

  EXPECT_TRUE(ShowWindow(w, SW_MINIMIZE));  // was visible
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));  // a minimized window is still visible
  EXPECT_TRUE(ShowWindow(w, SW_RESTORE));
  EXPECT_FALSE(IsIconic(w));

  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));  // was hidden
  EXPECT_TRUE(IsWindowVisible(w));
  ShowWindow(w, SW_HIDE);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(IsIconic(w));
  ShowWindow(w, SW_SHOWNORMAL);
  EXPECT_FALSE(IsIconic(w));

  EXPECT_FALSE(EnableWindow(w, false));  // was enabled
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_TRUE(EnableWindow(w, true));
  EXPECT_TRUE(IsWindowEnabled(w));

  // The other window kept its own state.
  EXPECT_TRUE(IsWindowVisible(b.Handle()));
  EXPECT_TRUE(IsWindowEnabled(b.Handle()));
  EXPECT_FALSE(IsIconic(b.Handle()));
}

TEST(WindowState, CallsOnAHandleThatIsNoWindowFail) {
  HWND bogus = (HWND{0x7FFFFFF0} << 32) | 5;
  EXPECT_FALSE(SetForegroundWindow(bogus));
  EXPECT_FALSE(BringWindowToTop(bogus));
  EXPECT_FALSE(ShowWindow(bogus, SW_RESTORE));
  EXPECT_FALSE(EnableWindow(bogus, true));
  EXPECT_FALSE(IsWindowVisible(bogus));
  EXPECT_FALSE(IsWindowEnabled(bogus));
  EXPECT_FALSE(IsIconic(bogus));
  EXPECT_EQ(GetWindowProcessId(bogus), 0);
  EXPECT_EQ(GetForegroundWindow(), 0u);
}

TEST(WindowState, AClosedForegroundWindowLeavesNoForeground) {
  auto a = std::make_unique<CountingWindow>("StateA", "first");
  CountingWindow b("StateB", "second");
  HWND gone = a->Handle();
  ASSERT_TRUE(SetForegroundWindow(gone));
  a.reset();
  EXPECT_EQ(GetForegroundWindow(), 0u);
  EXPECT_EQ(Order(), std::vector<HWND>{b.Handle()});
  // The next change drops it from the file too; a new window never inherits its place.
  ASSERT_TRUE(BringWindowToTop(b.Handle()));
  CountingWindow c("StateA", "first");
  EXPECT_EQ(Order(), (std::vector<HWND>{b.Handle(), c.Handle()}));
}

TEST(WindowState, AnotherProcessSeesTheStateAndItsOwnerIsTold) {
  std::string log = (valdo::testsupport::NewFolder("notices") / "notices.txt").string();
  auto child = StartHelper({"notice-window", "StateChild", "Child title", log});
  HWND w = WaitForWindow("StateChild");
  ASSERT_NE(w, 0u);
  CountingWindow mine("StateMine", "mine");

  std::vector<WindowInfo> listed = ProcessWindows(child->Id());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].window, w);
  EXPECT_EQ(listed[0].className, "StateChild");
  EXPECT_EQ(listed[0].title, "Child title");
  EXPECT_EQ(listed[0].processId, child->Id());
  EXPECT_EQ(GetWindowProcessId(w), child->Id());
  EXPECT_TRUE(ProcessWindows(child->Id() + 100000).empty());

  ASSERT_TRUE(SetForegroundWindow(w));
  ShowWindow(w, SW_MINIMIZE);
  ShowWindow(w, SW_RESTORE);
  ShowWindow(w, SW_HIDE);
  ShowWindow(w, SW_SHOW);
  EnableWindow(w, false);
  EnableWindow(w, true);
  BringWindowToTop(w);
  // Posted in order, handled in order.
  EXPECT_EQ(WaitForText(log, "Activate\nMinimize\nRestore\nHide\nShow\nDisable\nEnable\nActivate\n"),
            "Activate\nMinimize\nRestore\nHide\nShow\nDisable\nEnable\nActivate\n");

  // One session-wide foreground: a third process reads what this one set.
  std::string out = (valdo::testsupport::NewFolder("out") / "foreground.txt").string();
  ProcessOptions options;
  options.outputFile = out;
  ASSERT_EQ(RunProcess({HelperPath(), "foreground"}, 30s, options).exitCode, 0);
  EXPECT_EQ(ReadText(out), std::to_string(w));

  // A killed owner takes its window out of the foreground and the listing.
  KillAndReap(*child);
  EXPECT_EQ(GetForegroundWindow(), 0u);
  EXPECT_EQ(Order(), std::vector<HWND>{mine.Handle()});
  EXPECT_TRUE(ProcessWindows(child->Id()).empty());
}

TEST(WindowState, ConcurrentChangesAreAllKept) {
  // Each change reads and rewrites the whole file under the lock: no window's state is lost.
  constexpr int kWindows = 6;
  std::vector<std::unique_ptr<CountingWindow>> windows;
  for (int i = 0; i < kWindows; ++i) windows.push_back(std::make_unique<CountingWindow>("StateMany", std::to_string(i)));
  std::vector<std::thread> threads;
  for (int i = 0; i < kWindows; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 20; ++k) BringWindowToTop(windows[i]->Handle());
      ShowWindow(windows[i]->Handle(), SW_MINIMIZE);
    });
  for (auto& t : threads) t.join();
  for (auto& w : windows) EXPECT_TRUE(IsIconic(w->Handle()));
  EXPECT_EQ(Order().size(), static_cast<size_t>(kWindows));
}
