// The Test Items page in a real editor over a project file: Last Run, the four tabbed texts,
// categories outside the list, the 720 refusal, changed members, the question for texts typed
// before a name, and Enter and Esc inside the window around the editor.
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QTabBar>
#include <QTextCursor>

#include "controls/dorvanecolorcombobox.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "editor/requesttestitem.h"
#include "listpagefixture.h"
#include "shell/dorvanehint.h"

namespace dorvane::testing {
namespace {

// Drives the Test Items page through the same three button ids as the other list pages and checks
// t_objecttests with Sql. The test types are put into the shared data in SetUp, before a page is
// opened, because the page fills its type choices from them.
class TestItemsTest : public ListPageTest {
 protected:
  void SetUp() override {
    ListPageTest::SetUp();
    // The page sorts these, so index 0 of its box is Automated and index 1 is Manual.
    h_.data->m_aTestTypes = {"Manual", "Automated"};
  }
  CRequestTestitem& OpenTests() { return Open<CRequestTestitem>(Requirement(0)); }
  // A fresh page is already in add mode, so values set before the first AddTest stay in the fields
  // and are stored with the name.
  void AddTest(CRequestTestitem& page, const QString& name) {
    if (!page.Entry().IsAddMode()) Click(page, "1065");
    page.NameEdit()->SetText(name);
    Click(page, "1082");
  }
  // Sends real key presses at the end of the text, so the box sees them as typing and existing
  // text is extended, not replaced.
  void TypeInBox(CRequestTestitem& page, const QString& text) {
    page.TextBox()->Edit()->setFocus();
    page.TextBox()->Edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(page.TextBox()->Edit(), text);
  }
};

TEST_F(TestItemsTest, LastRunUncheckedComesBackUncheckedAndCheckingShowsToday) {
  CRequestTestitem& page = OpenTests();
  EXPECT_FALSE(page.LastRunDate()->isEnabled());
  AddTest(page, "smoke");
  // A test added without a category is stored with TestClass 0.
  EXPECT_EQ(Sql("select Test, TestClass from t_objecttests"), "smoke|0");
  Reload(page);
  SelectRow(page, 0);
  EXPECT_FALSE(page.LastRun()->isChecked());
  EXPECT_FALSE(page.LastRunDate()->isEnabled());
  QTest::mouseClick(page.LastRun(), Qt::LeftButton);
  EXPECT_TRUE(page.LastRunDate()->isEnabled());
  EXPECT_EQ(page.LastRunDate()->date(), QDate::currentDate());
  // Ticking the box fills in today's date by itself, and that must not count as an edit or the
  // user would be asked about unsaved changes.
  EXPECT_FALSE(page.Entry().IsModified()) << "the check alone changes nothing";
}

// One text box serves all four tabs, so each switch has to put away the text of the tab being left
// and bring in the other. Tabs 0 to 3 end up in Notes, InputData, AcceptanceCriteria and Results.
TEST_F(TestItemsTest, TabbedTextsAreKeptAcrossTabsAndAllFourStored) {
  CRequestTestitem& page = OpenTests();
  page.NameEdit()->SetText("load");
  const char* texts[] = {"describe", "inputs", "criteria", "all green"};
  // Visiting the tabs out of order shows that each text is kept by its tab and not by the order of
  // typing.
  for (int tab : {3, 0, 2, 1}) {
    page.TextTabs()->setCurrentIndex(tab);
    TypeInBox(page, texts[tab]);
  }
  page.TextTabs()->setCurrentIndex(3);
  EXPECT_EQ(page.TextBox()->GetText(), "all green");
  page.TextTabs()->setCurrentIndex(1);
  // No tab switch follows this key press, so the add itself has to pick up "inputs+" from the box.
  TypeInBox(page, "+");
  Click(page, "1082");
  EXPECT_EQ(Sql("select Notes, InputData, AcceptanceCriteria, Results from t_objecttests"),
            "describe|inputs+|criteria|all green")
      << "the text of the tab showing is stored too";
}

// The category is stored as its index plus one, so index 2 becomes 3 and reads "System" in the
// list. The other choices are stored as their text.
TEST_F(TestItemsTest, ChoicesAreStoredAsTextAndNumber) {
  CRequestTestitem& page = OpenTests();
  EXPECT_EQ(ComboItemTexts(*page.TypeBox()), (QStringList{"Automated", "Manual"})) << "sorted";
  page.NameEdit()->SetText("nightly");
  page.CategoryBox()->setCurrentIndex(2);
  page.TypeBox()->setCurrentIndex(1);
  page.StatusBox()->setCurrentIndex(1);
  page.RunByBox()->setCurrentIndex(1);
  page.CheckedByBox()->setCurrentIndex(2);
  page.LastRun()->setChecked(true);
  page.LastRunDate()->setDateTime(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
  Click(page, "1082");
  // Only the first four characters of DateRun are compared, which leaves the rest of the stored
  // date format open.
  EXPECT_EQ(Sql("select TestClass, TestType, Status, RunBy, CheckBy, substr(DateRun, 1, 4) from t_objecttests"),
            "3|Manual|Pass|erik|olga|2026");
  EXPECT_EQ(Column(page, 1), QStringList{"System"});
  Reload(page);
  SelectRow(page, 0);
  EXPECT_TRUE(page.LastRun()->isChecked());
  EXPECT_EQ(page.LastRunDate()->date(), QDate(2026, 3, 4));
  EXPECT_EQ(page.CategoryBox()->currentIndex(), 2);
}

// TestClass 6 matches no choice, so the box has index -1, and index plus one then writes 0.
// Updating any other field therefore replaces the 6.
TEST_F(TestItemsTest, ACategoryOutsideTheListShowsEmptyAndIsWrittenAsZero) {
  CRequestTestitem& page = OpenTests();
  AddTest(page, "odd");
  AddTest(page, "none");
  // Set directly in the table, since the page offers no such category. The reload makes the page
  // read it.
  Sql("update t_objecttests set TestClass = 6 where Test = 'odd'");
  Reload(page);
  EXPECT_EQ(Column(page, 1), (QStringList{"", ""}));
  SelectRow(page, 0);
  EXPECT_EQ(page.CategoryBox()->currentIndex(), -1);
  page.StatusBox()->setCurrentIndex(0);
  Click(page, "1082");
  EXPECT_EQ(Sql("select TestClass from t_objecttests where Test = 'odd'"), "0");
}

TEST_F(TestItemsTest, ASecondTestOfTheSameNameIsRefusedWith720) {
  CRequestTestitem& page = OpenTests();
  AddTest(page, "smoke");
  // The first add left its row selected, so AddTest goes through 1065 and this really is a second
  // insert, not an update of the first.
  AddTest(page, "smoke");
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"The same name test item cannot be created."});
  EXPECT_TRUE(log_.Has("CRequestTestitem::OnButtonUpdate Update() ERROR [MSG:720]"));
  EXPECT_EQ(Sql("select count(*) from t_objecttests"), "1");
  EXPECT_EQ(page.List()->topLevelItemCount(), 1);
  // The refused name stays in the field, so the user can correct it.
  EXPECT_EQ(page.NameEdit()->GetText(), "smoke");
}

// Unlike the member box of the Members page, these boxes do not fall back to the login user: a
// choice made from the old names is simply dropped.
TEST_F(TestItemsTest, ChangedMembersDropTheRunByAndCheckedByChoices) {
  CRequestTestitem& page = OpenTests();
  page.RunByBox()->setCurrentIndex(0);
  page.CheckedByBox()->setCurrentIndex(1);
  names_ = {"piet"};
  CDorvaneHint hint;
  page.OnUpdateSheet(hint::kMembersChanged, &hint);
  for (CDorvaneColorComboBox* box : {page.RunByBox(), page.CheckedByBox()}) {
    EXPECT_EQ(ComboItemTexts(*box), QStringList{"piet"});
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_TRUE(box->GetText().isEmpty());
  }
}

// Dropping the choices must not lose stored data. After the reload the box shows olga as text
// although only dana is offered, and an update made without touching it writes olga back.
TEST_F(TestItemsTest, AStoredChoiceNoLongerOfferedIsWrittenBackUnchanged) {
  CRequestTestitem& page = OpenTests();
  page.RunByBox()->setCurrentIndex(2);
  AddTest(page, "kept");
  names_ = {"dana"};
  CDorvaneHint hint;
  page.OnUpdateSheet(hint::kMembersChanged, &hint);
  Reload(page);
  SelectRow(page, 0);
  EXPECT_EQ(page.RunByBox()->GetText(), "olga");
  Click(page, "1082");
  EXPECT_EQ(Sql("select RunBy from t_objecttests"), "olga");
}

// The name is still empty here, so the typed text alone has to mark the entry as modified. The No
// answer keeps the entry in add mode, which is row 0.
TEST_F(TestItemsTest, TextTypedBeforeANameAsksBeforeAnotherRowIsShown) {
  CRequestTestitem& page = OpenTests();
  AddTest(page, "first");
  Click(page, "1065");
  TypeInBox(page, "notes for a test without a name yet");
  SelectRow(page, 0);
  EXPECT_EQ(Answered668(), 1);
  EXPECT_EQ(page.Entry().SelectedRow(), 0);
  EXPECT_EQ(page.TextBox()->GetText(), "notes for a test without a name yet");
}

// QDialog accepts or rejects on these keys if a child lets them through, so the editor has to
// consume them.
TEST_F(TestItemsTest, EnterAndEscapeDoNotCloseTheWindowAroundTheEditor) {
  QDialog window;
  CRequestTestitem& page = OpenTests();
  editors_[0]->setParent(&window);
  window.show();
  page.NameEdit()->setFocus();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    QTest::keyClick(page.NameEdit(), key);
    EXPECT_TRUE(window.isVisible()) << key;
    // A rejected dialog also has the result 0, so Escape is caught by the visibility check and
    // this one catches an accept.
    EXPECT_EQ(window.result(), 0);
  }
  // A Qt parent deletes its children, so the editor is taken out before window goes out of scope,
  // leaving it to the fixture.
  editors_[0]->setParent(nullptr);
}

TEST_F(TestItemsTest, DeleteRemovesTheTest) {
  CRequestTestitem& page = OpenTests();
  AddTest(page, "one");
  AddTest(page, "two");
  hints_.clear();
  SelectRow(page, 0);
  Click(page, "1083");
  EXPECT_EQ(Sql("select Test from t_objecttests"), "two");
  EXPECT_EQ(Column(page, 0), QStringList{"two"});
  ASSERT_EQ(hints_.size(), 1u);
  EXPECT_EQ(hints_[0].first, hint::kElementDeleted);
}

}  // namespace
}  // namespace dorvane::testing
