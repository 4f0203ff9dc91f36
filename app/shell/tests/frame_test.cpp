// The real main window offscreen, without data access: layouts, placement, looks, the tab
// keys across panes, the page bars, filtering and printing a list to a PDF.
#include <QScreen>
#include <QWindow>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QComboBox>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "apptesting.h"
#include "data/session.h"
#include "fakepages.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/frame/recentfilelist.h"
#include "shell/frame/sheetbase.h"
#include "resources/stringtable.h"
#include "shell/profile.h"
#include "testsupport/sandbox.h"
#include "ui/menu/commandmenu.h"

namespace dorvane {
namespace {

using testing::FakeEditor;
using testing::FakeList;
using testing::FakeTree;

// A test writes the profile entries and options it needs before it calls MakeFrame, because the
// frame takes its layout, placement and look from them. The frame is a local of the test body, so
// it is destroyed before the session and the registry, to which it holds plain pointers.
class FrameTest : public ::testing::Test {
 protected:
  // Replaces the registry on each call, so a frame from an earlier call must be gone before the
  // next one is made; the placement test uses an inner block for that.
  std::unique_ptr<CMainFrame> MakeFrame(CDorvaneRecentFileList* recentFiles = nullptr) {
    registry_ = std::make_unique<ProgramRegistry>();
    AddShellCommandRows(registry_->commands);
    // editor_ only observes the pane, whose ownership goes back to the caller. It stays null
    // unless the frame calls this factory, which is what the three-pane test relies on when it
    // checks the pointer.
    registry_->pages.editorPane = [this](CMainFrame&, QWidget* parent) {
      auto pane = std::make_unique<FakeEditor>();
      pane->setParent(parent);
      editor_ = pane.get();
      return pane;
    };
    CMainFrame::Services s;
    s.session = &session_;
    s.registry = registry_.get();
    s.programFolder = "/nowhere/";
    s.publishWindow = false;
    s.recentFiles = recentFiles;
    return std::make_unique<CMainFrame>(std::move(s));
  }
  // The raw pointer is handed out before the move, since the sheet owns the page afterwards. It is
  // valid for as long as that sheet exists.
  static std::unique_ptr<SheetProperty> Tree(const std::string& title, FakeTree** out = nullptr) {
    auto tree = std::make_unique<FakeTree>(0x01000001);
    if (out) *out = tree.get();
    return std::make_unique<SheetProperty>(title, "", std::move(tree), kTreePage);
  }
  static std::unique_ptr<SheetProperty> List(const std::string& title, int rows = 0, FakeList** out = nullptr) {
    auto list = std::make_unique<FakeList>(rows);
    if (out) *out = list.get();
    return std::make_unique<SheetProperty>(title, "", std::move(list), kListPage);
  }
  // ASSERT_TRUE leaves this helper but not the calling test, so a window that never shows up is
  // recorded as a failure and the test goes on. The events are processed so that pending layout
  // and activation have happened before a test reads sizes or focus.
  static void Show(CMainFrame& frame) {
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::processEvents();
  }

  // Shared with the frame by pointer, so a test can change OptionMap after the frame is built and
  // then trigger the code that reads it again.
  DorvaneSession session_;
  std::unique_ptr<ProgramRegistry> registry_;
  FakeEditor* editor_ = nullptr;
};

TEST_F(FrameTest, HoveringARecentEntryPromptsItsProjectWithThePasswordMaskedUntilTheMenuCloses) {
  // A profile written before entries lost their passwords still holds one.
  WriteProfileString("Recent File List", "File1", "Office --- DBType=11;Connect=Cloud=srv;PWD=secret;User=me");
  // The entries take consecutive command IDs: File1 becomes 57616 and File2 becomes 57617.
  WriteProfileString("Recent File List", "File2", "/p/projects/first.qtlx");
  CDorvaneRecentFileList recent;
  recent.ReadList();
  auto frame = MakeFrame(&recent);
  Show(*frame);
  // A known text to come back to: closing the menu has to restore it, not clear the status bar.
  frame->SetStatusText("Ready");
  QMenu* file = frame->MainMenu()->SubMenu(QStringLiteral("&File"))->Menu();
  file->popup(frame->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  // Sends a real mouse move, so the popup must be on screen already: actionGeometry gives the
  // item's place in the menu as laid out. A missing item is recorded and skipped instead of being
  // dereferenced.
  auto hover = [&](const char* name) {
    QAction* action = file->findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    if (!action) return;
    QTest::mouseMove(file, file->actionGeometry(action).center());
    QApplication::processEvents();
  };

  // The entry that is a path is prompted by its file name alone: /p/projects/first.qtlx gives
  // "Open first.qtlx". The connection entry below keeps its whole text, with the value of PWD
  // replaced by xxx.
  hover("cmd57617");
  EXPECT_EQ(frame->StatusText(), QStringLiteral("Open first.qtlx"));
  hover("cmd57616");
  EXPECT_EQ(frame->StatusText(), QStringLiteral("Open Office --- DBType=11;Connect=Cloud=srv;PWD=xxx;User=me"));
  EXPECT_FALSE(frame->StatusText().contains("secret"));
  hover("cmd57665");
  EXPECT_EQ(frame->StatusText(), QStringLiteral("Quit Dorvane")) << "a command shows its own prompt";
  // Hovering once more makes sure that a prompt is showing at the moment the menu closes.
  hover("cmd57617");
  file->hide();
  QApplication::processEvents();
  EXPECT_EQ(frame->StatusText(), QStringLiteral("Ready")) << "no prompt left behind";
}

// Every command of the table: its menu item and its action carry the prompt and the tooltip of
// its string-table entry; hovering an item of another menu shows the prompt until the menu closes.
TEST_F(FrameTest, EveryCommandHasThePromptAndTooltipOfItsEntry) {
  auto frame = MakeFrame();
  Show(*frame);
  QMenu* top = frame->MainMenu()->Menu();
  int menuItems = 0;
  for (const CommandRow& row : registry_->commands.Rows()) {
    // Names the command ID in any failure below, since the checks are the same for all rows.
    SCOPED_TRACE(row.id);
    const char* entry = FindResourceString(row.id);
    ASSERT_NE(entry, nullptr) << "no string-table entry";
    const QString text = QString::fromUtf8(entry);
    ASSERT_TRUE(text.contains(QLatin1Char('\n'))) << text.toStdString();
    // The entry is cut at its first line break: "Replace items using detailed conditions\nReplace
    // items" gives the prompt before the break and the tooltip after it. A further break would
    // stay in the tooltip.
    const QString prompt = text.section(QLatin1Char('\n'), 0, 0), tip = text.section(QLatin1Char('\n'), 1);
    EXPECT_FALSE(prompt.isEmpty());
    EXPECT_FALSE(tip.isEmpty());
    QAction* action = frame->CommandAction(row.id);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->statusTip(), prompt);
    EXPECT_EQ(action->toolTip(), tip);
    // A command can have several menu items or none, so all descendants with the object name "cmd"
    // plus the ID are checked and counted.
    for (QAction* item : top->findChildren<QAction*>(QStringLiteral("cmd%1").arg(row.id))) {
      ++menuItems;
      EXPECT_EQ(item->statusTip(), prompt);
      EXPECT_EQ(item->toolTip(), tip);
    }
  }
  // Guards the loop above: if the object names changed, findChildren would return nothing and the
  // item checks would pass without having compared anything.
  EXPECT_GT(menuItems, 90) << "the menu items were reached";

  // The texts that the dialogs' descriptions give.
  EXPECT_EQ(frame->CommandAction(32921)->statusTip(), QStringLiteral("Replace items using detailed conditions"));
  EXPECT_EQ(frame->CommandAction(32921)->toolTip(), QStringLiteral("Replace items"));
  EXPECT_EQ(frame->CommandAction(32802)->statusTip(), QStringLiteral("Add new comment to current Requirement"));

  frame->SetStatusText("Ready");
  QMenu* help = frame->MainMenu()->SubMenu(QStringLiteral("&Help"))->Menu();
  help->popup(frame->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  QAction* item = help->findChild<QAction*>(QStringLiteral("cmd32967"));  // enabled here: the frame's own
  ASSERT_NE(item, nullptr);
  QTest::mouseMove(help, help->actionGeometry(item).center());
  QApplication::processEvents();
  EXPECT_EQ(frame->StatusText(), QStringLiteral("Open the sample project"));
  help->hide();
  QApplication::processEvents();
  EXPECT_EQ(frame->StatusText(), QStringLiteral("Ready"));
}

// ThreePain is not written here, so the frame falls back to two panes. The editor lookups then
// give null and the upper pane height is 0, which callers have to expect.
TEST_F(FrameTest, TwoPaneLayoutHasNoEditorPaneAndKeepsTheLeftWidth) {
  WriteProfileInt(kSettingsSection, "SHOWLEFTSIZE", 260);
  auto frame = MakeFrame();
  Show(*frame);
  EXPECT_FALSE(frame->IsThreePane());
  EXPECT_EQ(frame->GetRequirementView(), nullptr);
  EXPECT_EQ(frame->GetPaneByKind(kEditorPane), nullptr);
  EXPECT_EQ(frame->GetLeftPaneWidth(), 260);
  EXPECT_EQ(frame->GetUpperPaneHeight(), 0);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("No Project - Dorvane"));
}

TEST_F(FrameTest, ThreePaneLayoutGivesTheEditorPane400PixelsWhenNoHeightIsStored) {
  WriteProfileInt(kSettingsSection, "ThreePain", 1);
  // A stored 0 counts as no stored height, and the editor pane gets its default of 400.
  WriteProfileInt(kSettingsSection, "SHOWDOWNSIZE", 0);
  auto frame = MakeFrame();
  Show(*frame);
  ASSERT_TRUE(frame->IsThreePane());
  ASSERT_NE(editor_, nullptr);
  EXPECT_EQ(frame->GetPaneByKind(kEditorPane), editor_);
  auto* right = frame->findChild<QSplitter*>(QStringLiteral("rightSplitter"));
  ASSERT_NE(right, nullptr);
  // Index 0 of the splitter is the upper pane and index 1 the editor pane below it, so the default
  // applies to the lower part and the upper one takes what is left.
  EXPECT_EQ(right->sizes().value(1), 400);
  EXPECT_EQ(frame->GetUpperPaneHeight(), right->sizes().value(0));
  // A project open shows the editor pane, a close hides it.
  CDorvaneHint hint;
  hint.SetValue(57601);
  frame->UpdateAllViews(256, &hint);
  EXPECT_TRUE(editor_->isVisible());
  hint.SetValue(57602);
  frame->UpdateAllViews(256, &hint);
  EXPECT_FALSE(editor_->isVisible());
  // Both hints arrived, the opening at index 0 and the closing at index 1, so the pane is told of
  // the close as well as being hidden by it.
  ASSERT_EQ(editor_->received.size(), 2u);
  EXPECT_EQ(editor_->received[1].value, 57602);
}

// The stored number is the height of the upper pane, not of the editor: 150 must come back from
// GetUpperPaneHeight, and the default of 400 for the editor must not override it.
TEST_F(FrameTest, StoredHeightOfTheUpperPaneIsKept) {
  WriteProfileInt(kSettingsSection, "ThreePain", 1);
  WriteProfileInt(kSettingsSection, "SHOWDOWNSIZE", 150);
  auto frame = MakeFrame();
  Show(*frame);
  EXPECT_EQ(frame->GetUpperPaneHeight(), 150);
}

// The profile holds edges, not sizes, and the right and bottom edges are exclusive: 40 to 740 is a
// width of 700, and 30 to 530 a height of 500.
TEST_F(FrameTest, PlacementIsRestoredAndAZeroWidthRectangleIgnored) {
  WriteProfileInt(kSettingsSection, "Left", 40);
  WriteProfileInt(kSettingsSection, "Top", 30);
  WriteProfileInt(kSettingsSection, "Right", 740);
  WriteProfileInt(kSettingsSection, "Bottom", 530);
  {
    auto frame = MakeFrame();
    Show(*frame);
    EXPECT_EQ(frame->geometry(), QRect(40, 30, 700, 500));
    frame->setGeometry(QRect(60, 70, 700, 500));
    QApplication::processEvents();
    frame->close();
  }
  // Read after the frame is closed and destroyed. The new edges follow from the moved geometry: 60
  // + 700 = 760 and 70 + 500 = 570.
  EXPECT_EQ(GetProfileInt(kSettingsSection, "Left", -1), 60);
  EXPECT_EQ(GetProfileInt(kSettingsSection, "Top", -1), 70);
  EXPECT_EQ(GetProfileInt(kSettingsSection, "Right", -1), 760);
  EXPECT_EQ(GetProfileInt(kSettingsSection, "Bottom", -1), 570);
  EXPECT_EQ(GetProfileInt(kSettingsSection, "SHOWMAXIMIZED", -1), 5);

  // Left is 60 from the save above, so a Right of 60 makes the width 60 - 60 = 0. This has to be
  // written after the first frame has closed, since that close stores its own edges.
  WriteProfileInt(kSettingsSection, "Right", 60);  // width 0
  auto frame = MakeFrame();
  Show(*frame);
  // 800 x 600, as far as the test's screen (800 x 600 itself) leaves room for the frame.
  const QRect room = frame->screen()->availableGeometry().marginsRemoved(frame->windowHandle()->frameMargins());
  EXPECT_EQ(frame->size(), QSize(800, 600).boundedTo(room.size()));
  EXPECT_TRUE(frame->screen()->availableGeometry().contains(frame->frameGeometry()));
}

// Index 0 is the fallback for a name that is not in the table, which includes the empty name and
// one that differs in case alone.
TEST_F(FrameTest, LookNamesCompareExactly) {
  EXPECT_EQ(LookIndex("Office 2003"), 3);
  EXPECT_EQ(LookIndex("office 2003"), 0);
  EXPECT_EQ(LookIndex("Office 2007 (Aqua)"), 10);
  EXPECT_EQ(LookIndex(""), 0);
  session_.OptionMap["AppLookStyle"] = "Visual Studio 2008";
  auto frame = MakeFrame();
  EXPECT_EQ(frame->CurrentLook(), 5);
  session_.OptionMap["AppLookStyle"] = "VISUAL STUDIO 2008";
  // Reads the option again and applies it. A name that no longer matches resets the look to 0; the
  // previous look 5 is not kept.
  frame->OnApplicationLook();
  EXPECT_EQ(frame->CurrentLook(), 0);
  // The session option has to be erased first: the profile entry is what the look comes from when
  // the session has none.
  session_.OptionMap.erase("AppLookStyle");
  WriteProfileString(kSettingsSection, "AppLookStyle", "Windows 7");
  frame->OnApplicationLook();
  EXPECT_EQ(frame->CurrentLook(), 6);
}

TEST_F(FrameTest, CtrlTabRunsAcrossPanes) {
  auto frame = MakeFrame();
  FakeTree* second = nullptr;
  frame->GetLeftView()->AddSheet(Tree("Project Tree"));
  frame->GetLeftView()->AddSheet(Tree("Member Tree", &second));
  FakeList* firstList = nullptr;
  frame->GetMainView()->OpenSheet(List("Requirements", 3, &firstList), true);
  frame->GetMainView()->OpenSheet(List("Relations"), true);
  Show(*frame);
  // Without an active window setFocus gives no widget the keyboard focus, and focusWidget() could
  // be null in the key clicks below.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));

  // Starts on the last tab of the tree pane, so the next tab is across the border: the first tab
  // of the main view, although Relations was opened there last.
  frame->GetLeftView()->SelectTab(1);
  second->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(frame->GetActivePaneKind(), kTreePane);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(frame->GetActivePaneKind(), kMainViewPane);
  EXPECT_EQ(frame->GetMainView()->Sheets().Current(), 0);

  // Backwards from the first tab of the main view: the last tab of the tree pane.
  frame->GetLeftView()->SelectTab(0);
  // The tree pane was just put on its first tab, so ending on index 1 shows that going backwards
  // picks the last tab and not the one that happened to be current.
  firstList->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(frame->GetActivePaneKind(), kMainViewPane);
  // Qt reports Tab with Shift held as Key_Backtab, so that is the key to send for the backward
  // direction.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(frame->GetActivePaneKind(), kTreePane);
  EXPECT_EQ(frame->GetLeftView()->Sheets().Current(), 1);

  // Within a pane, Ctrl+Tab moves to the next tab.
  frame->GetMainView()->SelectTab(0);
  QApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(frame->GetActivePaneKind(), kMainViewPane);
  EXPECT_EQ(frame->GetMainView()->Sheets().Current(), 1);
}

TEST_F(FrameTest, PrintIsOnlyEnabledOnAListPage) {
  auto frame = MakeFrame();
  Show(*frame);
  EXPECT_FALSE(frame->StateOfCommand(57607).enabled);
  // A page of the main view that is no list page.
  frame->GetMainView()->OpenSheet(std::make_unique<SheetProperty>("Matrix", "", std::make_unique<FakeTree>(), kTreePage), true);
  // The state depends on the kind of the page, not on its pane: a tree page in the main view
  // leaves printing off.
  EXPECT_FALSE(frame->StateOfCommand(57607).enabled);
  EXPECT_FALSE(frame->StateOfCommand(57609).enabled);
  frame->GetMainView()->OpenSheet(List("Requirements", 2), true);
  EXPECT_TRUE(frame->StateOfCommand(57607).enabled);
  EXPECT_TRUE(frame->StateOfCommand(57609).enabled);
  // Tab 0 is the Matrix page, so the state follows the current tab even while a list page stays
  // open behind it. The action has to follow as well, without a refresh being asked for here.
  frame->GetMainView()->SelectTab(0);
  EXPECT_FALSE(frame->StateOfCommand(57607).enabled);
  EXPECT_FALSE(frame->CommandAction(57607)->isEnabled());
}

// Needs pdftotext on the path. The layout option keeps the columns of a row side by side, and "-"
// sends the text to standard output. If the program cannot start or prints nothing the result is
// empty, and the caller's page count check then fails.
QString PdfText(const QString& path) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(FrameTest, AListOf300RowsPrintsOnSeveralPagesEachWithHeaderAndFooterAndEveryRowOnce) {
  auto frame = MakeFrame();
  frame->GetMainView()->OpenSheet(List("Requirements", 300), true);
  Show(*frame);
  QString pdf = QString::fromStdString((valdo::testsupport::NewFolder("print") / "list.pdf").string());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  int pages = frame->GetMainView()->PrintCurrentList(printer);
  ASSERT_GT(pages, 1);
  QString text = PdfText(pdf);
  // pdftotext ends a page with a form feed, so the split leaves an empty piece after the last
  // page, which SkipEmptyParts drops.
  QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(pageTexts.size(), pages);
  for (int p = 0; p < pages; ++p) {
    EXPECT_TRUE(pageTexts[p].contains(QStringLiteral("Title"))) << "header of page " << p + 1;
    // Matches for example "2 / 7" with or without the spaces. The word boundaries keep page 2 from
    // being found in "12 / 7" and a total of 7 from being found in "2 / 70".
    QRegularExpression footer(QStringLiteral("\\b%1\\s*/\\s*%2\\b").arg(p + 1).arg(pages));
    EXPECT_TRUE(pageTexts[p].contains(footer)) << "footer of page " << p + 1;
  }
  int from = 0;
  for (int i = 1; i <= 300; ++i) {
    // Pads to four digits, 7 becoming ROW0007, so that no ID is the beginning of another and a
    // plain text search is exact.
    QString id = QStringLiteral("ROW%1").arg(i, 4, 10, QLatin1Char('0'));
    // Searching from the previous hit checks the order along with the presence: a row printed
    // before its predecessor gives -1. The second search, from just after the hit, finds a
    // repeated row.
    int at = text.indexOf(id, from);
    ASSERT_GE(at, 0) << id.toStdString() << " missing or out of order";
    EXPECT_EQ(text.indexOf(id, at + 1), -1) << id.toStdString() << " printed twice";
    from = at;
  }
}

TEST_F(FrameTest, LayoutBarOffersSavedLayoutsOnlyWhenThereAreAny) {
  auto frame = MakeFrame();
  FakeList* list = nullptr;
  frame->GetMainView()->OpenSheet(List("Requirements", 1, &list), true);
  auto* bar = dynamic_cast<CSheetBase*>(frame->GetMainView()->GetCurrentSheet()->GetSheetBase());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->LayoutBox()->count(), 1);
  EXPECT_EQ(bar->LayoutBox()->itemText(0), QStringLiteral("[Local Setting]"));
  EXPECT_FALSE(bar->LayoutBox()->isEnabled());

  // The part of the key after the underscore is the layout's name, here Review. It joins the fixed
  // [Local Setting] entry, which makes the count 2 and enables the box.
  session_.OptionMap["RequirementListItemList_Review"] = "1,2";
  CDorvaneHint hint;
  hint.SetValue(2);
  frame->UpdateAllViews(4096, &hint);  // the bar refills before the page sees the update
  EXPECT_EQ(bar->LayoutBox()->count(), 2);
  EXPECT_TRUE(bar->LayoutBox()->isEnabled());
  ASSERT_FALSE(list->received.empty());
  EXPECT_EQ(list->received.back().kind, 4096);

  Show(*frame);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the test
  // emits it itself.
  bar->LayoutBox()->setCurrentIndex(1);
  emit bar->LayoutBox()->activated(1);
  ASSERT_EQ(list->layoutNames.size(), 1u);
  EXPECT_EQ(list->layoutNames[0], "Review");
  // The first entry stands for no saved layout and reaches the list as an empty name.
  emit bar->LayoutBox()->activated(0);
  EXPECT_EQ(list->layoutNames.back(), "");
}

TEST_F(FrameTest, FilteringInPlaceAndIntoANewTab) {
  auto frame = MakeFrame();
  FakeList* list = nullptr;
  frame->GetMainView()->OpenSheet(List("Requirements", 1, &list), true);
  CDorvaneView* view = frame->GetMainView();
  // Filtering twice in place runs the filter twice but marks the title once: the second run must
  // not add another suffix.
  view->FilterSheet();
  view->FilterSheet();
  EXPECT_EQ(list->filtered, 2);
  EXPECT_EQ(view->GetCurrentSheet()->GetTitle(), "Requirements (Filtered)*");
  // A tab keeps the first 14 characters of a longer title and adds three dots; "Requirements (" is
  // exactly 14.
  EXPECT_EQ(view->TabBar()->tabText(0), QStringLiteral("Requirements (...")); 
  // With newTab set the filter runs on a copy in a second tab. The copy's title adds a star to the
  // one it came from, and its own count is 1, while the original page stays open and keeps the
  // pointer in list valid.
  list->Filter()->newTab = true;
  view->FilterSheet();
  ASSERT_EQ(view->PageCount(), 2);
  EXPECT_EQ(view->Sheets().Current(), 1);
  EXPECT_EQ(view->GetCurrentSheet()->GetTitle(), "Requirements (Filtered)**");
  EXPECT_EQ(list->GetFilterDialog(), nullptr) << "the copy took the filter over";
  auto* copy = dynamic_cast<FakeList*>(view->CurrentList());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->filtered, 1);
}

// The same closing hint that hides the editor pane also removes the pages, in the tree pane and
// the main view alike, so pointers to their pages are invalid afterwards.
TEST_F(FrameTest, ProjectClosedBroadcastEmptiesBothPanes) {
  auto frame = MakeFrame();
  frame->GetLeftView()->AddSheet(Tree("Project Tree"));
  frame->GetMainView()->OpenSheet(List("Requirements"), true);
  CDorvaneHint hint;
  hint.SetValue(57602);
  frame->UpdateAllViews(256, &hint);
  EXPECT_EQ(frame->GetLeftView()->PageCount(), 0);
  EXPECT_EQ(frame->GetMainView()->PageCount(), 0);
  EXPECT_FALSE(frame->GetLeftView()->TabBar()->isVisible());
}

}  // namespace
}  // namespace dorvane
