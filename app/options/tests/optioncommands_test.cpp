// The Options commands as the main window runs them: the rows registered, and the project
// sheet opened by command 32823 over a project the window opened, a type added through it and
// found in the project file by the sqlite3 shell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "options/optiondialog.h"
#include "options/optionregistration.h"
#include "options/optiontype.h"
#include "projectharness.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/qtapartment.h"

namespace dorvane {
namespace {

TEST(OptionCommands, TheTwoRowsAreInTheToolsMenuAndOpenTheSheet) {
  ProgramRegistry registry;
  AddShellCommandRows(registry.commands);
  RegisterOptions(registry);
  const CommandRow* project = registry.commands.Find(kCommandProjectOptions);
  const CommandRow* local = registry.commands.Find(kCommandLocalOptions);
  ASSERT_TRUE(project && local);
  EXPECT_EQ(project->menu, "T&ools");
  EXPECT_EQ(project->text, "&Project Options...");
  EXPECT_EQ(project->rule, CommandRule::P);
  EXPECT_EQ(local->text, "&Local Options...");
  EXPECT_EQ(local->rule, CommandRule::None);
  EXPECT_TRUE(project->handler && local->handler);
  EXPECT_TRUE(registry.pages.projectOptions);
}

class OptionCommandsOverAProject : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = testing::NewFixture("commands");
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterOptions(registry_);
    CMainFrame::Services s;
    s.session = &session_;
    s.data = data_.get();
    s.registry = &registry_;
    s.programFolder = "/opt/dorvane/";
    s.publishWindow = false;
    s.openProject = [this](const std::string& text, bool) { return data_->Open(text, false); };
    s.closeProject = [this] { data_->CloseProject(); };
    frame_ = std::make_unique<CMainFrame>(std::move(s));
  }
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }

  QtApartment apartment_;
  DorvaneSession session_;
  testing::MessageBoxes boxes_;
  std::string path_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(OptionCommandsOverAProject, ProjectOptionsAddsATypeThatTheProjectFileHolds) {
  // The fixture's status options are incomplete: the open itself brings the project sheet up.
  bool opening = true, shownAtOpen = false, driven = false;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    COptionDialog* sheet = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<COptionDialog*>(w); d && d->isVisible()) sheet = d;
    if (!sheet || driven) return;
    if (opening) {
      shownAtOpen = true;
      EXPECT_EQ(sheet->Mode(), COptionDialog::kProjectOptions);
      sheet->done(QDialog::Rejected);
      return;
    }
    driven = true;
    poll.stop();
    sheet->grab().save(QString::fromStdString((valdo::testsupport::SandboxDir() / "sheet.png").string()));
    auto* types = dynamic_cast<COptionType*>(sheet->Page(0));
    EXPECT_TRUE(sheet->IsLockHeld());
    QTest::mouseClick(types->NewButton(), Qt::LeftButton);
    QTest::keyClicks(types->NameEdit(), "Outside");
    QTest::keyClicks(types->DescriptionEdit(), "added from the menu");
    QTest::mouseClick(types->SaveButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    if (sheet->isVisible()) sheet->done(QDialog::Rejected);
  });
  poll.start();
  ASSERT_TRUE(frame_->OpenProject(path_, false));
  ASSERT_FALSE(frame_->CurrentProject().empty());
  EXPECT_TRUE(shownAtOpen);
  opening = false;
  QTimer::singleShot(20000, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<COptionDialog*>(w)) d->done(QDialog::Rejected);
  });
  ASSERT_TRUE(registry_.commands.Run(kCommandProjectOptions, *frame_));
  ASSERT_TRUE(driven) << "no sheet came up";
  EXPECT_EQ(testing::Sqlite(path_, "select description from t_requiretypes where requirement = 'Outside'"),
            "added from the menu\n");
  EXPECT_EQ(testing::Sqlite(path_, "select count(*) from t_seclocks"), "0\n") << "the lock was released";
}

}  // namespace
}  // namespace dorvane
