// The Review page in a real editor over a project file whose relations the test marks changed:
// which requirements show rows, what only a mouse click enables, read-only entries, the last
// row and the review flag, the package ID in the ID column but not in its sort, a mark another
// user removed meanwhile, and from outside the process the cleared "Dirty" tag in
// t_connectortag read by the sqlite3 shell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "data/datetext.h"
#include "data/session.h"
#include "editor/request.h"
#include "editor/requestdialog.h"
#include "editor/requestreviewitem.h"
#include "editor/requirementsaver.h"
#include "editorfixture.h"
#include "projectharness.h"
#include "shell/dorvanehint.h"
#include "tessaly/package.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;

// Every test marks relations with MarkChanged, loads the dependant with Show and works on the page
// that returns. Results are read from the list, from the editor's updateSheet signals gathered in
// hints_, and from the project file. The fixture has no relations of its own, so each row and each
// connector tag comes from the test.
class ReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("review", {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0,
                                  .historyPerRequirement = 0});
    h_.session.OptionMap["ViewMode2"] = "false";
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    // Show finds the page by its type, so the factory must be registered before the editor is
    // made.
    RegisterPageKind(PageKind::Reviewitem, [](const PageRow& row, EditorController& e, QWidget* p) -> CRequestSheet* {
      return new CRequestReviewitem(row.templateId, e, p);
    });
    reqs_ = AllRequirements(*h_.data);
    // The tests use the indexes 0 to 3 without further checks.
    ASSERT_EQ(reqs_.size(), 4u);
    editor_ = MakeShownEditor(*h_.data, h_.session, modified_);
    QObject::connect(editor_.get(), &CRequest::updateSheet, [this](int kind, int value) { hints_.emplace_back(kind, value); });
  }
  void TearDown() override {
    // The editor is destroyed while the project is still open and before hints_, which its signal
    // handler writes to.
    editor_.reset();
    RegisterPageKind(PageKind::Reviewitem, nullptr);
    h_.data->CloseProject();
  }
  // The source changed after the dependant was reviewed against it.
  void MarkChanged(_Requirement& dependant, _Requirement& source, const char* date) {
    // The relation has to exist before a state can be set on it. It runs from the dependant to the
    // source, and a failure of any step ends only this helper.
    ASSERT_TRUE(dependant.AddRelation(source.get_TLAID(), 0)) << dependant.GetLastError();
    // The mark is set from the source's side and the date below from the dependant's, both on the
    // same relation.
    ASSERT_TRUE(source.SetRelationState(dependant.get_TLAID(), "Dirty", "1")) << source.GetLastError();
    // The text is passed on unchecked, which lets tests store an empty or unreadable date.
    ASSERT_TRUE(dependant.SetRelationState(source.get_TLAID(), "Date", date));
  }
  // Loads the requirement into the one editor of the fixture, then looks for the review page by
  // type and selects it. The reference belongs to the editor. Tests call this again after changing
  // stored data so that the page is filled anew.
  CRequestReviewitem& Show(_Requirement& r) {
    EditorController& c = editor_->Controller();
    c.SetRequirement(r.get_TLAID(), false);
    c.InitData(false);
    int index = -1;
    for (int i = 0; i < c.PageCount(); ++i)
      if (dynamic_cast<CRequestReviewitem*>(editor_->Page(i))) index = i;
    EXPECT_GE(index, 0);
    c.SelectSheet(index);
    // Signals from loading and selecting are dropped, so hints_ holds only what the test's own
    // actions cause.
    hints_.clear();
    return *dynamic_cast<CRequestReviewitem*>(editor_->Page(index));
  }
  // The click goes to the viewport, which receives the mouse events of a Qt item view, at the
  // middle of the row's rectangle. The row must exist.
  void ClickRow(CRequestReviewitem& p, int row) {
    QTreeWidget* list = p.List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
  }
  // Texts come in the order shown, so the result also checks sorting.
  QStringList Column(CRequestReviewitem& p, int c) {
    QStringList out;
    for (int i = 0; i < p.List()->topLevelItemCount(); ++i) out << p.List()->topLevelItem(i)->text(c);
    return out;
  }
  std::string Sql(const std::string& sql) { return Sqlite(path_, sql); }
  // The tables know an element by its TLID, so the TLAID is translated first. The shell's newline
  // stays in the result, which is why tests compare with "True\n".
  std::string StoredReconsider(_Requirement& r) {
    return Sql("select Value from t_objectproperties where Property = 'IsReconsider' and Object_ID = " +
               std::to_string(h_.data->GetElementTLIDByTLAID(r.get_TLAID())));
  }

  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_;
  std::vector<com::ComPtr<_Requirement>> reqs_;
  std::unique_ptr<CRequest> editor_;
  std::vector<bool> modified_;
  std::vector<std::pair<int, int>> hints_;
};

TEST_F(ReviewTest, WhichRequirementsShowRows) {
  MarkChanged(*reqs_[0], *reqs_[1], "2026-03-01 10:00:00");
  CRequestReviewitem& page = Show(*reqs_[0]);
  // Sources() gives the TLAIDs behind the rows, so this checks the identity of the source and not
  // only its texts.
  EXPECT_EQ(page.Sources(), std::vector<int32_t>{reqs_[1]->get_TLAID()});
  EXPECT_EQ(Column(page, 0), QStringList{QString::fromStdString(reqs_[1]->GetRequirementID())});
  EXPECT_EQ(Column(page, 1), QStringList{QString::fromStdString(reqs_[1]->get_Name())});
  EXPECT_NE(Column(page, 2).value(0), "Invalid DateTime");
  // The same relation seen from its other end gives no row: the direction counts, not just the
  // mark.
  EXPECT_TRUE(Show(*reqs_[1]).Sources().empty()) << "the source itself has nothing to review";

  // The relation keeps its mark, so the empty list below can only come from the approval.
  reqs_[0]->put_IsApproved(true);
  ASSERT_TRUE(reqs_[0]->UpdateWithRelation(false));
  CRequestReviewitem& approved = Show(*reqs_[0]);
  EXPECT_EQ(approved.List()->topLevelItemCount(), 0) << "an approved requirement shows nothing";

  // A change whose parent is a package: nothing to take the list from.
  reqs_[2]->put_IsChange(true);
  ASSERT_TRUE(reqs_[2]->UpdateWithRelation(false));
  CRequestReviewitem& change = Show(*reqs_[2]);
  EXPECT_EQ(change.List()->topLevelItemCount(), 0);
  EXPECT_TRUE(change.List()->isEnabled());
}

// The date of a changed source as the program stores it ("%Y/%b/%d %H:%M:%S", English months)
// and as one written under another locale has it: each shows as the date it names.
TEST_F(ReviewTest, TheStoredDateOfAChangeShowsInEveryFormTheProgramWrites) {
  // One moment that all three stored forms name. October serves because its short name differs
  // between English and German, which the assertion on the German text confirms.
  const double when = com::OleDateFromParts(2026, 10, 17, 14, 5, 9);
  const QLocale before;
  // Set before the German text is built, because a default-constructed QLocale takes the default
  // of that moment.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const std::string german = "2026/" + QLocale().monthName(10, QLocale::ShortFormat).toStdString() + "/17 14:05:09";
  ASSERT_NE(german, "2026/Oct/17 14:05:09");
  struct Case { const char* name; std::string stored; };
  const Case cases[] = {{"the program's own", RequirementSaver::RelationDateText(when)},
                        {"English months", "2026/Oct/17 14:05:09"},
                        {"the running locale's months", german}};
  // Sets up the relation and its mark once; the loop then overwrites the date of this same
  // relation for each case.
  MarkChanged(*reqs_[0], *reqs_[1], "");
  for (const Case& c : cases) {
    ASSERT_TRUE(reqs_[0]->SetRelationState(reqs_[1]->get_TLAID(), "Date", c.stored));
    CRequestReviewitem& page = Show(*reqs_[0]);
    // value(0) gives an empty string when there is no row, so a missing row fails the comparison
    // instead of stopping the program.
    EXPECT_EQ(Column(page, 2).value(0).toStdString(), DateText(when)) << c.name << ": " << c.stored;
    // What is stored stays as it was.
    EXPECT_EQ(Sql("select Value from t_connectortag where Property = 'Date'"), c.stored + "\n") << c.name;
  }
  QLocale::setDefault(before);
}

TEST_F(ReviewTest, OnlyAMouseClickEnablesTheButtonsAndReadOnlyKeepsReviewedOff) {
  MarkChanged(*reqs_[0], *reqs_[1], "2026-03-01 10:00:00");
  // An unreadable date does not keep the source out of the list; its row shows "Invalid DateTime"
  // instead.
  MarkChanged(*reqs_[0], *reqs_[2], "bad date");
  CRequestReviewitem& page = Show(*reqs_[0]);
  EXPECT_EQ(Column(page, 2).value(1), "Invalid DateTime");
  EXPECT_FALSE(page.ReviewedButton()->isEnabled());
  page.List()->setFocus();
  page.List()->setCurrentItem(page.List()->topLevelItem(0));
  // Down moves from the first row to the second, so a row is selected by keyboard, yet both
  // buttons stay off.
  QTest::keyClick(page.List(), Qt::Key_Down);
  EXPECT_FALSE(page.List()->selectedItems().isEmpty());
  EXPECT_FALSE(page.ReviewedButton()->isEnabled()) << "keyboard selection";
  EXPECT_FALSE(page.ReferButton()->isEnabled());
  ClickRow(page, 0);
  EXPECT_TRUE(page.ReviewedButton()->isEnabled());
  EXPECT_TRUE(page.ReferButton()->isEnabled());
  // Three pixels above the lower edge of the viewport, below the two rows. Such a click also takes
  // back what the click on a row had enabled.
  QTest::mouseClick(page.List()->viewport(), Qt::LeftButton, {}, QPoint(5, page.List()->viewport()->height() - 3));
  EXPECT_FALSE(page.ReviewedButton()->isEnabled()) << "a click on empty space";

  // Read-only entries still allow looking at the source, but not marking it as reviewed.
  page.SetEntriesReadOnly(true);
  ClickRow(page, 1);
  EXPECT_TRUE(page.ReferButton()->isEnabled());
  EXPECT_FALSE(page.ReviewedButton()->isEnabled());
  // No new click follows: the page remembers row 1 and enables the button from it.
  page.SetEntriesReadOnly(false);
  EXPECT_TRUE(page.ReviewedButton()->isEnabled()) << "the clicked row counts once editable";
}

TEST_F(ReviewTest, ReferToSourceShowsTheSourceReadOnlyAndLeavesTheList) {
  MarkChanged(*reqs_[0], *reqs_[1], "2026-03-01 10:00:00");
  CRequestReviewitem& page = Show(*reqs_[0]);
  // The flags start as the opposite of what is expected, so the test fails if the window never
  // appears.
  struct Seen {
    int32_t requirement = 0;
    bool viewOnly = false;
    bool lockHeld = true;
  } seen;
  // The double click does not return while the modal window is open. The timer fires inside that
  // window's event loop, where it reads the state and then closes the window.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* window = qobject_cast<CRequestDialog*>(QApplication::activeModalWidget());
    // Until the window is up there is nothing to read, and the next tick tries again.
    if (!window) return;
    EditorController& c = window->GetRequest()->Controller();
    // Read before the click below, which ends the window.
    seen = {c.GetTLAID(), c.IsViewOnly(), c.IsLockHeld()};
    QTest::mouseClick(window->findChild<QPushButton*>("2"), Qt::LeftButton);
  });
  watch.start(10);
  QTreeWidget* list = page.List();
  const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
  // A user's double click begins with an ordinary click at the same point, so press and release
  // are sent first.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
  watch.stop();
  EXPECT_EQ(seen.requirement, reqs_[1]->get_TLAID());
  EXPECT_TRUE(seen.viewOnly);
  EXPECT_FALSE(seen.lockHeld) << "reference mode takes no lock";
  EXPECT_EQ(list->topLevelItemCount(), 1);
}

TEST_F(ReviewTest, TheLastRowReviewedClearsTheFlagOnlyWithAutoRemoveReviewFlag) {
  struct Row {
    const char* option;
    const char* stored;  // IsReconsider afterwards
    bool hint;
  };
  // With the option on, the last reviewed row stores the flag as False and asks for a refresh.
  // With it off, the flag stays True and no hint is sent.
  const Row rows[] = {{"true", "False\n", true}, {"false", "True\n", false}};
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    // Each round takes a fresh dependant, first reqs_[0] and then reqs_[1], while reqs_[3] is the
    // source of both. The second round so starts with its own marked relation.
    _Requirement& dependant = *reqs_[static_cast<size_t>(n)];
    MarkChanged(dependant, *reqs_[3], "2026-03-01 10:00:00");
    // The flag is set and saved by hand, and the assertion below confirms it is in the file, so
    // that a later "False" proves a change.
    dependant.put_IsReconsider(true);
    ASSERT_TRUE(dependant.UpdateWithRelation(false));
    ASSERT_EQ(StoredReconsider(dependant), "True\n");
    h_.session.OptionMap["AutoRemoveReviewFlag"] = row.option;
    CRequestReviewitem& page = Show(dependant);
    ASSERT_EQ(page.List()->topLevelItemCount(), 1);
    // The button is enabled only by a mouse click on a row, not by selecting one in code.
    ClickRow(page, 0);
    QTest::mouseClick(page.ReviewedButton(), Qt::LeftButton);
    EXPECT_EQ(page.List()->topLevelItemCount(), 0);
    EXPECT_FALSE(page.ReviewedButton()->isEnabled());
    EXPECT_EQ(StoredReconsider(dependant), row.stored);
    EXPECT_EQ(!hints_.empty(), row.hint);
    if (row.hint) {
      EXPECT_EQ(hints_[0], std::make_pair(hint::kRefreshElement, static_cast<int>(dependant.get_TLAID())));
    }
    // From outside: the mark on the relation is cleared in the project file.
    EXPECT_EQ(Sql("select count(*) from t_connectortag where Property = 'Dirty' and ifnull(Value, '') = '1'"), "0\n");
    // The tag's row must still be there: the mark is cleared by changing its value. Without this
    // check an emptied table would also satisfy the count of zero above.
    EXPECT_NE(Sql("select count(*) from t_connectortag where Property = 'Dirty'"), "0\n");
    ++n;
  }
}

TEST_F(ReviewTest, ThePackageIdIsShownButNotSortedBy) {
  // Requirement IDs and package IDs in opposite orders: the lower ID gets the higher prefix.
  _Requirement* low = reqs_[0].Get();
  _Requirement* high = reqs_[3].Get();
  // The test does not rely on the order of the fixture; after the swap low has the lower
  // requirement ID in either case.
  if (high->GetRequirementID() < low->GetRequirementID()) std::swap(low, high);
  // The prefix belongs to the package, so the two need different parents to get different ones.
  ASSERT_NE(low->get_ParentTLAID(), high->get_ParentTLAID());
  // By the shown text "A-" would come before "Z-", by requirement ID the "Z-" row comes first. The
  // two ways of sorting therefore give opposite results.
  for (auto [r, prefix] : {std::pair{low, "Z-"}, std::pair{high, "A-"}}) {
    auto p = h_.data->GetElementByTLAID(r->get_ParentTLAID()).As<tessaly::_Package>();
    ASSERT_TRUE(p);
    p->put_ID(prefix);
    ASSERT_TRUE(p->Update());
  }
  MarkChanged(*reqs_[1], *low, "2026-03-01 10:00:00");
  MarkChanged(*reqs_[1], *high, "2026-03-02 10:00:00");
  h_.session.OptionMap["AddPackageID"] = "true";
  CRequestReviewitem& page = Show(*reqs_[1]);
  const QString first = QString::fromStdString(low->GetParentPackageID() + low->GetRequirementID());
  const QString last = QString::fromStdString(high->GetParentPackageID() + high->GetRequirementID());
  // Confirms that the prefix really is part of the text; without it the order below would prove
  // nothing.
  ASSERT_TRUE(first.startsWith("Z-")) << first.toStdString();
  EXPECT_EQ(Column(page, 0), (QStringList{first, last}));
  // The first click sorts ascending and leaves the rows as they were, since low was also marked
  // first. Sorting by the shown text would have swapped them.
  page.OnListColumnClick(0);
  EXPECT_EQ(Column(page, 0), (QStringList{first, last})) << "ascending by requirement ID";
  page.OnListColumnClick(0);
  EXPECT_EQ(Column(page, 0), (QStringList{last, first}));
  // The sources move with their rows, so a row index still leads to the right requirement after
  // sorting.
  EXPECT_EQ(page.Sources(), (std::vector<int32_t>{high->get_TLAID(), low->get_TLAID()}));
}

TEST_F(ReviewTest, AMarkThatCannotBeClearedKeepsItsRowAndSaysWhy) {
  MarkChanged(*reqs_[0], *reqs_[1], "2026-03-01 10:00:00");
  CRequestReviewitem& page = Show(*reqs_[0]);
  ASSERT_EQ(page.List()->topLevelItemCount(), 1);
  // Another user removed the relation meanwhile.
  Sql("delete from t_connectortag; delete from t_connector");
  ClickRow(page, 0);
  // Cleared right before the button, so the box found afterwards comes from the failed review.
  boxes_.Clear();
  QTest::mouseClick(page.ReviewedButton(), Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Not found Relation"});
  EXPECT_EQ(page.List()->topLevelItemCount(), 1);
  // A mark that was not cleared must not make other views refresh.
  EXPECT_TRUE(hints_.empty());
}

}  // namespace
}  // namespace dorvane::testing
