// The main window's commands that open a requirement, over a fixture project in the real frame
// offscreen with the editor registered: Properties, New Change, and another program's
// "SelectRequirement" through the real pipe. Each opens the one requirement window.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/editorregistration.h"
#include "editor/request.h"
#include "editor/requestdialog.h"
#include "fakepages.h"
#include "modeltool/storage/fixture.h"
#include "resources/stringtable.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/pages/requirementwindows.h"
#include "shell/pages/sheetproperty.h"
#include "shell/pipe/pipeclient.h"
#include "shell/qtapartment.h"
#include "tessaly/manager.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "testsupport/sandbox.h"
#include "trees/projectview.h"

namespace dorvane {
namespace {

namespace storage = valdo::modeltool::storage;
using namespace std::chrono_literals;

// What a requirement window showed when it ran modally.
struct Shown {
  // Mode 0 is a window on an existing requirement and 1 is one creating a new requirement. The -1
  // defaults mark fields that were never filled in.
  int mode = -1;
  // A requirement that is still being created reports 0 here, and its parent field then tells
  // where it will go.
  int32_t requirement = -1;
  int32_t parent = -1;
  int page = -1;
  bool lockHeld = false;
  QString applyText;
};

// Watches for the modal requirement window, notes what it shows and cancels it.
class WindowWatch {
 public:
  // A modal window runs its own event loop inside the command that opened it, so the test gets no
  // control until it closes. The timer fires inside that loop, which lets the watch read the
  // window and end it.
  WindowWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // Gives null when nothing is modal or when another kind of window is, and the tick then does
      // nothing.
      auto* window = qobject_cast<CRequestDialog*>(QApplication::activeModalWidget());
      if (!window) return;
      EditorController& c = window->GetRequest()->Controller();
      shown.push_back({c.Mode(), c.GetTLAID(), c.GetParentTLAID(), c.CurrentPage(), c.IsLockHeld(),
                       window->findChild<QPushButton*>("1422")->text()});
      // The state has to be noted before this click, because it ends the window. With the window
      // gone, later ticks find nothing, so each window is recorded once.
      QTest::mouseClick(window->findChild<QPushButton*>("2"), Qt::LeftButton);
    });
    timer_.start(10);
  }
  std::vector<Shown> shown;

 private:
  QTimer timer_;
};

template <class F>
auto WhileServing(F&& work) {
  // The work blocks until the frame answers, and the frame answers from this thread's event loop.
  // Running it here would leave both waiting, so it goes to another thread while this one keeps
  // processing events.
  auto future = std::async(std::launch::async, std::forward<F>(work));
  while (future.wait_for(0ms) != std::future_status::ready) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // One more pass handles events that arrived between the last check and the end of the work.
  QCoreApplication::processEvents();
  return future.get();
}

// Builds a fixture project and opens it in a real main frame, with the commands, the project tree
// and the editor registered. Commands are run directly on the frame or sent as a line through the
// pipe, and WindowWatch reports what opened.
class RequirementCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("commands") / "Commands.qtlx").string();
    fixture_ = storage::BuildFixture(
        path_, {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterMainCommands(registry_);
    RegisterProjectTree(registry_);
    RegisterEditor(registry_);
    // Replaces the requirement list page with a fake one, so the frame can open a project without
    // the real list.
    registry_.pages.requirementList = [](CMainFrame&) {
      return std::make_unique<SheetProperty>("Requirements", "", std::make_unique<testing::FakeList>(0), kListPage);
    };
    CMainFrame::Services s;
    s.session = &session_;
    s.data = data_.get();
    s.registry = &registry_;
    s.programFolder = "/opt/dorvane/";
    // The registry is filled before this point because the frame receives a pointer to it along
    // with the session and the data.
    frame_ = std::make_unique<CMainFrame>(std::move(s));
    frame_->show();
    ASSERT_TRUE(frame_->OpenProject(path_, false)) << boxes_.Texts().size();
    boxes_.Clear();
  }
  void TearDown() override {
    // The frame holds a raw pointer to the data, so it has to go first.
    frame_.reset();
    data_.reset();
  }
  // Turns a position in the fixture into the id the editor uses, which carries the element type as
  // well as the number. The call to at throws for a position the fixture does not have.
  int32_t Req(int n) const {
    return data_->m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement,
                                                  static_cast<int32_t>(fixture_.requirementIds.at(n)));
  }
  // A tree tab of our own whose selection the commands act on, with the focus.
  testing::FakeTree& FocusedTree(int32_t selected) {
    auto tree = std::make_unique<testing::FakeTree>(selected);
    // The reference is taken before the tree is moved into its sheet, which owns it from then on.
    testing::FakeTree& t = *tree;
    frame_->GetLeftView()->AddSheet(std::make_unique<SheetProperty>("Own tree", "", std::move(tree), kTreePage));
    // A widget only gets the keyboard focus in an active window, and the active pane follows that
    // focus. Without this step the commands would not act on the tree's selection.
    frame_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    t.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(frame_->GetActivePaneKind(), kTreePane);
    return t;
  }
  // Connects on the first call and keeps the connection for later ones. A failed write or read
  // gives a text that no test expects, so the comparison fails instead of the test hanging.
  std::string Ask(const std::string& line) {
    if (!client_.HasPipe()) {
      EXPECT_TRUE(client_.Connect("dv" + std::to_string(getpid()), 5s));
    }
    return WhileServing([&] {
      std::string reply;
      if (!client_.Write(line) || !client_.ReadLine(reply, 30s)) return std::string("<no answer>");
      return reply;
    });
  }

  QtApartment apartment_;
  DorvaneSession session_;
  testing::MessageBoxes boxes_;
  std::string path_;
  storage::FixtureProject fixture_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  CPipeClient client_;
};

TEST_F(RequirementCommands, PropertiesAndNewChangeOpenTheRequirementWindow) {
  FocusedTree(Req(1));
  ASSERT_TRUE(frame_->StateOfCommand(32806).enabled);
  WindowWatch watch;
  // Returns only after the watch has cancelled the window, so its record is complete on the next
  // line.
  frame_->RunCommand(32806);
  ASSERT_EQ(watch.shown.size(), 1u);
  EXPECT_EQ(watch.shown[0].mode, 0);
  EXPECT_EQ(watch.shown[0].requirement, Req(1));
  EXPECT_TRUE(watch.shown[0].lockHeld) << "the window edits the requirement";
  EXPECT_TRUE(RequirementWindows().empty());

  data_->GetElementByTLAID(Req(1)).As<tessaly::_Requirement>()->put_IsApproved(true);
  // The approval was set on the element directly, so the frame is told about it before the state
  // of New Change is asked.
  frame_->UpdateAllViews(hint::kRefreshElement, static_cast<int64_t>(Req(1)));
  ASSERT_TRUE(frame_->StateOfCommand(32801).enabled);
  frame_->RunCommand(32801);
  ASSERT_EQ(watch.shown.size(), 2u);
  EXPECT_EQ(watch.shown[1].mode, 1);
  EXPECT_EQ(watch.shown[1].requirement, 0) << "a new change";
  EXPECT_EQ(watch.shown[1].parent, Req(1));
  // The doubled ampersand is Qt's escape for a literal one, so the button reads "Create & Next"
  // with N as its shortcut.
  EXPECT_EQ(watch.shown[1].applyText, "Create && &Next");
  EXPECT_TRUE(boxes_.Texts().empty());
}

// The page number in the line counts from 1 and the window's from 0, so ",3" opens index 2.
// Without a page number the command opens no window but still closes those already open.
TEST_F(RequirementCommands, SelectRequirementEndsTheOpenWindowsAndOpensTheAskedPage) {
  struct Row {
    const char* name;
    std::string suffix;
    int page;  // -1: no window opens
  };
  const Row rows[] = {{"no page", "", -1}, {"page 1 is the first", ",1", 0}, {"page 3 is index 2", ",3", 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // This window is shown without being modal, so the watch passes over it and only records the
    // one the command opens.
    CRequestDialog open(0, ContextOf(*frame_), frame_.get());
    ASSERT_TRUE(open.SetRequirement(Req(0)));
    open.show();
    ASSERT_EQ(RequirementWindows(), std::vector<RequirementWindow*>{&open});
    WindowWatch watch;
    // The pipe takes the plain number from the project file, not the typed id that Req returns.
    EXPECT_EQ(Ask("SelectRequirement," + std::to_string(fixture_.requirementIds.at(2)) + r.suffix), "OK");
    EXPECT_FALSE(open.isVisible()) << "the close message ended the window";
    if (r.page < 0) {
      EXPECT_TRUE(watch.shown.empty());
    } else {
      ASSERT_EQ(watch.shown.size(), 1u);
      EXPECT_EQ(watch.shown[0].requirement, Req(2));
      EXPECT_EQ(watch.shown[0].page, r.page);
    }
  }
}

TEST_F(RequirementCommands, ARequirementThatCannotBeReadOpensNoWindow) {
  CRequestDialog window(0, ContextOf(*frame_), frame_.get());
  // Has the requirement type but a number far above the four requirements in the fixture.
  const int32_t gone = tessaly::TypeRequirement | 0xFFFFF;
  boxes_.Clear();
  EXPECT_FALSE(window.SetRequirement(gone));
  // Stops the test here if there is no message, since back on an empty list is undefined.
  ASSERT_FALSE(boxes_.Texts().empty());
  EXPECT_EQ(boxes_.Texts().back(), ResourceString(239)) << "the element may have been deleted";
}

}  // namespace
}  // namespace dorvane
