// The program as it looks, on a 1280 x 800 screen, over the shipped sample project: every
// dialog that a menu command opens fits the screen at its opening size and on each of its tabs,
// and every command of the picture table shows its picture wherever it is offered.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QContextMenuEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <set>

#include "apptesting.h"
#include "samplewindows.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "resources/commandimages.h"
#include "resources/commandpictures.h"
#include "resources/images.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/profile.h"
#include "shell/pages/sheetpage.h"
#include "testsupport/sandbox.h"
#include "ui/grid/gridcontrol.h"
#include "ui/menu/commandmenu.h"
#include "ui/report/reportcontrol.h"
#include "ui/report/reportpaintmanager.h"

namespace dorvane {
namespace {

constexpr QSize kScreen(1280, 800);

class LookTest : public testing::SampleFrameTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), kScreen)
        << "the test program runs with its 1280 x 800 screen (its ctest environment)";
    ASSERT_NO_FATAL_FAILURE(OpenSample());
  }
};

using testing::Describe;
using testing::ExpectSeen;
using testing::OpensAWindow;

// --- Dialogs fit.

// What one window was seen at: its title, and where it did not fit.
struct Seen {
  std::string window;
  std::vector<std::string> faults;
};

void CheckFits(const QWidget* w, const std::string& where, Seen& seen) {
  auto over = [](QSize s) { return s.width() > kScreen.width() || s.height() > kScreen.height(); };
  auto text = [](QSize s) { return std::to_string(s.width()) + " x " + std::to_string(s.height()); };
  if (over(w->frameGeometry().size())) seen.faults.push_back(where + ": window " + text(w->frameGeometry().size()));
  if (w->layout() && over(w->layout()->minimumSize()))
    seen.faults.push_back(where + ": layout minimum " + text(w->layout()->minimumSize()));
  if (over(w->minimumSizeHint())) seen.faults.push_back(where + ": minimumSizeHint " + text(w->minimumSizeHint()));
  // A window that grows past the screen's edge where it stands hides its buttons too.
  if (!QRect(QPoint(0, 0), kScreen).contains(w->frameGeometry()))
    seen.faults.push_back(where + ": reaches past the screen, at " + std::to_string(w->frameGeometry().right()) + ", " +
                          std::to_string(w->frameGeometry().bottom()));
}

// Checks the window as it opens and after each tab of each of its tab widgets is chosen.
void Inspect(QWidget* w, Seen& seen) {
  seen.window = Describe(w);
  QApplication::processEvents();
  CheckFits(w, "opening", seen);
  for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
    if (!tabs->isVisible()) continue;
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      if (w->layout()) w->layout()->activate();
      QApplication::processEvents();
      CheckFits(w, "tab " + tabs->tabText(i).toStdString(), seen);
    }
  }
}

// Runs the command; every modal window it opens is inspected (and looked at by look, when given)
// and cancelled, every other window it leaves open is inspected and closed.
std::vector<Seen> OpenThroughCommand(CMainFrame& frame, uint32_t id, const std::function<void(QWidget*)>& look = {}) {
  std::vector<Seen> seen;
  testing::OpenEachWindow(frame, id, [&](QWidget* w) {
    Seen s;
    Inspect(w, s);
    seen.push_back(s);
    if (look) look(w);
  });
  return seen;
}

TEST_F(LookTest, EveryDialogOfTheMenusFitsTheScreenOnEveryTab) {
  int opened = 0;
  std::vector<std::string> faults;
  std::set<std::string> windows;
  for (const CommandRow& row : registry_.commands.Rows()) {
    if (!OpensAWindow(row) || !frame_->StateOfCommand(row.id).enabled) continue;
    for (const Seen& s : OpenThroughCommand(*frame_, row.id)) {
      ++opened;
      windows.insert(s.window);
      for (const std::string& f : s.faults) faults.push_back(row.text + " (" + std::to_string(row.id) + ") " + s.window + " " + f);
    }
  }
  EXPECT_TRUE(faults.empty()) << Joined(faults);
  // The ones a user reaches first must have been seen.
  ExpectSeen(windows, {"147", "Project Options", "Local Options", "100"});
  EXPECT_GT(opened, 10);
}

// What an assistive client reads as a button's name.
QString AccessibleName(QWidget* w) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// Every tool button of every top-level window, the main window's and those its menu commands
// open, has a name an assistive client reads; a picture alone says nothing to it.
TEST_F(LookTest, EveryToolButtonOfEveryWindowHasAnAccessibleName) {
  std::vector<std::string> unnamed;
  std::set<std::string> windows;
  int buttons = 0;
  auto look = [&](QWidget* window) {
    windows.insert(Describe(window));
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
      // The toolkit's extension arrow of a bar is not there until the bar is too short; the
      // bar's own buttons count whether they fit or not.
      if (b->isHidden() && b->objectName().startsWith(QStringLiteral("qt_"))) continue;
      ++buttons;
      if (AccessibleName(b).isEmpty())
        unnamed.push_back(Describe(window) + ": button " + b->objectName().toStdString() + " of " +
                          (b->defaultAction() ? b->defaultAction()->objectName().toStdString() : "no action") + " in " +
                          (b->parentWidget() ? b->parentWidget()->objectName().toStdString() : ""));
    }
  };
  look(frame_.get());
  // The editor and the map of the list's first requirement (New Requirement, Show Relationship Map).
  for (uint32_t command : {32800u, 32810u}) {
    ASSERT_NO_FATAL_FAILURE(ChooseFirstRow());
    ASSERT_TRUE(frame_->StateOfCommand(command).enabled) << command;
    OpenThroughCommand(*frame_, command, look);
  }
  for (const CommandRow& row : registry_.commands.Rows())
    if (OpensAWindow(row) && frame_->StateOfCommand(row.id).enabled) OpenThroughCommand(*frame_, row.id, look);
  EXPECT_TRUE(unnamed.empty()) << Joined(unnamed);
  ExpectSeen(windows, {"[New Requirement]", "Project Options", "Glossary", "Relationships between",
                       "Requirement Relationships"});
  EXPECT_GT(buttons, 20);
}

// A tab shows at most 14 characters of its title; its tip, which an assistive client reads too,
// holds the whole title.
TEST_F(LookTest, ATabWhoseTitleIsCutShowsTheWholeTitleAsItsTip) {
  int cut = 0, tabs = 0;
  for (TabPane* pane : std::initializer_list<TabPane*>{frame_->GetLeftView(), frame_->GetMainView()}) {
    auto* bar = pane->findChild<QTabBar*>(QStringLiteral("1000"));
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < bar->count(); ++i) {
      ++tabs;
      const QString text = bar->tabText(i), tip = bar->tabToolTip(i);
      EXPECT_FALSE(tip.isEmpty()) << text.toStdString();
      if (!text.endsWith(QStringLiteral("..."))) {
        EXPECT_EQ(tip, text);
        continue;
      }
      ++cut;
      EXPECT_TRUE(tip.startsWith(text.chopped(3))) << text.toStdString() << " / " << tip.toStdString();
      EXPECT_GT(tip.size(), text.size() - 3);
    }
  }
  EXPECT_GE(tabs, 3);
  EXPECT_GE(cut, 1) << "the sample's list page \"All Requirements\" is cut";
}

// The editor remembers its size; a size stored on a larger screen, or one the user dragged past
// this screen's edge, still opens with the whole window and its buttons on this screen.
TEST_F(LookTest, TheEditorAtAStoredSizeLargerThanTheScreenOpensWhole) {
  WriteProfileInt(kSettingsSection, "ReqDlgCX", 1700);
  WriteProfileInt(kSettingsSection, "ReqDlgCY", 1300);
  constexpr uint32_t kCommand = 32800;  // New Requirement, in the list's package
  ASSERT_NO_FATAL_FAILURE(ChooseFirstRow());
  ASSERT_TRUE(frame_->StateOfCommand(kCommand).enabled);
  std::vector<std::string> faults;
  bool sawButtons = false;
  for (const Seen& s : OpenThroughCommand(*frame_, kCommand)) {
    for (const std::string& f : s.faults) faults.push_back(s.window + " " + f);
    sawButtons = true;
  }
  EXPECT_TRUE(sawButtons) << "the editor opened" << Joined(boxes_.Texts());
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// At the default window size the sample's IDs, types and statuses show whole in the list.
TEST_F(LookTest, TheSamplesListShowsItsIdsTypesAndStatusesWhole) {
  ListWindow* list = frame_->GetMainView()->CurrentList();
  ASSERT_NE(list, nullptr);
  valdo::ui::ReportControl* report = list->GetReportControl();
  ASSERT_GT(report->rowCount(), 0);
  QApplication::processEvents();
  const QFontMetrics metrics(report->paintManager()->textFont());
  int checked = 0;
  for (int c = 0; c < report->columnCount(); ++c) {
    valdo::ui::ReportColumn* column = report->column(c);
    if (!column || !column->isVisible()) continue;
    const QString caption = column->caption();
    if (caption != "ID" && caption != "Type" && caption != "Status") continue;
    ++checked;
    const QString first = report->model()->index(0, c).data().toString();
    EXPECT_GE(column->width(), metrics.horizontalAdvance(first) + 6) << caption.toStdString() << ": " << first.toStdString();
    // Whole on the screen, not behind the scroll bar: the sample's long summaries give way.
    EXPECT_LE(report->header()->sectionPosition(c) + column->width(), report->viewport()->width())
        << caption.toStdString();
  }
  EXPECT_EQ(checked, 3);
}

// --- Pictures.

QImage Pixels(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

void ExpectTablePicture(const QIcon& icon, uint32_t id, const std::string& where) {
  const QImage want = Pixels(CommandIcon(id));
  ASSERT_FALSE(icon.isNull()) << where << ": command " << id << " shows no picture";
  EXPECT_EQ(Pixels(icon), want) << where << ": command " << id << " shows another picture";
}

TEST_F(LookTest, ToolbarAndMainMenuShowEachCommandsTablePicture) {
  auto* toolbar = frame_->findChild<QToolBar*>(QStringLiteral("128"));
  ASSERT_NE(toolbar, nullptr);
  std::vector<uint32_t> buttons;
  for (QAction* a : toolbar->actions()) {
    if (a->isSeparator()) continue;
    QWidget* widget = toolbar->widgetForAction(a);
    uint32_t id = 0;
    QIcon icon;
    if (auto* drop = qobject_cast<QToolButton*>(widget); drop && drop->defaultAction() && drop->defaultAction() != a) {
      id = drop->defaultAction()->objectName().mid(3).toUInt();
      icon = drop->icon();
    } else {
      id = a->objectName().mid(3).toUInt();
      icon = a->icon();
    }
    buttons.push_back(id);
    ExpectTablePicture(icon, id, "toolbar 128");
  }
  EXPECT_EQ(buttons, (std::vector<uint32_t>{32904, 57601, 32800, 57607, 57664}));
  auto* dropDown = frame_->findChild<QToolButton*>(QStringLiteral("32800"));
  ASSERT_NE(dropDown, nullptr) << "New Requirement is the drop-down button";
  EXPECT_EQ(dropDown->metaObject()->className(), std::string("dorvane::CToolBarDropDownButton"));

  int inMenu = 0;
  for (const CommandPicture& p : CommandPictures()) {
    valdo::ui::CommandMenu* menu = frame_->MainMenu();
    if (!menu->HasItem(p.command)) continue;
    ++inMenu;
    ExpectTablePicture(menu->Icon(p.command), p.command, "main menu");
  }
  EXPECT_GE(inMenu, 18);
  // A command outside the table has no picture, so none is mistaken for another.
  EXPECT_TRUE(frame_->MainMenu()->Icon(32848).isNull());
}

TEST_F(LookTest, TabMenuShowsCloseAndCloseAll) {
  QTabWidget* tabs = frame_->GetMainView()->findChild<QTabWidget*>();
  QTabBar* bar = tabs ? tabs->tabBar() : frame_->GetMainView()->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_GT(bar->count(), 0) << "the requirement list opens with the project";
  std::vector<std::pair<uint32_t, QIcon>> shown;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(w);
      if (!menu || !menu->isVisible()) continue;
      for (QAction* a : menu->actions()) shown.emplace_back(a->objectName().mid(3).toUInt(), a->icon());
      menu->close();
    }
  });
  const QPoint at = bar->tabRect(0).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, bar->mapTo(frame_->GetMainView(), at),
                          bar->mapToGlobal(at));
  QApplication::sendEvent(frame_->GetMainView(), &event);
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& [id, icon] : shown) ExpectTablePicture(icon, id, "tab menu");
}

// An item of a popup menu that was shown, by the command its name gives (0 for none).
struct ShownItem {
  uint32_t command;
  QString text;
  QIcon icon;
};

void Collect(const QMenu& menu, std::vector<ShownItem>& items) {
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) continue;
    if (a->menu()) {
      Collect(*a->menu(), items);
      continue;
    }
    const QString name = a->objectName();
    items.push_back({name.startsWith(QStringLiteral("cmd")) ? name.mid(3).toUInt() : 0u, a->text(), a->icon()});
  }
}

// Runs open, which shows a popup menu (modal or not), and answers the items of every popup that
// showed, each closed once read; none when no menu showed.
std::vector<ShownItem> ItemsOfPopup(const std::function<void()>& open) {
  std::vector<ShownItem> items;
  bool seen = false;
  QTimer reader;
  reader.setInterval(10);
  QObject::connect(&reader, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(w);
      if (!menu || !menu->isVisible()) continue;
      seen = true;
      Collect(*menu, items);
      menu->close();
    }
  });
  reader.start();
  open();
  // A menu that opens without its own event loop shows after open returns.
  static_cast<void>(QTest::qWaitFor([&] { return seen; }, 300));
  reader.stop();
  return items;
}

// Up to limit indexes of the model, each parent before its children, the view expanding each
// parent so that it fills its children in.
std::vector<QModelIndex> Nodes(QTreeView& view, size_t limit) {
  std::vector<QModelIndex> nodes;
  std::vector<QModelIndex> todo{QModelIndex()};
  QAbstractItemModel* model = view.model();
  while (!todo.empty() && nodes.size() < limit) {
    const QModelIndex parent = todo.front();
    todo.erase(todo.begin());
    if (parent.isValid()) {
      view.expand(parent);
      QApplication::processEvents();
    }
    for (int r = 0; r < model->rowCount(parent) && nodes.size() < limit; ++r) {
      const QModelIndex child = model->index(r, 0, parent);
      nodes.push_back(child);
      todo.push_back(child);
    }
  }
  return nodes;
}

// The tree pages' and lists' popups, opened as a user opens them, over their items: each command
// of the picture table they offer shows the table's picture.
TEST_F(LookTest, ContextMenusShowEachCommandsTablePicture) {
  std::set<uint32_t> table;
  std::map<QString, uint32_t> tableTexts;  // an item that shows a table command's text must be that command
  for (const CommandPicture& p : CommandPictures()) {
    table.insert(p.command);
    if (QAction* a = frame_->CommandAction(p.command); a && !a->text().isEmpty()) tableTexts[a->text()] = p.command;
  }
  std::map<std::string, std::set<uint32_t>> offered;  // where -> commands of the table
  std::vector<std::string> unnamed;
  auto check = [&](const std::string& where, const std::vector<ShownItem>& items) {
    for (const ShownItem& item : items) {
      if (item.command == 0) {
        if (tableTexts.count(item.text)) unnamed.push_back(where + ": " + item.text.toStdString());
        continue;
      }
      if (!table.count(item.command)) continue;
      offered[where].insert(item.command);
      ExpectTablePicture(item.icon, item.command, where);
    }
  };

  // The trees: the project tree as the project opens, then each tree page a command opens.
  const std::pair<uint32_t, const char*> trees[] = {{0, "project tree"},           {32899, "member tree"},
                                                    {32897, "attribute tree"},     {32901, "status tree"},
                                                    {32973, "category tree"},      {32982, "relationship tree"},
                                                    {32983, "source relationship tree"}};
  for (const auto& [command, where] : trees) {
    SCOPED_TRACE(where);
    if (command) frame_->RunCommand(command);
    QApplication::processEvents();
    TreePage* page = frame_->GetLeftView()->CurrentTree();
    ASSERT_NE(page, nullptr);
    QTreeView* view = nullptr;
    for (QTreeView* v : page->Window()->findChildren<QTreeView*>())
      if (!view && v->isVisible()) view = v;
    ASSERT_NE(view, nullptr);
    int menus = 0;
    for (const QModelIndex& node : Nodes(*view, 40)) {
      view->scrollTo(node);
      const QPoint at = view->visualRect(node).center();
      const std::vector<ShownItem> items =
          ItemsOfPopup([&] { QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at); });
      if (!items.empty()) ++menus;
      check(where, items);
    }
    EXPECT_GT(menus, 0) << "no popup over the items";
  }

  // The requirement list the project opens with: a row, and the empty area below the rows.
  ListWindow* list = frame_->GetMainView()->CurrentList();
  ASSERT_NE(list, nullptr);
  valdo::ui::ReportControl* report = list->GetReportControl();
  ASSERT_NE(report, nullptr);
  ASSERT_GT(report->rowCount(), 0) << "the sample's list has rows";
  const QPoint row = report->visualRect(report->model()->index(0, 1)).center();
  check("list row", ItemsOfPopup([&] { QTest::mouseClick(report->viewport(), Qt::RightButton, {}, row); }));
  // Below the rows, where the window leaves room for it.
  const QPoint empty(row.x(), report->viewport()->height() - 3);
  const bool room = !report->indexAt(empty).isValid();
  if (room) check("list", ItemsOfPopup([&] { QTest::mouseClick(report->viewport(), Qt::RightButton, {}, empty); }));

  EXPECT_TRUE(unnamed.empty()) << "table commands not named by their number:\n" << Joined(unnamed);
  // Where the table's commands are offered at all.
  const std::map<std::string, std::set<uint32_t>> expected = {
      {"project tree", {32806, 32836, 32800}},
      {"relationship tree", {32806, 32800}},
      {"source relationship tree", {32806, 32800}},
      {"list row", {32806, 32836, 32800, 32827, 32784, 32780}},
      {"list", {32827, 32784}}};
  for (const auto& [where, commands] : expected)
    for (uint32_t command : commands)
      if (where != "list" || room) EXPECT_TRUE(offered[where].count(command)) << where << " offers no " << command;
}

// Runs the command and hands its first modal window to `look`, then cancels the window.
void WithModal(CMainFrame& frame, uint32_t id, const std::function<void(QWidget&)>& look) {
  bool seen = false;
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || seen) return;
    seen = true;
    look(*modal);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  watcher.start();
  frame.RunCommand(id);
  EXPECT_TRUE(seen) << "command " << id << " opened no window";
}

TEST_F(LookTest, OptionTabsShowTheirIcons) {
  const std::map<QString, int> kIcons = {{"View1", 280}, {"View2", 280}, {"App. Look", 281}, {"List Fields", 282},
                                         {"Status and Initial Values", 283}, {"General Features 1", 284},
                                         {"General Features 2", 284}, {"User-Defined Attributes", 285}};
  int shown = 0;
  for (uint32_t command : {32823u, 32922u}) {
    WithModal(*frame_, command, [&](QWidget& sheet) {
      auto* tabs = sheet.findChild<QTabWidget*>();
      ASSERT_NE(tabs, nullptr);
      for (int i = 0; i < tabs->count(); ++i) {
        const auto icon = kIcons.find(tabs->tabText(i));
        if (icon == kIcons.end()) {
          EXPECT_TRUE(tabs->tabIcon(i).isNull()) << tabs->tabText(i).toStdString();
          continue;
        }
        ++shown;
        ASSERT_FALSE(tabs->tabIcon(i).isNull()) << tabs->tabText(i).toStdString();
        EXPECT_EQ(Pixels(tabs->tabIcon(i)), Pixels(ResourceIcon(icon->second))) << tabs->tabText(i).toStdString();
      }
    });
  }
  EXPECT_EQ(shown, 9) << "project: 5 pages with icons, local: 4";
}

// The window the command leaves open (the matrix and the glossary are windows of their own).
QWidget* OpenedWindow(CMainFrame& frame, uint32_t id) {
  std::set<QWidget*> before;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) before.insert(w);
  frame.RunCommand(id);
  QApplication::processEvents();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !before.count(w) && !qobject_cast<QMenu*>(w)) return w;
  return nullptr;
}

// Below its header of column names, whatever their length: the empty window and a matrix of
// the sample, whose rotated names make the header tall.
TEST_F(LookTest, MatrixOpensShowingEightRowsAndSixColumns) {
  for (uint32_t command : {32948u, 32798u}) {
    QWidget* window = OpenedWindow(*frame_, command);
    ASSERT_NE(window, nullptr) << command;
    auto* grid = window->findChild<valdo::ui::GridControl*>(QStringLiteral("1189"));
    ASSERT_NE(grid, nullptr);
    const bool filled = grid->GetRowCount() > grid->GetFixedRowCount();
    EXPECT_EQ(filled, command != 32948u);
    const int row = filled ? grid->GetRowHeight(grid->GetFixedRowCount()) : grid->verticalHeader()->defaultSectionSize();
    const int column =
        filled ? grid->GetColumnWidth(grid->GetFixedColumnCount()) : grid->horizontalHeader()->defaultSectionSize();
    EXPECT_GE(grid->viewport()->height(), 8 * row) << command << ": header " << grid->horizontalHeader()->height();
    EXPECT_GE(grid->viewport()->width(), 6 * column) << command;
    EXPECT_GE(grid->minimumHeight(), 8 * row + grid->horizontalHeader()->height()) << "the creation size is also the least";
    window->close();
  }
}

TEST_F(LookTest, GlossaryListShowsEightRows) {
  QWidget* window = OpenedWindow(*frame_, 32882);
  ASSERT_NE(window, nullptr);
  auto* list = window->findChild<QTreeWidget*>(QStringLiteral("1002"));
  ASSERT_NE(list, nullptr);
  QTreeWidget probe;
  probe.setFont(list->font());
  new QTreeWidgetItem(&probe, {QStringLiteral("Xy"), QStringLiteral("Xy")});
  EXPECT_GE(list->viewport()->height(), 8 * probe.sizeHintForRow(0));
  window->close();
}

TEST_F(LookTest, AboutBoxShowsItsPicture) {
  WithModal(*frame_, 57664, [](QWidget& about) {
    auto* picture = about.findChild<QLabel*>(QStringLiteral("1480"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              LoadResourceBitmap(kBitmapAbout).convertToFormat(QImage::Format_ARGB32));
  });
}

}  // namespace
}  // namespace dorvane
