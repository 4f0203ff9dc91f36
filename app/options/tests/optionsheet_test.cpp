// The options sheet offscreen over projects of the stand-in: the project-options lock (taken,
// kept alive, released, refused to a second user and without permission), the local sheet,
// the first pages made at once, and Cancel with uncommitted list edits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "modeltool/security.h"
#include "options/optiondialog.h"
#include "shell/dorvanehint.h"
#include "options/optionpage.h"
#include "options/optiontype.h"
#include "platform/win/process.h"
#include "sheetharness.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
using testing::DataHarness;
using testing::MessageBoxes;
using testing::Sqlite;

// A page as later tabs are: made on its activation.
class ProbePage : public OptionPage {
 public:
  explicit ProbePage(QString caption) : OptionPage(std::move(caption)) {}
  // Stays 0 until the page is activated and must then be exactly 1, so making the widgets too
  // early or twice would both show.
  int madeCount = 0;

 protected:
  void MakeWidgets() override { ++madeCount; }
};

class Sheet : public testing::SheetTest {
 protected:
  // Returns the shell's raw output, so one lock compares as "1\n" and none as "0\n".
  std::string LockRows() { return Sqlite(path_, "select count(*) from t_seclocks"); }
  // The types page is expected at index 0; the cast gives null if another page stands there.
  COptionType* Types(COptionDialog& sheet) { return dynamic_cast<COptionType*>(sheet.Page(0)); }
};

TEST_F(Sheet, TheProjectSheetHoldsTheLockKeepsItAliveAndReleasesIt) {
  path_ = testing::NewFixture("lock");
  Open(path_);
  SeedStatusOptions();
  {
    COptionDialog sheet(Context(), COptionDialog::kProjectOptions);
    // Shortened before the sheet is shown, so that the 300 ms wait further down spans several
    // refreshes of 50 ms.
    sheet.SetLockRefreshPeriod(50);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "Project Options");
    EXPECT_TRUE(sheet.IsLockHeld());
    EXPECT_TRUE(sheet.IsLockTimerActive());
    EXPECT_EQ(LockRows(), "1\n");
    EXPECT_FALSE(Types(sheet)->IsReadOnly());
    // The row is given an old time from outside. If the timer works, a refresh overwrites it
    // during the wait; the test only asks that the old value is gone, as the new one depends on
    // the clock.
    Sqlite(path_, "update t_seclocks set \"Timestamp\" = '2001/01/01 00:00:00'");
    QTest::qWait(300);
    EXPECT_NE(Sqlite(path_, "select \"Timestamp\" from t_seclocks"), "2001/01/01 00:00:00\n");
    QTest::mouseClick(sheet.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(sheet.IsLockHeld());
    EXPECT_FALSE(sheet.IsLockTimerActive());
    // Closing must end all three together: the held flag, the timer and the row in the file.
    EXPECT_EQ(LockRows(), "0\n");
  }
}

// A separate process plays the first user, and the two sides signal through files: "ready" appears
// once the lock is held, and writing "stop" tells the holder to finish. The order matters, since
// the project is opened here only after the other lock exists.
TEST_F(Sheet, ASecondUserOpensReadOnlyAndTakesTheLockOnceTheFirstIsDone) {
  path_ = testing::NewFixture("second");
  testing::StoreOptions(path_, {});
  const auto folder = valdo::testsupport::NewFolder("holder");
  const std::string ready = (folder / "ready").string(), stop = (folder / "stop").string();
  auto holder = win::Process::Start({LOCK_HOLDER_PATH, path_, ready, stop});
  // Waits at most 3000 times 10 ms, about 30 seconds, for the holder to report.
  for (int i = 0; i < 3000 && !std::filesystem::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(valdo::testsupport::ReadFile(ready), "held");
  Open(path_);
  {
    COptionDialog sheet(Context(), COptionDialog::kProjectOptions);
    sheet.show();
    EXPECT_FALSE(sheet.IsLockHeld());
    EXPECT_FALSE(sheet.IsLockTimerActive());
    // The page is made even without the lock; only its editing is shut off.
    ASSERT_TRUE(Types(sheet)->IsMade());
    EXPECT_TRUE(Types(sheet)->IsReadOnly());
    EXPECT_FALSE(Types(sheet)->NewButton()->isEnabled());
    EXPECT_TRUE(Types(sheet)->NameEdit()->isReadOnly());
    sheet.done(QDialog::Rejected);
    // One row is left although this sheet has closed, because a sheet releases only a lock it took
    // itself.
    EXPECT_EQ(LockRows(), "1\n") << "the other user's lock stays";
  }
  { std::ofstream(stop) << "stop"; }
  // The holder must have ended before the next sheet is made, or that sheet could still meet its
  // lock.
  ASSERT_EQ(holder->Wait(std::chrono::seconds(30)), 0);
  COptionDialog again(Context(), COptionDialog::kProjectOptions);
  again.show();
  EXPECT_TRUE(again.IsLockHeld());
  EXPECT_FALSE(Types(again)->IsReadOnly());
  // Closing with Accepted has to release the lock just as Cancel does.
  again.done(QDialog::Accepted);
  EXPECT_EQ(LockRows(), "0\n");
}

// Security is set up through a repository of its own and closed again before the session opens the
// project as alice. Nobody else holds a lock here, so the read-only pages come from the missing
// permission alone.
TEST_F(Sheet, WithoutTheOptionPermissionEveryPageIsReadOnlyAndNoLockIsTaken) {
  path_ = testing::NewFixture("secured");
  testing::StoreOptions(path_, {});
  {
    namespace tool = valdo::modeltool;
    auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(admin->OpenFile(path_));
    auto security = admin->get_Security();
    security->AddUser("alice", "Alice", "Archer", "a-pass");
    security->GrantUserPermission("alice", 3);  // 7 is missing
    security->put_Enabled(true);
    admin->Exit();
  }
  // The login travels in the connection string, as semicolon-separated fields after the path.
  Open(path_ + ";User=alice;Password=a-pass");
  ASSERT_FALSE(h_->data->HasOptionPermission());
  COptionDialog sheet(Context(), COptionDialog::kProjectOptions);
  sheet.show();
  EXPECT_FALSE(sheet.IsLockHeld());
  EXPECT_FALSE(sheet.IsLockTimerActive());
  // Pages that were never activated are asked too, so the read-only state must not depend on their
  // widgets having been made.
  for (int i = 0; i < sheet.PageCount(); ++i) EXPECT_TRUE(sheet.Page(i)->IsReadOnly()) << i;
  EXPECT_FALSE(Types(sheet)->ExtendedButton()->isEnabled());
  sheet.done(QDialog::Rejected);
  EXPECT_EQ(LockRows(), "0\n");
}

// Local options need no lock, so the pages stay editable while the lock table stays empty.
TEST_F(Sheet, TheLocalSheetNeverLocks) {
  path_ = testing::NewFixture("local");
  Open(path_);
  COptionDialog sheet(Context(), COptionDialog::kLocalOptions);
  sheet.show();
  EXPECT_EQ(sheet.windowTitle(), "Local Options");
  EXPECT_FALSE(sheet.IsLockHeld());
  EXPECT_FALSE(sheet.IsLockTimerActive());
  EXPECT_EQ(LockRows(), "0\n");
  for (int i = 0; i < sheet.PageCount(); ++i) EXPECT_FALSE(sheet.Page(i)->IsReadOnly());
  sheet.done(QDialog::Rejected);
}

TEST_F(Sheet, OpeningOnTabTwoMakesTheFirstThreeTabs) {
  path_ = testing::NewFixture("tabs");
  Open(path_);
  // The last argument is the index of the page to start on.
  COptionDialog sheet(Context(), COptionDialog::kProjectOptions, nullptr, 2);
  auto* probe = new ProbePage("Probe");
  // The sheet takes ownership; the raw pointer is kept only to read the count while the sheet is
  // alive.
  sheet.AddPage(std::unique_ptr<OptionPage>(probe));
  sheet.show();
  EXPECT_EQ(sheet.ActiveIndex(), 2);
  const char* tabs[] = {"Types", "Statuses", "Status and Initial Values", "Categories"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sheet.Page(i)->Caption(), tabs[i]) << i;
  // Pages 0 and 1 are made although only page 2 is shown. Page 3 and the probe mark where the
  // early making ends.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sheet.Page(i)->IsMade()) << i;
  EXPECT_FALSE(sheet.Page(3)->IsMade()) << "tab 3 waits for its activation";
  EXPECT_EQ(probe->madeCount, 0);
  // The probe was added last, so the highest index reaches it.
  sheet.SetActivePage(sheet.PageCount() - 1);
  EXPECT_EQ(probe->madeCount, 1);
  sheet.done(QDialog::Rejected);
}

// Save changes the page's list but not the project, so Cancel has something to lose. The question
// is answered No and then Yes, to see the sheet stay and then close.
TEST_F(Sheet, CancelWithAnUncommittedTypeAsksOnTheTypesPageAndLeavesTheProjectAlone) {
  path_ = testing::NewFixture("cancel");
  Open(path_);
  SeedStatusOptions();
  const std::string before = Sqlite(path_, "select requirement from t_requiretypes order by 1");
  COptionDialog sheet(Context(), COptionDialog::kProjectOptions);
  sheet.show();
  COptionType* types = Types(sheet);
  QTest::mouseClick(types->NewButton(), Qt::LeftButton);
  QTest::keyClicks(types->NameEdit(), "Fresh");
  ASSERT_TRUE(types->SaveButton()->isEnabled());
  QTest::mouseClick(types->SaveButton(), Qt::LeftButton);
  ASSERT_EQ(types->List()->topLevelItemCount(), types->Model().Count());
  ASSERT_TRUE(types->Model().Changed());
  // Leaves the types page with its list still uncommitted, so that its return to the front at
  // Cancel can be seen.
  ASSERT_TRUE(sheet.SetActivePage(1));

  // The answer is keyed by a part of the message; the full text counted further down goes on with
  // "Close without saving?".
  boxes_.Answer("You have unsaved changes in list.", win::IDNO);
  QTest::mouseClick(sheet.CancelButton(), Qt::LeftButton);
  EXPECT_TRUE(sheet.isVisible()) << "No keeps the sheet";
  EXPECT_EQ(sheet.ActiveIndex(), 0) << "the types page came forward";

  boxes_.Answer("You have unsaved changes in list.", win::IDYES);
  QTest::mouseClick(sheet.CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet.isVisible());
  int asked = 0;
  // Each comparison adds 0 or 1, so the sum counts the questions: one for each click on Cancel.
  for (const auto& b : boxes_.Shown()) asked += b.text == "You have unsaved changes in list. Close without saving?";
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Sqlite(path_, "select requirement from t_requiretypes order by 1"), before);
}

TEST_F(Sheet, TypesPageSavesChecksNamesAndAppliesWithItsHint) {
  path_ = testing::NewFixture("apply");
  Open(path_);
  {
    COptionDialog empty(Context(), COptionDialog::kProjectOptions);
    empty.show();
    ASSERT_EQ(Types(empty)->List()->topLevelItemCount(), 0) << "the fixture has no types";
    EXPECT_FALSE(Types(empty)->DeleteButton()->isEnabled());
    EXPECT_FALSE(Types(empty)->UpButton()->isEnabled());
    empty.done(QDialog::Rejected);
  }
  SeedStatusOptions();
  COptionDialog sheet(Context(), COptionDialog::kProjectOptions);
  sheet.show();
  COptionType* types = Types(sheet);
  // The rows fix the length limit from both sides: 13 characters are refused and 12 are saved. The
  // third name differs from the second only in case and counts as a duplicate. The order matters,
  // as the duplicate needs the saved name before it.
  const struct {
    const char* name;
    const char* message;  // nullptr: saved
  } rows[] = {{"Thirteen_chrs", "The name is too long."}, {"Twelve_chars", nullptr}, {"TWELVE_CHARS", "Duplicate names."}};
  for (const auto& r : rows) {
    // Counting the boxes before each attempt tells a new message from one left by an earlier row.
    size_t shown = boxes_.Shown().size();
    QTest::mouseClick(types->NewButton(), Qt::LeftButton);
    QTest::keyClicks(types->NameEdit(), r.name);
    QTest::mouseClick(types->SaveButton(), Qt::LeftButton);
    if (r.message) {
      ASSERT_EQ(boxes_.Shown().size(), shown + 1) << r.name;
      EXPECT_EQ(boxes_.Shown().back().text, r.message) << r.name;
      // After a refusal the entry stays open for correction, so Save remains enabled and the name
      // can still be edited.
      EXPECT_TRUE(types->SaveButton()->isEnabled()) << r.name;
      EXPECT_FALSE(types->NameEdit()->isReadOnly()) << r.name;
    } else {
      EXPECT_EQ(boxes_.Shown().size(), shown) << r.name;
      EXPECT_TRUE(types->NameEdit()->isReadOnly()) << "an existing type's name is read-only";
    }
  }
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  // The refused name is still typed: OK asks before it leaves the page; No stays.
  QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(boxes_.Shown().back().text, "You have unsaved data. Continue?");
  // Yes gives up the name still being typed, while the type already saved in the list is written
  // by the same OK.
  boxes_.Answer("You have unsaved data.", win::IDYES);
  QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_requiretypes where requirement = 'Twelve_chars'"), "1\n");
  EXPECT_NE(std::find(h_->data->m_aTypeNames.begin(), h_->data->m_aTypeNames.end(), "Twelve_chars"),
            h_->data->m_aTypeNames.end());
  // The whole vector is compared, so the apply must send this one hint and no other.
  EXPECT_EQ(OptionHints(), std::vector<int>{4});
}

}  // namespace
}  // namespace dorvane
