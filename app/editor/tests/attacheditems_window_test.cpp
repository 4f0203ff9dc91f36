// From outside: the Requirement window driven as a user drives it (tabs clicked, text typed,
// buttons pressed) adds an assignment, a file link and a test, and the sqlite3 shell finds
// them in the project file on the requirement's element.
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include "controls/dorvanecolorcombobox.h"
#include "controls/dorvanecombobox.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "editor/requestchangehistory.h"
#include "editor/requestcomment.h"
#include "editor/requestdialog.h"
#include "editor/requestfile.h"
#include "editor/requestman.h"
#include "editor/requestreviewitem.h"
#include "editor/requesttestitem.h"
#include "listpagefixture.h"
#include "shell/profile.h"
#include "testsupport/sandbox.h"
#include "ui/splitter/splitterbar.h"

namespace dorvane::testing {
namespace {

// Drives the whole window with mouse and keys, so that a test covers the path from the widget to
// the row in the project file.
class AttachedItemsWindowTest : public ListPageTest {
 protected:
  template <class Page>
  Page& ShowTab(CRequestDialog& d, const QString& caption) {
    // The tab is looked up by its caption, so a test does not depend on the order of the pages.
    // The checks here are EXPECT because ASSERT can only be used in functions that return void.
    QTabBar* tabs = d.GetRequest()->Tabs();
    int index = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == caption) index = i;
    EXPECT_GE(index, 0) << caption.toStdString();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    QApplication::processEvents();
    Page* page = d.findChild<Page*>();
    EXPECT_TRUE(page && page->isVisible()) << caption.toStdString();
    return *page;
  }
  static void Type(QWidget* field, const QString& text) {
    // Keys go in at the cursor and nothing is cleared, so a field that already holds text must
    // have it selected first, as the role box below does.
    field->setFocus();
    QTest::keyClicks(field, text);
  }
};

// The bar between a page's entry and its list, dragged with the mouse: the list gives or takes
// the pixels, the offset is kept under the page's key and a new editor starts from it.
class SplitterOfAListPage : public ListPageTest {
 protected:
  template <class Page>
  void DragAndReopen(const char* key) {
    SCOPED_TRACE(key);
    const std::string setting = std::string("SplitterValue") + key;
    // The stored offset is set to 0 first, so that a value left by an earlier page or run cannot
    // shift the start; the -30 expected later counts from here.
    WriteProfileInt(kSettingsSection, setting, 0);
    Page& page = Open<Page>(Requirement(0), editors_.size());
    valdo::ui::SplitterBar* bar = page.Splitter();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QTreeWidget* list = page.template findChild<QTreeWidget*>("1002");
    ASSERT_NE(list, nullptr);
    const int barY = bar->y(), listHeight = list->height();
    EXPECT_GT(list->mapTo(&page, QPoint(0, 0)).y(), barY + bar->height() - 1) << "the list lies below the bar";
    const QPoint press(bar->width() / 2, bar->height() / 2);
    QTest::mousePress(bar, Qt::LeftButton, {}, press);
    QTest::mouseMove(bar, press + QPoint(0, -30));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, press + QPoint(0, -30));
    QApplication::processEvents();
    // Dragging up by 30 pixels lowers the bar's y by 30 and gives the list the same 30 pixels. The
    // setting keeps the signed offset, here -30, not the bar's position.
    EXPECT_EQ(bar->y(), barY - 30);
    EXPECT_EQ(list->height(), listHeight + 30);
    EXPECT_EQ(GetProfileInt(kSettingsSection, setting, 0), -30);

    // A different requirement is opened, which shows that the offset belongs to the kind of page.
    // The bar must stand at barY - 30: at barY the setting was not read, at barY - 60 it was
    // applied twice.
    Page& again = Open<Page>(Requirement(1), editors_.size());
    EXPECT_EQ(again.SplitterPos(), -30);
    ASSERT_NE(again.Splitter(), nullptr);
    EXPECT_EQ(again.Splitter()->y(), barY - 30);
  }
};

TEST_F(SplitterOfAListPage, IsDraggedKeptAndReadBackByANewEditor) {
  // A failed ASSERT leaves only the helper, so the remaining pages are still tried; the trace with
  // the key tells which page failed.
  DragAndReopen<CRequestComment>("Comment");
  DragAndReopen<CRequestChangeHistory>("ChangeHistory");
  DragAndReopen<CRequestMan>("Man");
  DragAndReopen<CRequestFile>("File");
  DragAndReopen<CRequestTestitem>("Testitem");
}

TEST_F(AttachedItemsWindowTest, TypedItemsReachTheProjectFile) {
  const std::string guid = AllRequirements(*h_.data).at(1)->get_GUID();
  const std::string link = (valdo::testsupport::NewFolder("window") / "design.txt").string();
  valdo::testsupport::WriteFile(link, "design");
  CRequestDialog d(0, Context());
  d.SetRequirement(Requirement(1));
  d.show();

  CRequestMan& members = ShowTab<CRequestMan>(d, "Members");
  members.MemberBox()->setFocus();
  QTest::keyClick(members.MemberBox(), Qt::Key_Down);  // from dana to erik
  members.RoleBox()->lineEdit()->selectAll();
  Type(members.RoleBox()->lineEdit(), "Tester");
  Type(members.Allocated(), "24");
  Type(members.Description()->Edit(), "first pass");
  QTest::mouseClick(Button(members, "1082"), Qt::LeftButton);

  CRequestFile& files = ShowTab<CRequestFile>(d, "Files");
  Type(files.NameEdit(), "Design");
  Type(files.FileIdEdit(), "D-1");
  Type(files.PathEdit(), QString::fromStdString(link));
  QTest::mouseClick(Button(files, "1082"), Qt::LeftButton);

  CRequestTestitem& tests = ShowTab<CRequestTestitem>(d, "Test Items");
  Type(tests.NameEdit(), "acceptance run");
  QTabBar* texts = tests.TextTabs();
  // The four texts share one box, so the tab must be chosen before typing. Tabs count from 0,
  // which makes 3 the Results text that the query below reads.
  QTest::mouseClick(texts, Qt::LeftButton, {}, texts->tabRect(3).center());
  Type(tests.TextBox()->Edit(), "passed");
  QTest::mouseClick(Button(tests, "1082"), Qt::LeftButton);

  // A refused entry would have reported itself in a message box, so an empty list means that all
  // three were accepted.
  EXPECT_TRUE(boxes_.Texts().empty());
  QTest::mouseClick(Button(d, "2"), Qt::LeftButton);
  EXPECT_FALSE(d.isVisible()) << "nothing left unsaved";

  const std::string element = "(select Object_ID from t_object where tl_guid = '" + guid + "')";
  // The typed 24 comes back as 24.0 because the column holds a floating-point number, which the
  // sqlite3 shell prints with a decimal.
  EXPECT_EQ(Sql("select Resource, Role, Time, Notes from t_objectresource where Object_ID = " + element),
            "erik|Tester|24.0|first pass");
  // In SQLite's LIKE the brackets are plain characters and only % is a wildcard here. The
  // expression gives 1 when the note starts with the name and the id, whatever the third bracket
  // holds.
  EXPECT_EQ(Sql("select FileName, Note like '[Design][D-1][%' from t_objectfiles where Object_ID = " + element),
            link + "|1");
  EXPECT_EQ(Sql("select Test, Results from t_objecttests where Object_ID = " + element), "acceptance run|passed");
}

TEST_F(AttachedItemsWindowTest, AReviewedRowClearsTheMarkInTheProjectFile) {
  auto reqs = AllRequirements(*h_.data);
  tessaly::_Requirement& dependant = *reqs.at(1);
  tessaly::_Requirement& source = *reqs.at(0);
  // The relation is added from the dependant, while the mark is set through the source by naming
  // the dependant.
  ASSERT_TRUE(dependant.AddRelation(source.get_TLAID(), 0)) << dependant.GetLastError();
  ASSERT_TRUE(source.SetRelationState(dependant.get_TLAID(), "Dirty", "1"));
  // One mark must be in the file beforehand, or the count of 0 at the end would prove nothing.
  ASSERT_EQ(Sql("select count(*) from t_connectortag where Property = 'Dirty' and Value = '1'"), "1");
  CRequestDialog d(0, Context());
  d.SetRequirement(dependant.get_TLAID());
  d.show();

  CRequestReviewitem& review = ShowTab<CRequestReviewitem>(d, "Review Requirements");
  QTreeWidget* list = review.List();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  // An item view takes its mouse events on the viewport, and visualItemRect is given in the
  // viewport's coordinates.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  // In a QDialog, Escape rejects the dialog and Enter can press its default button, so the page
  // has to keep both keys from reaching it.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) QTest::keyClick(list, key);
  ASSERT_TRUE(d.isVisible()) << "Enter and Esc on the page end nothing";
  QTest::mouseClick(review.ReviewedButton(), Qt::LeftButton);
  EXPECT_EQ(list->topLevelItemCount(), 0);
  QTest::mouseClick(Button(d, "2"), Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());

  EXPECT_EQ(Sql("select count(*) from t_connectortag where Property = 'Dirty' and Value = '1'"), "0");
  // Clearing empties the value and keeps the tag's row. ifnull counts a NULL and an empty string
  // alike.
  EXPECT_EQ(Sql("select count(*) from t_connectortag where Property = 'Dirty' and ifnull(Value, '') = ''"), "1");
}

}  // namespace
}  // namespace dorvane::testing
