// The Update Log page in a real editor over a project file whose history rows the sqlite3
// shell wrote: row order, the creation notice, the differences shown, View, Rollback.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "data/session.h"
#include "editor/request.h"
#include "editor/requestchangehistory.h"
#include "editor/requestdialog.h"
#include "editor/requestsheetrules.h"
#include "editorfixture.h"
#include "projectharness.h"
#include "shell/profile.h"
#include "tessaly/requirementlog.h"
#include "ui/report/reportcontrol.h"
#include "ui/report/reportrecord.h"
#include "ui/report/reportrecorditem.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;

// Runs the page inside a shown editor. SetUp writes the history into the file, opens the project
// and registers the page; Open then brings the page up for one requirement. The values passed to
// modified_ tell whether the editor considers itself changed.
class ChangeHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("history", {.packages = 1, .requirements = 2, .tagsPerRequirement = 2, .relations = 0,
                                   .historyPerRequirement = 0});
    // Stored out of order after the creation (revision 1, which the data layer adds);
    // revision 3 changes the status and a user attribute that no longer exists, besides the
    // two bookkeeping attributes.
    const std::string object = "(select min(Object_ID) from t_object where Object_Type = 'Requirement')";
    // Notes holds groups of attribute number, value before and value after, closed by "##":
    // "180##Draft##Proposed##" is one change of attribute 180. Revision 3 carries four such
    // groups. The rows go in before the project is opened, 3 ahead of 2, so that sorting is put to
    // the test.
    const std::string written = Sqlite(path_,
           "insert into t_objectconstraint(Object_ID, \"Constraint\", ConstraintType, Notes, Status, HistoryUser,"
           " Revision, DateText) values"
           " (" + object + ", 'RequirementLog3', 'Constraint',"
           "  '180##Proposed##Approved##183##a##b##222##x##y##60077##old##new##', 'Approved', 'carol', 3, '45400.25'),"
           " (" + object + ", 'RequirementLog2', 'Constraint', '180##Draft##Proposed##', 'Approved', 'bob', 2,"
           "  '45350.5'); select count(*) from t_objectconstraint;");
    ASSERT_EQ(written, "2\n");
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    h_.session.OptionMap["ViewMode2"] = "false";
    // The registration is shared by the whole program and not tied to this fixture, so TearDown
    // has to take it out again.
    RegisterPageKind(PageKind::ChangeHistory, [](const PageRow& row, EditorController& e, QWidget* p) -> CRequestSheet* {
      return new CRequestChangeHistory(row.templateId, e, p);
    });
    boxes_.Clear();
  }
  void TearDown() override {
    // The editor works on the open project and owns the page, so it goes first, before the page
    // kind is removed and the project closed.
    editor_.reset();
    RegisterPageKind(PageKind::ChangeHistory, nullptr);
    h_.data->CloseProject();
  }
  CRequestChangeHistory& Open(int32_t tlaid) {
    // Reuses an editor that is there already. A test that needs the page built anew has to reset
    // editor_ first.
    if (!editor_) editor_ = MakeShownEditor(*h_.data, h_.session, modified_);
    EditorController& c = editor_->Controller();
    // The requirement is set before its data is loaded, and the sheet is selected last, so that
    // the page is shown with this requirement's history.
    c.SetRequirement(tlaid, true);
    c.InitData(false);
    c.SelectSheet(4096);
    // Loading may report states too. Clearing here leaves only what happens after Open for the
    // tests to look at.
    modified_.clear();
    auto* page = dynamic_cast<CRequestChangeHistory*>(editor_->Page(c.CurrentPage()));
    EXPECT_NE(page, nullptr);
    return *page;
  }
  static std::vector<QStringList> Rows(QTreeWidget& t) {
    std::vector<QStringList> rows;
    for (int i = 0; i < t.topLevelItemCount(); ++i) {
      QStringList texts;
      for (int c = 0; c < t.columnCount(); ++c) texts << t.topLevelItem(i)->text(c);
      rows.push_back(texts);
    }
    return rows;
  }
  // The records in the order the report shows them, by the captions of their cells.
  static std::vector<QStringList> Rows(valdo::ui::ReportControl& report) {
    std::vector<QStringList> rows;
    for (int r = 0; r < report.rowCount(); ++r) {
      QStringList texts;
      for (int c = 0; c < report.columnCount(); ++c) texts << report.row(r)->item(c)->caption();
      rows.push_back(texts);
    }
    return rows;
  }
  static QStringList Captions(valdo::ui::ReportControl& report) {
    QStringList captions;
    for (int c = 0; c < report.columnCount(); ++c) captions << report.column(c)->caption();
    return captions;
  }
  com::ComPtr<_Requirement> First() { return AllRequirements(*h_.data).at(0); }
  int32_t WithHistory() {
    // Three entries are the creation and the two inserted rows, which tells this requirement from
    // the other one without relying on the order of the list.
    for (auto& r : AllRequirements(*h_.data))
      if (r->GetRequirementLogList() && r->GetRequirementLogList()->Count() == 3) return r->get_TLAID();
    ADD_FAILURE() << "no requirement with the three entries";
    return 0;
  }

  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_;
  std::unique_ptr<CRequest> editor_;
  std::vector<bool> modified_;
};

TEST_F(ChangeHistoryTest, RowsAscendAndAnEntryShowsItsNoticeOrItsDifferences) {
  CRequestChangeHistory& page = Open(WithHistory());
  QTreeWidget& list = *page.List();
  ASSERT_EQ(list.topLevelItemCount(), 3);
  EXPECT_EQ(list.topLevelItem(0)->text(0), "1");
  EXPECT_EQ(list.topLevelItem(1)->text(0), "2");
  EXPECT_EQ(list.topLevelItem(2)->text(0), "3");
  EXPECT_EQ(list.topLevelItem(2)->text(2), "carol");
  // Nothing is selected yet, and both buttons need a revision to work on.
  EXPECT_FALSE(page.ViewButton()->isEnabled());
  EXPECT_FALSE(page.RollbackButton()->isEnabled());

  // Selecting the creation entry shows a notice in place of the report. The two exclude each
  // other, so both are checked for each entry.
  list.setCurrentItem(list.topLevelItem(0));
  EXPECT_EQ(page.RevisionText(), "1");
  EXPECT_FALSE(page.Notice()->isHidden());
  EXPECT_EQ(page.Notice()->toPlainText(), "Create");
  EXPECT_TRUE(page.Report()->isHidden());

  list.setCurrentItem(list.topLevelItem(2));
  EXPECT_TRUE(page.Notice()->isHidden());
  EXPECT_FALSE(page.Report()->isHidden());
  EXPECT_EQ(Captions(*page.Report()), QStringList({"Attribute", "Before", "After"}));
  // Of the four groups in revision 3, 183 and 222 are dropped. 180 appears under its caption,
  // while 60077 has no definition to take a caption from.
  EXPECT_EQ(Rows(*page.Report()), (std::vector<QStringList>{{"Status", "Proposed", "Approved"},
                                                            {"60077", "old", "new"}}))
      << "no Last Updated or Updated By; a removed user attribute by its number";
  EXPECT_TRUE(page.ViewButton()->isEnabled());
  EXPECT_TRUE(page.RollbackButton()->isEnabled());
  EXPECT_FALSE(page.DiffButton()->isEnabled());
}

// The report's widths are read under "UpdateHistoryDetail": a stored first width of 260 gives the
// attribute as much room as the two values together, where its default of 80 gives it less than one.
TEST_F(ChangeHistoryTest, TheDifferencesTakeTheirStoredColumnWidths) {
  const std::string first = ColumnWidthSettingKey("UpdateHistoryDetail", 0);
  struct Case {
    int stored;
    bool attributeWiderThanBefore;
  };
  // The stored 0 stands for "use the default", so the first case shows the default widths and the
  // second the stored one.
  for (const Case& c : {Case{0, false}, Case{260, true}}) {
    SCOPED_TRACE(c.stored);
    WriteProfileInt(kSettingsSection, first, c.stored);
    // The editor is rebuilt for each case, as Open would otherwise reuse the page made with the
    // earlier width. The setting is written before that.
    editor_.reset();
    CRequestChangeHistory& page = Open(WithHistory());
    page.List()->setCurrentItem(page.List()->topLevelItem(2));
    // Lets the pending layout run, so that the widths read below are final.
    QApplication::processEvents();
    valdo::ui::ReportControl& report = *page.Report();
    ASSERT_EQ(report.columnCount(), 3);
    const int attribute = report.columnWidth(0), before = report.columnWidth(1), after = report.columnWidth(2);
    EXPECT_EQ(attribute > before, c.attributeWiderThanBefore) << attribute << " " << before;
    // The columns are scaled to the report's width, and rounding to whole pixels can shift the
    // sum, hence the tolerance of 3.
    if (c.stored != 0) EXPECT_NEAR(attribute, before + after, 3);
  }
  // The profile is not part of the fixture, so the value is set back to 0 to keep the stored width
  // out of later tests.
  WriteProfileInt(kSettingsSection, first, 0);
}

TEST_F(ChangeHistoryTest, RollbackFollowsTheSelectionAndTheReadOnlyFlags) {
  CRequestChangeHistory& page = Open(WithHistory());
  QTreeWidget& list = *page.List();
  list.setCurrentItem(list.topLevelItem(1));
  ASSERT_TRUE(page.RollbackButton()->isEnabled());
  // Either flag alone must disable Rollback, so they are tried one after the other, the first
  // being cleared before the second is set. View changes nothing and stays enabled.
  page.SetEntriesReadOnly(true);
  EXPECT_FALSE(page.RollbackButton()->isEnabled());
  EXPECT_TRUE(page.ViewButton()->isEnabled());
  page.SetEntriesReadOnly(false);
  page.SetLockReadOnly(true);
  EXPECT_FALSE(page.RollbackButton()->isEnabled());
  page.SetLockReadOnly(false);
  // The selection was kept throughout, so clearing the flags is enough to enable the button again.
  // The click below needs it enabled.
  ASSERT_TRUE(page.RollbackButton()->isEnabled());

  QTest::mouseClick(page.RollbackButton(), Qt::LeftButton);
  EXPECT_FALSE(page.RollbackButton()->isEnabled()) << "again only after a selection";
  EXPECT_FALSE(modified_.empty());
  EXPECT_TRUE(modified_.back()) << "the editor holds unsaved values";
  EXPECT_FALSE(page.DiffButton()->isEnabled());
}

// A rollback to the newest revision sets nothing back: the editor is not marked changed; with
// the requirement locked, the cleared lock is the change.
TEST_F(ChangeHistoryTest, RollbackToTheNewestRevisionChangesOnlyALock) {
  const int32_t tlaid = WithHistory();
  // A lambda without a result, so that ASSERT can be used inside. It leaves only the lambda, which
  // is why the calls are wrapped in ASSERT_NO_FATAL_FAILURE.
  auto rollBackToTheNewest = [&] {
    CRequestChangeHistory& page = Open(tlaid);
    QTreeWidget& list = *page.List();
    // Rows ascend by revision, so the last one is the newest.
    list.setCurrentItem(list.topLevelItem(list.topLevelItemCount() - 1));
    ASSERT_TRUE(page.RollbackButton()->isEnabled());
    QTest::mouseClick(page.RollbackButton(), Qt::LeftButton);
  };
  ASSERT_NO_FATAL_FAILURE(rollBackToTheNewest());
  // Also true for an empty list: no report at all and reports of "not changed" are both accepted.
  EXPECT_TRUE(std::none_of(modified_.begin(), modified_.end(), [](bool m) { return m; })) << "nothing to store";

  auto r = First();
  for (auto& each : AllRequirements(*h_.data))
    if (each->get_TLAID() == tlaid) r = each;
  r->put_IsLocked(true);
  // Stored before the second run, where Open loads the requirement again and clears modified_.
  // What is checked below therefore comes from the second rollback alone.
  ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  ASSERT_NO_FATAL_FAILURE(rollBackToTheNewest());
  ASSERT_FALSE(modified_.empty());
  EXPECT_TRUE(modified_.back()) << "the lock is cleared";
}

TEST_F(ChangeHistoryTest, ViewOpensTheRevisionReadOnly) {
  CRequestChangeHistory& page = Open(WithHistory());
  page.List()->setCurrentItem(page.List()->topLevelItem(1));
  bool seen = false;
  // Queued before the click, because the click does not return while the modal window is open. The
  // timer fires inside that window's event loop.
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<CRequestDialog*>(QApplication::activeModalWidget());
    // A failure here leaves just the lambda, with seen still false, so the check after the click
    // reports it as well.
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->GetRequest()->Controller().IsRevisionView());
    EXPECT_FALSE(window->GetRequest()->Controller().IsLockHeld());
    seen = true;
    // Ends the modal loop; without it the click below would not return.
    window->CloseRequirementWindow(1);
  });
  QTest::mouseClick(page.ViewButton(), Qt::LeftButton);
  EXPECT_TRUE(seen);
  EXPECT_EQ(page.List()->topLevelItemCount(), 3) << "nothing changes on the page";
}

}  // namespace
}  // namespace dorvane::testing
