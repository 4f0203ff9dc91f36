// The Options commands as the main window runs them: the rows registered, and the project
// sheet opened by command 32823 over a project the window opened: a type added through it, and
// a type, statuses and the status roles set up with a renumbering from 1, as the sqlite3 shell
// then finds them in the project file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "options/optiondialog.h"
#include "options/optionregistration.h"
#include "controls/confirmrenumbering.h"
#include "controls/dorvanecombobox.h"
#include "options/optioncolor.h"
#include "options/optionlistitem.h"
#include "options/optionpackage.h"
#include "options/optionstatus.h"
#include "options/optiontype.h"
#include "options/optiontypestatus.h"
#include <QCheckBox>
#include <QRadioButton>
#include "projectharness.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/qtapartment.h"
#include "frametesting.h"

namespace dorvane {
namespace {

// The option rows are registered after the shell's rows, in the same order MakeFrame uses. Both
// are then looked up by command number, so a changed number, menu text, rule or lost handler shows
// here without a window being opened.
TEST(OptionCommands, TheTwoRowsAreInTheToolsMenuAndOpenTheSheet) {
  ProgramRegistry registry;
  AddShellCommandRows(registry.commands);
  RegisterOptions(registry);
  const CommandRow* project = registry.commands.Find(kCommandProjectOptions);
  const CommandRow* local = registry.commands.Find(kCommandLocalOptions);
  // Find gives pointers, so a missing row has to end the test before the dereferences that follow.
  ASSERT_TRUE(project && local);
  EXPECT_EQ(project->menu, "T&ools");
  EXPECT_EQ(project->text, "&Project Options...");
  EXPECT_EQ(project->rule, CommandRule::P);
  EXPECT_EQ(local->text, "&Local Options...");
  EXPECT_EQ(local->rule, CommandRule::None);
  EXPECT_TRUE(project->handler && local->handler);
  EXPECT_TRUE(registry.pages.projectOptions);
}

// Runs the commands through a real main window over a project file made for each test. A sheet has
// to be driven while Run is still executing, so the tests poll for a visible dialog with a timer
// and do their clicking inside its callback.
class OptionCommandsOverAProject : public ::testing::Test {
 protected:
  // A sheet the test failed to drive is closed, so that a broken test ends.
  static void CloseSheetsLater() {
    // The shot fires from whatever event loop is running, which is the sheet's own while a command
    // waits on it. Rejecting the sheet lets Run return, and the assertions after it then report
    // what was not done.
    QTimer::singleShot(20000, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
    });
  }
  void SetUp() override {
    path_ = testing::NewFixture("commands");
    MakeFrame();
  }
  // The central data object and the main window, with the Options commands.
  void MakeFrame() {
    // The frame comes last because it is handed the session, the data object and the filled
    // registry.
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterOptions(registry_);
    frame_ = dorvane::testing::NewTestFrame(session_, *data_, registry_);
  }
  void TearDown() override {
    // The frame goes before the data object it was given. Resetting an empty pointer does nothing,
    // so a test may call TearDown itself and make a new pair; the framework's later call then
    // releases that one.
    frame_.reset();
    data_.reset();
  }

  // Members are destroyed in reverse order, so the apartment, declared first, outlives the
  // session, the data object and the frame.
  QtApartment apartment_;
  DorvaneSession session_;
  testing::MessageBoxes boxes_;
  std::string path_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
};

// Two sheets pass through one callback: the one raised by the open is only noted and rejected, the
// one raised by the command is filled in. The flag opening tells them apart, and driven keeps a
// later tick from starting the work again.
TEST_F(OptionCommandsOverAProject, ProjectOptionsAddsATypeThatTheProjectFileHolds) {
  // The fixture's status options are incomplete: the open itself brings the project sheet up.
  bool opening = true, shownAtOpen = false, driven = false;
  QTimer poll;
  poll.setInterval(50);
  // The callback captures the flags by reference. They are declared before the timer, so they
  // outlive it.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    COptionDialog* sheet = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<COptionDialog*>(w); d && d->isVisible()) sheet = d;
    if (!sheet || driven) return;
    if (opening) {
      shownAtOpen = true;
      EXPECT_EQ(sheet->Mode(), COptionDialog::kProjectOptions);
      // OpenProject returns only once this sheet is gone. Rejecting it must still leave the
      // project open, which the check of CurrentProject confirms.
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
    // Save only puts the type into the page's list. OK is what writes it to the project, so the
    // query at the end needs both clicks.
    QTest::mouseClick(types->SaveButton(), Qt::LeftButton);
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    // A refused OK leaves the sheet up and Run waiting. Closing it here turns that into a failed
    // query instead of a hang.
    if (sheet->isVisible()) sheet->done(QDialog::Rejected);
  });
  poll.start();
  ASSERT_TRUE(frame_->OpenProject(path_, false));
  ASSERT_FALSE(frame_->CurrentProject().empty());
  EXPECT_TRUE(shownAtOpen);
  // Cleared only after the open has returned, so from here on the same callback drives the sheet
  // instead of rejecting it.
  opening = false;
  CloseSheetsLater();
  ASSERT_TRUE(registry_.commands.Run(kCommandProjectOptions, *frame_));
  ASSERT_TRUE(driven) << "no sheet came up";
  // Reading the file from outside shows that the type was stored, not just held in memory. The
  // shell ends each row with a newline, hence the "\n" in the expected text.
  EXPECT_EQ(testing::Sqlite(path_, "select description from t_requiretypes where requirement = 'Outside'"),
            "added from the menu\n");
  EXPECT_EQ(testing::Sqlite(path_, "select count(*) from t_seclocks"), "0\n") << "the lock was released";
}

// The sheet is driven in three stages: a type, three statuses, then the roles that refer to them
// by name. Each stage needs the one before it, and the final OK raises the renumbering question
// that a second timer answers.
TEST_F(OptionCommandsOverAProject, ProjectOptionsSetsUpTypesStatusesAndRenumbersFromOne) {
  bool opening = true, driven = false, confirmed = false;
  // The question comes up inside the sheet's OK, while the sheet's timer is still busy.
  QTimer answer;
  answer.setInterval(50);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* question = qobject_cast<CConfirmRenumbering*>(w); question && question->isVisible()) {
        confirmed = true;
        QTest::mouseClick(question->findChild<QPushButton*>("6"), Qt::LeftButton);  // "from 1"
      }
  });
  // Left running for the whole test, since it does nothing until a visible question exists.
  answer.start();
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    COptionDialog* sheet = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<COptionDialog*>(w); d && d->isVisible()) sheet = d;
    if (!sheet || driven) return;
    if (opening) {
      sheet->done(QDialog::Rejected);
      return;
    }
    driven = true;
    auto* types = dynamic_cast<COptionType*>(sheet->Page(0));
    QTest::mouseClick(types->NewButton(), Qt::LeftButton);
    QTest::keyClicks(types->NameEdit(), "Outside");
    QTest::mouseClick(types->SaveButton(), Qt::LeftButton);
    sheet->SetActivePage(1);
    auto* statuses = dynamic_cast<COptionTypeStatus*>(sheet->Page(1));
    for (const char* name : {"Drafted", "Checked", "Signed"}) {
      QTest::mouseClick(statuses->NewButton(), Qt::LeftButton);
      QTest::keyClicks(statuses->NameEdit(), name);
      QTest::mouseClick(statuses->SaveButton(), Qt::LeftButton);
    }
    // The lists of the status page offer what the other pages commit first.
    QTest::mouseClick(sheet->ApplyButton(), Qt::LeftButton);
    sheet->SetActivePage(2);
    auto* page = dynamic_cast<COptionStatus*>(sheet->Page(2));
    // The combo boxes are refilled after the Apply, so that the lookups below can find the names
    // entered a moment ago on the other two pages.
    page->FillStatusAndTypeLists();
    const std::pair<CDorvaneComboBox*, const char*> roles[] = {{page->InitialStatusBox(), "Drafted"},
                                                               {page->ReviewedStatusBox(), "Checked"},
                                                               {page->ApprovedStatusBox(), "Signed"},
                                                               {page->DefaultTypeBox(), "Outside"}};
    for (const auto& [box, text] : roles) {
      int i = box->findText(text);
      box->setCurrentIndex(i);
      // Qt sends activated only for a user's choice, not for setCurrentIndex, so the signal is
      // raised by hand to make the page notice the new value.
      emit box->activated(i);
    }
    // A click toggles the box, so it is clicked only when numbering is off.
    if (!page->NumberingBox()->isChecked()) page->NumberingBox()->click();
    page->SchemeButton(1)->click();
    page->CounterEdit()->selectAll();
    // The selected text is replaced, not appended to. The value 500 is far from 1, so the IDs
    // found later tell whether the answer "from 1" or the typed counter was used.
    QTest::keyClicks(page->CounterEdit(), "500");
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    if (sheet->isVisible()) sheet->done(QDialog::Rejected);
  });
  poll.start();
  ASSERT_TRUE(frame_->OpenProject(path_, false));
  opening = false;
  CloseSheetsLater();
  ASSERT_TRUE(registry_.commands.Run(kCommandProjectOptions, *frame_));
  ASSERT_TRUE(driven) << "no sheet came up";
  EXPECT_TRUE(confirmed) << "the renumbering was not asked";
  EXPECT_EQ(testing::Sqlite(path_, "select count(*) from t_requiretypes where requirement = 'Outside'"), "1\n");
  // The inner select sorts the names, so the expected list is alphabetical and not in the order of
  // entry.
  EXPECT_EQ(testing::Sqlite(path_, "select group_concat(Status, ',') from (select Status from t_statustypes "
                                   "where Status in ('Drafted', 'Checked', 'Signed') order by 1)"),
            "Checked,Drafted,Signed\n");
  EXPECT_EQ(testing::Sqlite(path_, "select Value from t_objectproperties where Property = 'ApproveStatus'"), "Signed\n");
  const std::string ids = testing::Sqlite(path_, "select group_concat(Value, ',') from (select Value from "
                                                 "t_objectproperties where Property = 'RequirementID' order by 1)");
  // The first seven characters cover two three-digit IDs and the comma: "001,002". Had the typed
  // counter been used, the list would begin with 500.
  EXPECT_EQ(ids.substr(0, 7), "001,002") << ids;
  EXPECT_EQ(testing::Sqlite(path_, "select count(*) from t_seclocks"), "0\n");
}

// Runs the local sheet and then the project sheet in one window. The first must leave its values
// in the registry files, the second must put the chosen package into both the data object and the
// project file.
TEST_F(OptionCommandsOverAProject, BothSheetsStoreTheirPagesInTheRegistryAndTheProject) {
  // A configured project: its sheet may close.
  testing::Sqlite(path_, "insert into t_requiretypes(Requirement) values('Functional'); insert into "
                         "t_statustypes(Status) values('Proposed'), ('Reviewed'), ('Approved')");
  // Stored through the library alone, before this test's main window takes the project.
  TearDown();
  // The three roles and the initial type name rows inserted just above, so they have to be stored
  // after them.
  testing::StoreOptions(path_, {{"InitialStatus", "Proposed"}, {"FinishStatus", "Reviewed"},
                                {"ApproveStatus", "Approved"}, {"InitialType", "Functional"}});
  // MakeFrame adds the shell and option rows again, so it starts from an empty registry and not
  // from one that already holds them.
  registry_ = ProgramRegistry();
  MakeFrame();
  // The script is shared: the factory keeps a copy of the pointer and passes it to each chooser it
  // makes. An answer pushed after the factory is installed is therefore still seen.
  auto script = std::make_shared<testing::ScriptedChooser::Script>();
  data_->m_dialogs.createPackageChooser = [script](CDorvaneData&) {
    return std::make_unique<testing::ScriptedChooser>(script);
  };
  // The shell's output ends in a newline, at which stoi stops.
  const int32_t package = std::stoi(testing::Sqlite(path_, "select max(Package_ID) from t_package"));
  script->answers.push_back({valdo::win::IDOK, package});
  int driven = 0;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    COptionDialog* sheet = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<COptionDialog*>(w); d && d->isVisible()) sheet = d;
    // There is no guard against a second pass here, because two sheets are expected. Each one is
    // closed before the callback ends, so a sheet is counted once and driven ends at 2.
    if (!sheet) return;
    ++driven;
    if (sheet->Mode() == COptionDialog::kLocalOptions) {
      COptionColor* colors = nullptr;
      // The page is found by type and not by a fixed index, and the loop stops at the first match.
      // Activating it makes its widgets, which have to exist before the box is clicked.
      for (int i = 0; i < sheet->PageCount() && !colors; ++i)
        if ((colors = dynamic_cast<COptionColor*>(sheet->Page(i)))) sheet->SetActivePage(i);
      colors->ProjectColorsBox()->click();
      COptionListitem* columns = nullptr;
      for (int i = 0; i < sheet->PageCount() && !columns; ++i)
        if ((columns = dynamic_cast<COptionListitem*>(sheet->Page(i)))) sheet->SetActivePage(i);
      // Remove acts on the selection, so the first column must be selected before the click; the
      // list expected in the registry lacks just that one.
      columns->SelectedList()->item(0)->setSelected(true);
      QTest::mouseClick(columns->RemoveButton(), Qt::LeftButton);
    } else {
      COptionPackage* packages = nullptr;
      for (int i = 0; i < sheet->PageCount() && !packages; ++i)
        if ((packages = dynamic_cast<COptionPackage*>(sheet->Page(i)))) sheet->SetActivePage(i);
      // The browse button opens the scripted chooser, which answers OK with the package ID queued
      // above.
      QTest::mouseClick(packages->UseCasesBrowse(), Qt::LeftButton);
    }
    QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    if (sheet->isVisible()) sheet->done(QDialog::Rejected);
  });
  ASSERT_TRUE(frame_->OpenProject(path_, false)) << (boxes_.Shown().empty() ? "" : boxes_.Shown().back().text);
  // Started after the open, so only sheets raised by the two commands are counted.
  poll.start();
  CloseSheetsLater();
  ASSERT_TRUE(registry_.commands.Run(kCommandLocalOptions, *frame_));
  ASSERT_TRUE(registry_.commands.Run(kCommandProjectOptions, *frame_));
  EXPECT_EQ(driven, 2);
  std::string registry;
  // The text of all files in the folder is joined, so the checks do not depend on which file holds
  // a value.
  for (const auto& entry : std::filesystem::directory_iterator(std::getenv("VALDO_REGISTRY_DIR")))
    if (entry.is_regular_file()) registry += valdo::testsupport::ReadFile(entry.path());
  EXPECT_NE(registry.find("\"UseTLColor\"=\"true\""), std::string::npos);
  EXPECT_NE(registry.find("\"RequirementListItemList\"=\"65713,65754,65714,65715,65716,65761,65759,65760,\""),
            std::string::npos)
      << "the default requirement columns less the first";
  // The chooser answered with a numeric ID, while the project stores the GUID. It is translated
  // first, then compared with the data object and searched for in the file.
  const std::string guid = data_->GetPackageByTLID(package)->get_GUID();
  ASSERT_EQ(data_->GetUsecasePackage()->get_GUID(), guid);
  EXPECT_EQ(testing::Sqlite(path_, "select count(*) > 0 from t_objectproperties where Value = '" + guid + "'"), "1\n");
}

}  // namespace
}  // namespace dorvane
