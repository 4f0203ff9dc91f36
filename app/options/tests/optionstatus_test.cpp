// The "Status and Initial Values" page in the project sheet offscreen over projects of the
// stand-in: no project, refused applies (separator, equal roles, a status deleted meanwhile),
// the renumbering question and its answers, counters other users advanced, and the locks of a
// renumbering that fails.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <stdexcept>

#include "controls/dorvanecombobox.h"
#include "modeltool/security.h"
#include "options/optionstatus.h"
#include "options/optiontypestatus.h"
#include "sheetharness.h"
#include "tessaly/idcounter.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
using testing::Sqlite;

// Opens configured projects and replaces the renumbering question with a callback, so a test sets
// the answer beforehand and counts how often it was asked. The remaining helpers act on the page
// as a user would and read the results back from the project file.
class StatusPage : public testing::SheetTest {
 protected:
  // A configured project numbering IDs by the given scheme.
  void OpenConfigured(const std::string& name, int scheme) {
    path_ = testing::NewFixture(name);
    Open(path_);
    SeedStatusOptions();
    // The scheme is stored before any sheet is made, so the page loads it as the stored one and
    // measures later clicks against it.
    auto counter = h_->data->GetAutoIDCounter();
    counter->put_AutoIDType(static_cast<int16_t>(scheme));
    counter->Update();
  }
  std::unique_ptr<COptionDialog> Sheet(OptionContext context) {
    // The context was passed by value, so the caller's copy keeps its own callback. The answers
    // are read when the question comes, which lets a test change them after the sheet is shown.
    context.confirmRenumbering = [this](QWidget*, bool& fromCurrent) {
      ++asked_;
      fromCurrent = answerFromCurrent_;
      return answer_;
    };
    auto sheet = std::make_unique<COptionDialog>(std::move(context), COptionDialog::kProjectOptions);
    sheet->show();
    return sheet;
  }
  static COptionStatus* Page(COptionDialog& sheet) { return dynamic_cast<COptionStatus*>(sheet.Page(2)); }
  static void Choose(CDorvaneComboBox* box, const QString& text) {
    int i = box->findText(text);
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
  }
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // Sorted by value, so the first characters of the result are the lowest ID.
  std::string RequirementIDs() {
    return Sqlite(path_, "select group_concat(Value, ',') from (select Value from t_objectproperties "
                         "where Property = 'RequirementID' order by Value)");
  }
  std::string CounterNotes() {
    return Sqlite(path_, "select Notes from t_trxtypes where Description = 'Autocount' and TRX = 'Requirement'");
  }

  int asked_ = 0;
  int answer_ = win::IDNO;
  bool answerFromCurrent_ = false;
};

TEST_F(StatusPage, WithoutAProjectItShowsTheDefaultCountersDisabledAndOKWritesNothing) {
  path_ = testing::NewFixture("noproject");
  Open(path_);
  OptionContext context = Context();
  // Only the flag is changed; the project file itself is open. The page must go by the flag.
  context.projectOpen = false;
  // A copy taken before the sheet is made, to compare with the whole map after OK.
  const auto options = h_->session.OptionMap;
  auto sheet = Sheet(context);
  COptionStatus* page = Page(*sheet);
  ASSERT_TRUE(page->IsMade());
  EXPECT_TRUE(page->IsReadOnly());
  EXPECT_EQ(page->CounterEdit()->text(), "001");
  EXPECT_EQ(page->MasterCounterEdit()->text(), "001");
  EXPECT_EQ(page->SeparatorEdit()->text(), "-");
  EXPECT_EQ(page->ChildFormatEdit()->text(), "0");
  EXPECT_EQ(page->InitialStatusBox()->count(), 0);
  EXPECT_FALSE(page->InitialStatusBox()->isEnabled());
  EXPECT_FALSE(page->NumberingBox()->isEnabled());
  EXPECT_FALSE(page->SchemeButton(1)->isEnabled());
  EXPECT_TRUE(page->CounterEdit()->isReadOnly());
  QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(h_->session.OptionMap, options);
  EXPECT_TRUE(OptionHints().empty());
  EXPECT_EQ(asked_, 0);
}

TEST_F(StatusPage, RefusedAppliesWriteNothing) {
  OpenConfigured("refused", 1);
  auto sheet = Sheet(Context());
  COptionStatus* page = Page(*sheet);
  // A valid value that is never applied. It shows that a refusal holds back the whole page:
  // InitialVersion is still empty after both attempts.
  Type(page->VersionEdit(), "2.0");

  // A digit as the hierarchy separator.
  page->SchemeButton(4)->click();
  Type(page->SeparatorEdit(), "5");
  answer_ = win::IDNO;
  EXPECT_FALSE(sheet->Apply());
  EXPECT_EQ(boxes_.Shown().back().text, "The specified character can't use as a separator.");
  // The separator is checked first, so the user is not asked to renumber for values that will be
  // refused anyway.
  EXPECT_EQ(asked_, 0) << "refused before the renumbering question";
  Type(page->SeparatorEdit(), "-");
  // Back to the stored scheme with a valid separator, so only the statuses can cause the next
  // refusal.
  page->SchemeButton(1)->click();

  // The same status as initial and approved.
  Choose(page->ApprovedStatusBox(), "Proposed");
  EXPECT_FALSE(sheet->Apply());
  EXPECT_EQ(boxes_.Shown().back().text, "Duplicate status values are not allowed.");
  EXPECT_EQ(h_->session.Option("ApproveStatus"), "Approved");
  EXPECT_EQ(h_->session.Option("InitialVersion"), "");
  EXPECT_TRUE(OptionHints().empty());
  sheet->done(QDialog::Rejected);
}

// The status is present when both pages are filled, then deleted in the statuses page's list while
// the other page's box still offers it. Apply must notice that the choice no longer exists.
TEST_F(StatusPage, AStatusDeletedOnTheStatusesPageAndChosenHereIsRefused) {
  OpenConfigured("deleted", 1);
  auto& ref = *h_->data->m_pRefInfo;
  // A status that fills none of the roles, added and reloaded before the sheet is made so that
  // both pages know it.
  auto spare = ref.AddNewObject(2, "Spare").As<tessaly::_RequirementStatus>();
  spare->put_Name("Spare");
  ASSERT_TRUE(ref.Update(2));
  h_->data->LoadRequirementStatuses();
  auto sheet = Sheet(Context());
  auto* statuses = dynamic_cast<COptionTypeStatus*>(sheet->Page(1));
  COptionStatus* page = Page(*sheet);
  // The model's index is used as the row in the tree below, so the two must keep the same order.
  int row = statuses->Model().Find("Spare", false);
  ASSERT_GE(row, 0);
  sheet->SetActivePage(1);
  statuses->List()->setCurrentItem(statuses->List()->topLevelItem(row));
  QTest::mouseClick(statuses->DeleteButton(), Qt::LeftButton);
  ASSERT_EQ(statuses->Model().Find("Spare", false), -1) << "deleted on the statuses page";
  sheet->SetActivePage(2);
  Choose(page->ReviewedStatusBox(), "Spare");
  EXPECT_FALSE(sheet->Apply());
  EXPECT_EQ(boxes_.Shown().back().text, "\"Status and Initial Values\" tab's value is not set correctly.");
  EXPECT_EQ(page->ReviewedStatusBox()->currentIndex(), -1) << "the refilled list lost it";
  EXPECT_EQ(h_->session.Option("FinishStatus"), "Reviewed");
  sheet->done(QDialog::Rejected);
}

// Whether to renumber depends on the difference from the stored scheme, not on the clicks: 1 to 3
// needs it, and back to 1 does not. The hint, in contrast, goes out even though the scheme ended
// where it began.
TEST_F(StatusPage, LeavingTheStoredSchemeAndComingBackAsksNothing) {
  OpenConfigured("roundtrip", 1);
  auto sheet = Sheet(Context());
  COptionStatus* page = Page(*sheet);
  page->SchemeButton(3)->click();
  EXPECT_TRUE(page->RenumberNeeded());
  page->SchemeButton(1)->click();
  EXPECT_FALSE(page->RenumberNeeded());
  EXPECT_TRUE(sheet->Apply());
  EXPECT_EQ(asked_, 0);
  EXPECT_EQ(OptionHints(), std::vector<int>{3}) << "the scheme was clicked";

  // This time the scheme really differs, so the question comes. Cancel must leave the stored type
  // at 1.
  page->SchemeButton(3)->click();
  answer_ = win::IDCANCEL;
  EXPECT_FALSE(sheet->Apply()) << "Cancel refuses the apply";
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(h_->data->GetAutoIDCounter()->get_AutoIDType(), 1) << "nothing written";
  sheet->done(QDialog::Rejected);
}

// The same typed counter, 050, is used for both answers. Starting from 1 gives 001 as the lowest
// ID, and starting from the current value gives 050.
TEST_F(StatusPage, RenumberingFromOneOrFromTheTypedCounter) {
  const struct {
    const char* label;
    bool fromCurrent;
    const char* firstId;
  } rows[] = {{"from 1", false, "001"}, {"from cur. value", true, "050"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    // Each row gets a fixture of its own name, since the first renumbering changes its project.
    OpenConfigured(r.fromCurrent ? "fromcurrent" : "fromone", 1);
    int refreshed = 0;
    OptionContext context = Context();
    context.refreshAllRequirements = [&] { ++refreshed; };
    auto sheet = Sheet(context);
    COptionStatus* page = Page(*sheet);
    Type(page->CounterEdit(), "050");
    answer_ = win::IDYES;
    answerFromCurrent_ = r.fromCurrent;
    asked_ = 0;
    ASSERT_TRUE(sheet->Apply());
    EXPECT_EQ(asked_, 1);
    EXPECT_EQ(refreshed, 1);
    const std::string ids = RequirementIDs();
    EXPECT_EQ(ids.substr(0, 3), r.firstId) << ids;
    // The renumbering has used up numbers, so the box must show the next counter and not what was
    // typed.
    EXPECT_NE(page->CounterEdit()->text(), "050") << "the counter read back after the renumbering";
    EXPECT_EQ(OptionHints(), std::vector<int>{3});
    sheet->done(QDialog::Accepted);
    hints_.clear();
    // The loop opens a second project within one test, so the first is closed here and the hints
    // are emptied before the next row counts its own.
    TearDown();
  }
}

TEST_F(StatusPage, NoWritesTheValuesRenumbersNothingAndStillAnnouncesTheScheme) {
  OpenConfigured("answerno", 1);
  const std::string ids = RequirementIDs();
  auto sheet = Sheet(Context());
  COptionStatus* page = Page(*sheet);
  // The scheme stays at 1; a changed counter alone is enough to raise the question.
  Type(page->CounterEdit(), "200");
  Type(page->PhaseEdit(), "Design");
  // The two roles are swapped one after the other. Both boxes read "Approved" in between, which is
  // allowed because duplicates are checked only at Apply.
  Choose(page->ReviewedStatusBox(), "Approved");
  Choose(page->ApprovedStatusBox(), "Reviewed");
  answer_ = win::IDNO;
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(RequirementIDs(), ids);
  EXPECT_EQ(h_->session.Option("InitialPhase"), "Design");
  EXPECT_EQ(h_->session.Option("FinishStatus"), "Approved");
  EXPECT_EQ(Sqlite(path_, "select Value from t_objectproperties where Property = 'InitialPhase'"), "Design\n");
  // Existing IDs stay as they were, but the typed counter is still stored.
  EXPECT_NE(CounterNotes().find("counter=200;"), std::string::npos) << CounterNotes();
  // The order of the hints is checked too: 10 comes before 3.
  EXPECT_EQ(OptionHints(), (std::vector<int>{10, 3}));
  sheet->done(QDialog::Accepted);
}

// The page holds the counter it loaded, which is out of date once someone else draws IDs. As the
// user did not edit it, Apply must write the other values without putting the old number back.
TEST_F(StatusPage, ACounterAnotherUserAdvancedIsKept) {
  OpenConfigured("advanced", 1);
  auto sheet = Sheet(Context());
  COptionStatus* page = Page(*sheet);
  Type(page->VersionEdit(), "1.1");
  // Clicking the scheme already in force marks it as touched without changing it, so no question
  // may follow.
  page->SchemeButton(1)->click();
  const std::string before = CounterNotes();
  ASSERT_NE(before.find("counter="), std::string::npos) << before;
  // Another user's program draws requirement IDs meanwhile.
  Sqlite(path_, "update t_trxtypes set Notes = replace(Notes, 'counter=" + page->CounterEdit()->text().toStdString() +
                    ";', 'counter=777;') where Description = 'Autocount' and TRX = 'Requirement'");
  // The replace does nothing if the box's text is not the stored counter, so this confirms that
  // the file really changed before Apply runs.
  ASSERT_NE(CounterNotes().find("counter=777;"), std::string::npos) << CounterNotes();
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(asked_, 0);
  EXPECT_NE(CounterNotes().find("counter=777;"), std::string::npos) << CounterNotes();
  EXPECT_EQ(h_->session.Option("InitialVersion"), "1.1");
  sheet->done(QDialog::Accepted);
}

// The refresh callback throws in the middle of the renumbering. The requirement locks must have
// been there at that moment and be gone once the exception has left OnApply.
TEST_F(StatusPage, ARenumberingThatFailsLeavesNoRequirementLocked) {
  path_ = testing::NewFixture("lockfail");
  testing::StoreOptions(path_, {{"AutoIDType", "1"}});
  {
    namespace tool = valdo::modeltool;
    auto admin = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(admin->OpenFile(path_));
    auto security = admin->get_Security();
    security->AddUser("alice", "Alice", "Archer", "a-pass");
    // Here alice gets 7 as well, which the test of the read-only sheet leaves out, so she may
    // change the options.
    for (int permission : {3, 7}) security->GrantUserPermission("alice", permission);
    security->put_Enabled(true);
    admin->Exit();
  }
  Open(path_ + ";User=alice;Password=a-pass");
  SeedStatusOptions();
  h_->data->m_bUserSecurity = true;
  OptionContext context = Context();
  bool locked = false;
  std::string lockRows;
  context.refreshAllRequirements = [&] {
    // Compared with the count taken while the sheet was already open, so the sheet's own lock is
    // not mistaken for a requirement's.
    locked = Sqlite(path_, "select count(*) from t_seclocks") != lockRows;
    throw std::runtime_error("refresh failed");
  };
  auto sheet = Sheet(context);
  // Taken after the sheet is shown and before the apply; the callback reads it through its
  // reference.
  lockRows = Sqlite(path_, "select count(*) from t_seclocks");
  COptionStatus* page = Page(*sheet);
  Type(page->CounterEdit(), "010");
  answer_ = win::IDYES;
  // OnApply is called directly and not through a button, so the exception reaches the test without
  // crossing Qt's event handling.
  EXPECT_THROW(page->OnApply(), std::runtime_error);
  EXPECT_TRUE(locked) << "the requirements were locked during the renumbering";
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_seclocks"), lockRows);
  sheet->done(QDialog::Rejected);
}

}  // namespace
}  // namespace dorvane
