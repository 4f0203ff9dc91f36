// The comparison window offscreen: its sizes from and to the profile, what the right pane shows
// for the item selected, and the colours of the tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSplitter>
#include <QTest>

#include "ui/report/reportcontrol.h"
#include "baselines/baselineresult.h"
#include "baselines/baselineresultsettings.h"
#include "comparisondocs.h"
#include "platform/win/registry.h"
#include "shell/profile.h"

namespace dorvane {
namespace {

using namespace comparisondocs;
namespace registry = valdo::win::registry;
using valdo::win::Hive;

// Drives the real comparison window with simulated keys and clicks and checks its sizes, the right
// pane and the painted colours. Open loads a document, shows the window and waits until it is laid
// out; Close ends it with Escape and lets the pending deletion run. Sizes travel through the
// registry values under kSettings, which are read when a window opens and written when it closes,
// so they link one window to the next. Selecting an item in the tree decides whether the pane
// shows a single text or a report with rows.
const std::string kSettings = std::string(kProfileRoot) + "\\" + kSettingsSection;

// Reads the registry directly, so the tests see what the window really stored and not what it
// remembers.
std::optional<uint32_t> Stored(const char* key) { return registry::GetDword(Hive::CurrentUser, kSettings, key); }

// "New" gives a one-line status. "Edited" gives exactly three rows, Name, Notes and Priority,
// because its Type is marked identical.
const std::string kTwoItems = Document(
    Requirement("New", "Model only") +
    Requirement("Edited", "Changed",
                "<Properties>" + Prop("Type", "Identical", "Requirement", "Requirement") +
                    Prop("Name", "Changed", "Edited", "Draft") + Prop("Notes", "Changed", "now longer text", "short") +
                    "</Properties>" + Tags(Tag("Changed", "Priority", "High", "Low"))));

// A window over a document, shown and laid out.
QPointer<CBaselineResult> Open(const std::string& xml, const std::string& title = "B1") {
  // The window has no parent and deletes itself on closing. The QPointer turns null at that
  // moment, so a test can check the deletion and holds no dangling pointer.
  auto* window = new CBaselineResult({{"Requirement"}, 1400}, nullptr);
  EXPECT_TRUE(window->ShowResult(WriteDocument(xml), title));
  window->show();
  // Widths and item rectangles are reliable only after the window has been exposed and its pending
  // layout events have run.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  QApplication::processEvents();
  return window;
}

// Closes the window as the user does and lets it free itself.
void Close(QPointer<CBaselineResult>& window) {
  QTest::keyClick(window, Qt::Key_Escape);
  // processEvents alone does not carry out deferred deletions, so they are sent explicitly. After
  // this the caller's pointer is null and must not be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text) {
  // Without the recursive flag only top-level items would be searched. The text has to match
  // fully, including a suffix such as "(Changed)".
  QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.front();
}

TEST(ComparisonWindow, StoredSizesBelowTheSmallestOpenAtTheSmallest) {
  // All three stored values lie below their limits: 100 x 50 opens as 400 x 200 and a tree width
  // of 10 as 50.
  registry::SetDword(Hive::CurrentUser, kSettings, "BaselineResultDlgCX", 100);
  registry::SetDword(Hive::CurrentUser, kSettings, "BaselineResultDlgCY", 50);
  registry::SetDword(Hive::CurrentUser, kSettings, "BaselineResultFrmCX", 10);
  QPointer<CBaselineResult> window = Open(kTwoItems);
  EXPECT_EQ(window->width(), 400);
  EXPECT_EQ(window->height(), 200);
  EXPECT_EQ(window->Frame()->Tree()->width(), 50);
  EXPECT_EQ(window->Frame()->width(), 400) << "the frame fills the window";
  Close(window);
  EXPECT_TRUE(window.isNull()) << "closing frees the window";
  // Closing stores the sizes actually used, so the too small values are replaced in the registry.
  EXPECT_EQ(Stored("BaselineResultDlgCX"), 400u);
  EXPECT_EQ(Stored("BaselineResultDlgCY"), 200u);
  EXPECT_EQ(Stored("BaselineResultFrmCX"), 50u);
}

TEST(ComparisonWindow, WithoutStoredSizesTheDefaultsAndTheLastSizesWhenReopened) {
  // Needs a profile without stored sizes, since the defaults apply only then; other tests here
  // write the same values when their windows close.
  QPointer<CBaselineResult> window = Open(kTwoItems);
  EXPECT_EQ(window->size(), QSize(800, 350));
  EXPECT_EQ(window->Frame()->Tree()->width(), 200);
  window->resize(640, 300);
  // The two widths add up to the window's 640, so the splitter has little to redistribute and the
  // tree keeps its 150.
  window->Frame()->Splitter()->setSizes({150, 490});
  QApplication::processEvents();
  Close(window);
  // A new window, not the old one shown again, so the sizes must have come through the registry.
  QPointer<CBaselineResult> again = Open(kTwoItems);
  EXPECT_EQ(again->size(), QSize(640, 300));
  EXPECT_EQ(again->Frame()->Tree()->width(), 150);
  Close(again);
}

TEST(ComparisonWindow, ARedModelOnlyItemShowsOneLineAndAChangedItemOneRowPerDifference) {
  QPointer<CBaselineResult> window = Open(kTwoItems, "Release 1");
  EXPECT_EQ(window->windowTitle(), "Baseline Compare Result [Release 1]");
  CBaselineResultTree* tree = window->Frame()->Tree();
  CBaselineResultListView* pane = window->Frame()->ListView();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* added = ItemNamed(tree, "New(Model only)");
  QTreeWidgetItem* edited = ItemNamed(tree, "Edited(Changed)");
  ASSERT_TRUE(added && edited);
  EXPECT_EQ(tree->currentItem(), added) << "the first item is selected at the start";
  // A widget has the keyboard focus only while its window is active, so this must be waited for
  // before hasFocus is asked.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_TRUE(tree->hasFocus()) << "the window keeps the focus in the tree";
  EXPECT_EQ(tree->ItemColor(added), QColor(255, 0, 0));
  EXPECT_FALSE(pane->ShowsReport());
  EXPECT_EQ(pane->Text()->text(), "Model only");

  // The user clicks the changed item.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(edited).center());
  ASSERT_EQ(tree->currentItem(), edited);
  ASSERT_TRUE(pane->ShowsReport());
  valdo::ui::ReportControl* report = pane->Report();
  ASSERT_EQ(report->columnCount(), 3);
  EXPECT_EQ(report->column(0)->caption() + "|" + report->column(1)->caption() + "|" + report->column(2)->caption(),
            "Attribute|Baseline|Model");
  ASSERT_EQ(report->rowCount(), 3);
  QStringList rows;
  // Each row is joined in column order, attribute, baseline, model, which makes a swap of the two
  // value columns visible.
  for (int r = 0; r < report->rowCount(); ++r)
    rows << report->row(r)->item(0)->caption() + ":" + report->row(r)->item(1)->caption() + ":" +
                report->row(r)->item(2)->caption();
  EXPECT_EQ(rows, QStringList({"Name:Draft:Edited", "Notes:short:now longer text", "Priority:Low:High"}));

  // Back with the keyboard.
  QTest::keyClick(tree, Qt::Key_Up);
  EXPECT_EQ(tree->currentItem(), added);
  EXPECT_FALSE(pane->ShowsReport());
  Close(window);
}

// A difference of several lines shows every line: its row is as tall as its lines.
TEST(ComparisonWindow, AMultiLineDifferenceShowsEveryLine) {
  // The breaks are written as character references because an XML parser normalises literal ones;
  // this way the value arrives with its \r\n intact.
  QPointer<CBaselineResult> window = Open(Document(
      Requirement("Edited", "Changed",
                  "<Properties>" + Prop("Type", "Identical", "Requirement", "Requirement") +
                      Prop("Notes", "Changed", "first line&#13;&#10;second line&#13;&#10;third line", "one line") +
                      "</Properties>")));
  CBaselineResultTree* tree = window->Frame()->Tree();
  QTreeWidgetItem* edited = ItemNamed(tree, "Edited(Changed)");
  ASSERT_TRUE(edited);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(edited).center());
  CBaselineResultListView* pane = window->Frame()->ListView();
  ASSERT_TRUE(pane->ShowsReport());
  valdo::ui::ReportControl* report = pane->Report();
  ASSERT_EQ(report->rowCount(), 1);
  EXPECT_EQ(report->row(0)->item(2)->caption(), "first line\r\nsecond line\r\nthird line");
  // Lets the report finish its layout before the row is measured.
  QApplication::processEvents();
  const int lineHeight = report->fontMetrics().lineSpacing();
  const int rowHeight = report->visualRect(report->model()->index(0, 2)).height();
  // Only a lower bound, because a row may add padding around its text; a row of one line's height
  // would fail.
  EXPECT_GE(rowHeight, 3 * lineHeight) << "the row shows the three lines of the model's value";
  Close(window);
}

// Pixels of pure red in an item's row.
int RedPixels(CBaselineResultTree* tree, QTreeWidgetItem* item) {
  QImage image = tree->viewport()->grab(tree->visualItemRect(item)).toImage();
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      // The limits accept pure red and its nearly pure shades but not the pale edge pixels of
      // smoothed letters, so a count above zero means text really drawn in red.
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
    }
  return red;
}

TEST(ComparisonWindow, SelectionColoursWinOverTheItemsRed) {
  // Both items are red by status, so the selection is the only difference between them. The second
  // also proves that RedPixels finds red when it is there.
  QPointer<CBaselineResult> window = Open(Document(Requirement("First", "Model only") + Requirement("Second", "Moved")));
  CBaselineResultTree* tree = window->Frame()->Tree();
  QTreeWidgetItem* first = ItemNamed(tree, "First(Model only)");
  QTreeWidgetItem* second = ItemNamed(tree, "Second(Moved)");
  ASSERT_TRUE(first && second);
  // The selection is checked as it looks in a focused tree, since a style may paint it differently
  // without the focus.
  tree->setFocus();
  tree->setCurrentItem(first);
  QApplication::processEvents();
  EXPECT_EQ(RedPixels(tree, first), 0) << "selected: the selection's colours";
  EXPECT_GT(RedPixels(tree, second), 0) << "not selected: red";
  Close(window);
}

TEST(ComparisonWindow, AWholeComparisonMessageShowsBesideADisabledEmptyTree) {
  // The first message is taken from the document although it holds a difference; the second is
  // made because nothing differs. The window must treat both alike.
  struct Case {
    const char* name;
    std::string xml;
    const char* text;
  } cases[] = {
      {"status_document", Document(Requirement("R", "Model only"), " status=\"The baseline is of another package.\""),
       "The baseline is of another package."},
      {"all_identical", Document(Requirement("R", "Identical")), "No Differences Detected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<CBaselineResult> window = Open(c.xml);
    EXPECT_FALSE(window->Frame()->Tree()->isEnabled());
    EXPECT_EQ(window->Frame()->Tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(window->Frame()->ListView()->ShowsReport());
    EXPECT_EQ(window->Frame()->ListView()->Text()->text(), c.text);
    EXPECT_TRUE(window->Frame()->ListView()->Text()->isVisible());
    Close(window);
  }
}

TEST(ComparisonWindow, AFileThatCannotBeReadAnswersFalse) {
  auto* window = new CBaselineResult({{}, 1400}, nullptr);
  fs::path bad = valdo::testsupport::NewFolder("bad") / "bad.xml";
  valdo::testsupport::WriteFile(bad, "no xml");
  EXPECT_FALSE(window->ShowResult(bad.string(), "B1"));
  // This window was never shown or closed, so it does not free itself and is deleted here.
  delete window;
}

}  // namespace
}  // namespace dorvane
