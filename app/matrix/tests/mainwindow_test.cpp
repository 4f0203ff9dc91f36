// The matrix commands of the real main window over the program's sample project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <filesystem>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "matrix/gridview.h"
#include "matrix/matrixregistration.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "testsupport/sandbox.h"
#include "ui/grid/gridcontrol.h"
#include "frametesting.h"

namespace dorvane {
namespace {

// Opens a copy of the sample project in a real CMainFrame and checks that matrix commands create
// CGridView windows of the right kind. SetUp fills the registry before the frame is made from it,
// and the tests then run commands by number and look for the windows among the frame's children.
class MatrixInTheMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("project") / "Shop.qtlx").string();
    // Works on a copy, so a test cannot alter the sample itself.
    std::filesystem::copy_file(std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx", project_);
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterMainCommands(registry_);
    RegisterMatrix(registry_);
    // This handler and the options page below do nothing here.
    registry_.commands.SetHandler(32899, [](CMainFrame&) {});
    registry_.pages.projectOptions = [](CMainFrame&, int) {};
    frame_ = dorvane::testing::NewTestFrame(session_, *data_, registry_);
    ASSERT_TRUE(frame_->OpenProject(project_, false));
  }
  // The frame was built on *data_, so it goes first. Doing this here also ends it before boxes_,
  // which as the last member is destroyed first.
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }
  QList<CGridView*> Windows() { return frame_->findChildren<CGridView*>(); }

  std::string project_;
  DorvaneSession session_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  dorvane::testing::MessageBoxes boxes_;
};

TEST_F(MatrixInTheMainWindow, EachMatrixCommandOpensAWindowOfItsKind) {
  frame_->RunCommand(32948);
  ASSERT_EQ(Windows().size(), 1);
  CGridView* none = Windows()[0];
  EXPECT_EQ(none->windowTitle(), "Matrix");
  EXPECT_TRUE(none->isVisible());
  EXPECT_FALSE(none->findChild<QPushButton*>("1266")->isEnabled());

  frame_->RunCommand(32798);
  ASSERT_EQ(Windows().size(), 2);
  // Picks the window that is not the first one, without relying on the order of findChildren.
  CGridView* requirements = Windows()[1] == none ? Windows()[0] : Windows()[1];
  EXPECT_EQ(requirements->windowTitle(), "Relationships between Requirement and Requirement");
  EXPECT_GT(requirements->Grid()->GetRowCount(), 1);
  // Requirements are on both axes, so the grid is square.
  EXPECT_EQ(requirements->Grid()->GetRowCount(), requirements->Grid()->GetColumnCount());
  EXPECT_TRUE(requirements->findChild<QPushButton*>("1266")->isEnabled());
  requirements->close();
  // No event loop runs here, so the deferred deletion has to be delivered by hand before counting
  // again.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Windows().size(), 1);
}

}  // namespace
}  // namespace dorvane
