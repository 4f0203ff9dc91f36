// The program under a window manager, on a 1280 x 800 display of its own (Xvfb, openbox): every
// top-level window, opened through its command over the shipped sample, has its whole frame on
// the screen once the manager has framed it, and every tab title of its sheets is whole or
// reachable through the tab bar's scroll arrows. The display is started before the test
// program's QApplication, which then runs on it.
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <thread>
#include <unistd.h>

#include "samplewindows.h"
#include "platform/win/process.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace win = valdo::win;
using namespace std::chrono_literals;

// Xvfb and openbox for this process, from before main() to after it; nothing when the program
// only lists its cases.
class Desktop {
 public:
  Desktop() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string command((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (command.find("--gtest_list_tests") != std::string::npos) return;
    for (int n = 300 + ::getpid() % 300;; ++n)
      if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
        number_ = n;
        break;
      }
    const std::string display = ":" + std::to_string(number_);
    win::ProcessOptions quiet;
    quiet.outputFile = (fs::temp_directory_path() / ("display-xvfb-" + std::to_string(::getpid()) + ".txt")).string();
    try {
      server_ = win::Process::Start({"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, quiet);
      for (int i = 0; i < 400 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(number_)); ++i)
        std::this_thread::sleep_for(50ms);
      ::setenv("DISPLAY", display.c_str(), 1);
      quiet.outputFile += ".openbox";
      // The manager is up when it names itself on the root window; one that gave up on a
      // display not yet answering is started again.
      for (int attempt = 0; attempt < 3 && !ManagerUp(); ++attempt) {
        manager_ = win::Process::Start({"openbox"}, quiet);
        for (int i = 0; i < 400 && !ManagerUp() && !manager_->Wait(0ms); ++i) std::this_thread::sleep_for(50ms);
      }
    } catch (const std::exception& e) {
      problem_ = e.what();
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  ~Desktop() {
    if (manager_) manager_->Terminate();
    if (server_) server_->Terminate();
  }
  bool ManagerUp() const {
    win::ProcessOptions options;
    options.outputFile = (fs::temp_directory_path() / ("display-xprop-" + std::to_string(::getpid()) + ".txt")).string();
    const win::RunResult r = win::RunProcess({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 10s, options);
    std::ifstream out(options.outputFile);
    const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    fs::remove(options.outputFile);
    return r.exitCode == 0 && text.find("window id") != std::string::npos;
  }
  std::string Problem() const {
    if (!problem_.empty()) return problem_;
    if (!server_) return "Xvfb did not start (package xvfb)";
    if (!ManagerUp()) return "openbox did not start (package openbox)";
    return {};
  }

 private:
  int number_ = 0;
  std::unique_ptr<win::Process> server_, manager_;
  std::string problem_;
};

Desktop desktop;

std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + " x " +
         std::to_string(r.height());
}

// The window's frame once the manager framed it and the window stopped moving; its frame as it
// stands when that does not come. Read from its native window, which follows the manager's
// frame as it changes (a widget's own copy may lag behind it).
QRect FramedGeometry(QWidget* w) {
  QWindow* window = w->windowHandle();
  if (!window) return w->frameGeometry();
  static_cast<void>(QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, 10000));
  QRect last = window->frameGeometry();
  for (int steady = 0, i = 0; steady < 3 && i < 100; ++i) {
    QTest::qWait(50);
    const QRect now = window->frameGeometry();
    steady = now == last ? steady + 1 : 0;
    last = now;
  }
  return last;
}

struct Seen {
  std::string window;
  QRect frame;
  std::vector<std::string> faults;
};

// Every tab of the window's tab bars, chosen in turn, shows its whole title inside the bar,
// outside its scroll arrows.
void CheckTabs(QWidget* w, Seen& seen) {
  for (QTabBar* bar : w->findChildren<QTabBar*>()) {
    if (!bar->isVisible()) continue;
    const int current = bar->currentIndex();
    for (int i = 0; i < bar->count(); ++i) {
      bar->setCurrentIndex(i);
      QApplication::processEvents();
      QRect free = bar->rect();
      for (QToolButton* arrow : bar->findChildren<QToolButton*>())
        if (arrow->isVisible()) {
          if (!bar->rect().contains(arrow->geometry()))
            seen.faults.push_back("the scroll arrow of tab " + bar->tabText(i).toStdString() + " lies outside its bar");
          if (arrow->geometry().left() > bar->width() / 2)
            free.setRight(std::min(free.right(), arrow->geometry().left() - 1));
          else
            free.setLeft(std::max(free.left(), arrow->geometry().right() + 1));
        }
      const QRect tab = bar->tabRect(i);
      if (!free.contains(tab))
        seen.faults.push_back("tab " + bar->tabText(i).toStdString() + " at " + Text(tab) + " not within " + Text(free));
      if (tab.width() < bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
        seen.faults.push_back("tab " + bar->tabText(i).toStdString() + " is narrower than its title");
    }
    bar->setCurrentIndex(current);
  }
}

void Inspect(QWidget* w, Seen& seen) {
  seen.window = testing::Describe(w);
  seen.frame = FramedGeometry(w);
  const QRect screen = w->screen()->availableGeometry();
  // On a loaded machine the manager can place a window after it first stood still: it is given
  // the time to, as long as for its framing; one it never brings onto the screen still fails.
  if (QWindow* window = w->windowHandle(); window && !screen.contains(seen.frame)) {
    static_cast<void>(QTest::qWaitFor([&] { return screen.contains(window->frameGeometry()); }, 10000));
    seen.frame = window->frameGeometry();
  }
  if (!screen.contains(seen.frame)) seen.faults.push_back("frame " + Text(seen.frame) + " outside " + Text(screen));
  if (seen.frame == w->geometry()) seen.faults.push_back("never framed by the window manager");
  CheckTabs(w, seen);
}

class WindowManager : public testing::SampleFrameTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(desktop.Problem(), "");
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_NO_FATAL_FAILURE(OpenSample());
  }
  // Runs the command; every window it opens is inspected once framed.
  std::vector<Seen> OpenThroughCommand(uint32_t id) {
    std::vector<Seen> seen;
    testing::OpenEachWindow(*frame_, id, [&](QWidget* w) {
      Seen s;
      Inspect(w, s);
      seen.push_back(s);
    });
    return seen;
  }
};

TEST_F(WindowManager, EveryWindowOpensWithItsWholeFrameOnTheScreenAndItsTabsReachable) {
  std::vector<Seen> all;
  Seen main;
  Inspect(frame_.get(), main);
  all.push_back(main);
  // The editor (New Requirement) and the map (Show Relationship Map) of the list's first row.
  for (uint32_t command : {32800u, 32810u}) {
    ASSERT_NO_FATAL_FAILURE(ChooseFirstRow());
    ASSERT_TRUE(frame_->StateOfCommand(command).enabled) << command;
    for (const Seen& s : OpenThroughCommand(command)) all.push_back(s);
  }
  QRect glossary;
  for (const CommandRow& row : registry_.commands.Rows()) {
    if (!testing::OpensAWindow(row) || !frame_->StateOfCommand(row.id).enabled) continue;
    for (const Seen& s : OpenThroughCommand(row.id)) {
      all.push_back(s);
      if (row.id == 32882) glossary = s.frame;
    }
  }
  std::vector<std::string> faults;
  std::set<std::string> windows;
  for (const Seen& s : all) {
    windows.insert(s.window);
    for (const std::string& f : s.faults) faults.push_back(s.window + ": " + f);
  }
  EXPECT_TRUE(faults.empty()) << [&] {
    std::string text;
    for (const std::string& f : faults) text += f + "\n";
    return text;
  }();
  testing::ExpectSeen(windows, {"DorvaneWindow", "[New Requirement]", "Requirement Relationships", "Project Options",
                                "Local Options", "Glossary", "Relationships between", "Manage Baselines", "Find",
                                "Search Tree"});
  // The glossary opens over its owner, not over the menu bar in the screen's corner.
  ASSERT_FALSE(glossary.isEmpty());
  const QRect menuBar(frame_->menuBar()->mapToGlobal(QPoint(0, 0)), frame_->menuBar()->size());
  EXPECT_FALSE(glossary.intersects(menuBar)) << "glossary " << Text(glossary) << ", menu bar " << Text(menuBar);
}

}  // namespace
}  // namespace dorvane
