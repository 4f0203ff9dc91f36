/*
 * Checks CommandMenu against real QMenu and QAction objects, with menus and toolbar images made by
 * testmenus.h. Most tests load a resource, change it by id or by position, and compare both the
 * answers of the menu and the state of the actions behind it. Popups are opened with ShowAndHide
 * to set off the popup handler and the state provider. MenuOwnerTest attaches the menu to a shown
 * window to follow a command from a key or a chosen item to its receiver, which needs a running
 * event queue.
 */
#include "ui/menu/commandmenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "testmenus.h"

namespace valdo::ui {
namespace {

using testing::ButtonColour;
using testing::ContextMenus;
using testing::MainMenu;
using testing::SharedToolbarImages;

std::vector<unsigned> IdsOf(const CommandMenu& menu) {
  std::vector<unsigned> ids;
  for (int i = 0; i < menu.ItemCount(); ++i) ids.push_back(menu.ItemId(i));
  return ids;
}

// The size and the ratio of 1.0 are fixed so that (8, 7) is the middle of the picture. In the
// toolbar images the coloured block covers x 3 to 12 and y 3 to 11 of each button, so this point
// lies inside it.
QColor CentreOf(const QIcon& icon) { return icon.pixmap(QSize(16, 15), 1.0).toImage().pixelColor(8, 7); }

// popup() returns at once, unlike exec(), but QMenu has emitted aboutToShow by then, so whatever
// is done at opening is done before hide().
void ShowAndHide(QMenu* menu) {
  menu->popup(QPoint(20, 20));
  menu->hide();
}

TEST(CommandMenuTest, HeaderPopupLoadsWithItsItemsAndTheSharedIcons) {
  const ImageManager images = SharedToolbarImages();
  CommandMenu menu;
  menu.Load(ContextMenus(), &images);
  ASSERT_EQ(menu.ItemCount(), 26);
  CommandMenu* header = menu.SubMenu("24:List_CheckBox_header_popup");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header, menu.SubMenu(24));
  EXPECT_EQ(IdsOf(*header), (std::vector<unsigned>{32961, 32964, 32962, 32963}));
  EXPECT_EQ(header->ItemText(3), "Check Editable");
  EXPECT_EQ(CentreOf(header->Icon(32961)), ButtonColour(0));
  // The toolbar's ids are 32961, 0, 32962, 32806 for three pictures. The 0 uses up no picture, so
  // 32962 has index 1, whose red part is 20 + 50 * 1 = 70.
  EXPECT_EQ(CentreOf(header->Icon(32962)), ButtonColour(1));
  EXPECT_TRUE(header->Icon(32964).isNull());
  EXPECT_TRUE(header->Icon(32963).isNull());
  // The icon keeps the toolbar's transparent background.
  EXPECT_EQ(header->Icon(32961).pixmap(QSize(16, 15), 1.0).toImage().pixelColor(0, 0).alpha(), 0);
  // The number in front is not enough; the text must match as a whole.
  EXPECT_EQ(menu.SubMenu("24:no_such_popup"), nullptr);
  // Positions run from 0 to 25, so 26 is just past the end. A position that holds a plain item
  // answers null in the same way.
  EXPECT_EQ(menu.SubMenu(26), nullptr);
  EXPECT_EQ(header->SubMenu(0), nullptr);
}

TEST(CommandMenuTest, ItemInsertedInPlaceOfAnotherKeepsThePositions) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  CommandMenu* popup = menu.SubMenu(0);
  ASSERT_NE(popup, nullptr);
  std::vector<unsigned> expected = IdsOf(*popup);
  const int position = popup->PositionOf(32800);
  // Separators count as positions: two items, a separator and "Ne&w Package..." come first.
  ASSERT_EQ(position, 4);
  QImage picture(16, 15, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  // Inserting first pushes 32800 from 4 to 5; removing it by id then pulls the rest back up, so
  // the separators are found at 2 and 5 again.
  popup->InsertItem(position, 30030, "New Functional", QIcon(QPixmap::fromImage(picture)));
  ASSERT_TRUE(popup->RemoveItem(32800));
  expected[static_cast<size_t>(position)] = 30030;
  EXPECT_EQ(IdsOf(*popup), expected);
  EXPECT_EQ(popup->ItemText(position), "New Functional");
  EXPECT_EQ(CentreOf(popup->Icon(30030)), QColor(Qt::red));
  EXPECT_TRUE(popup->IsSeparator(2));
  EXPECT_TRUE(popup->IsSeparator(5));
  EXPECT_FALSE(popup->HasItem(32800));
  EXPECT_FALSE(popup->RemoveItem(32800));
}

TEST(CommandMenuTest, InsertedItemTakesItsCommandsImage) {
  const ImageManager images = SharedToolbarImages();
  CommandMenu menu;
  menu.Load(ContextMenus(), &images);
  // No icon is passed and 32806 is in no popup of the resource, so the picture can only come from
  // the images given to Load. Its index is 2, after the 0 that is skipped. An id without a button,
  // such as 30031, gets a null icon.
  menu.SubMenu(0)->InsertItem(0, 32806, "&Properties...");
  EXPECT_EQ(CentreOf(menu.SubMenu(0)->Icon(32806)), ButtonColour(2));
  menu.SubMenu(0)->AppendItem(30031, "New Other");
  EXPECT_TRUE(menu.SubMenu(0)->Icon(30031).isNull());
  EXPECT_EQ(menu.SubMenu(0)->ItemId(menu.SubMenu(0)->ItemCount() - 1), 30031u);
}

TEST(CommandMenuTest, GreyingAndCheckingByIdReachNestedPopups) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  EXPECT_TRUE(menu.IsEnabled(32848));
  EXPECT_TRUE(menu.Enable(32848, false));
  EXPECT_FALSE(menu.IsEnabled(32848));
  // Action 10 is "Delete", the last entry of the popup; separators are actions too and are
  // counted.
  EXPECT_FALSE(menu.SubMenu(0)->Menu()->actions().at(10)->isEnabled());
  // A greyed item of the resource inside a popup of a popup.
  EXPECT_FALSE(menu.IsEnabled(32980));
  EXPECT_TRUE(menu.Enable(32980, true));
  EXPECT_TRUE(menu.SubMenu(25)->SubMenu(2)->Menu()->actions().at(0)->isEnabled());
  EXPECT_TRUE(menu.IsChecked(32978));
  EXPECT_FALSE(menu.IsChecked(32979));
  EXPECT_TRUE(menu.Check(32979, true));
  EXPECT_TRUE(menu.Check(32978, false));
  EXPECT_TRUE(menu.IsChecked(32979));
  // 32978 is checked in the resource. The action itself must have lost the mark, not only the
  // answer of IsChecked.
  EXPECT_FALSE(menu.SubMenu(25)->Menu()->actions().at(0)->isChecked());
  EXPECT_FALSE(menu.Enable(12345, false));
  EXPECT_FALSE(menu.Check(12345, true));
  // An unknown id reads as not enabled, so false alone does not tell a greyed item from a missing
  // one. Enable and Check report the missing id through their result.
  EXPECT_FALSE(menu.IsEnabled(12345));
}

TEST(CommandMenuTest, ChoosingACheckedItemDoesNotClearItsMark) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  QAction* number = menu.SubMenu(25)->Menu()->actions().at(0);
  // Qt flips a checkable action when it is triggered. The mark here belongs to the program, so it
  // must read the same right after the trigger; the test covers both a ticked and an unticked
  // item.
  number->trigger();
  EXPECT_TRUE(menu.IsChecked(32978));
  EXPECT_TRUE(number->isChecked());
  QAction* text = menu.SubMenu(25)->Menu()->actions().at(1);
  text->trigger();
  EXPECT_FALSE(menu.IsChecked(32979));
  EXPECT_FALSE(text->isChecked());
}

TEST(CommandMenuTest, StateProviderGreysTheCommandEachTimeThePopupOpens) {
  CommandMenu menu;
  menu.Load(MainMenu());
  int asked = 0;
  menu.SetCommandStateProvider([&](unsigned id) -> std::optional<CommandState> {
    // nullopt for the whole state means no answer for that id. Inside CommandState the first value
    // is the enabled state and the second, itself optional, is the check mark.
    if (id != 57607) return std::nullopt;
    ++asked;
    return CommandState{false, std::nullopt};
  });
  CommandMenu* file = menu.SubMenu(0);
  // Setting the provider changes nothing yet; the item is greyed only once its popup opens.
  EXPECT_TRUE(file->IsEnabled(57607));
  ShowAndHide(file->Menu());
  EXPECT_FALSE(file->IsEnabled(57607));
  EXPECT_TRUE(file->IsEnabled(57601));  // no answer leaves an item alone
  // Enabling by hand lasts until the next opening, when the provider is asked again. The count of
  // 2, one for each opening, also shows that IsEnabled does not ask it.
  file->Enable(57607, true);
  ShowAndHide(file->Menu());
  EXPECT_FALSE(file->IsEnabled(57607));
  EXPECT_EQ(asked, 2);
}

TEST(CommandMenuTest, PopupHandlerRunsBeforeTheStatesAreAsked) {
  // A menu rebuilt at each opening: the items it adds get their states in the same opening.
  CommandMenu menu;
  menu.Load(MainMenu());
  menu.SetPopupHandler([](CommandMenu& popup) {
    // The handler is set on the top menu but gets the popup that opens, so it picks the File popup
    // by its first text. The HasItem test keeps later openings from adding the item twice.
    // Position 6 is that of "E&xit", which moves down to 7.
    if (popup.ItemText(0) == "&New Project..." && !popup.HasItem(30000)) popup.InsertItem(6, 30000, "Tree 0");
  });
  menu.SetCommandStateProvider([](unsigned id) -> std::optional<CommandState> {
    if (id == 30000) return CommandState{false, true};
    return std::nullopt;
  });
  ShowAndHide(menu.SubMenu(0)->Menu());
  EXPECT_EQ(menu.SubMenu(0)->ItemId(6), 30000u);
  EXPECT_FALSE(menu.IsEnabled(30000));
  EXPECT_TRUE(menu.IsChecked(30000));
}

TEST(CommandMenuTest, PopupsAreInsertedReplacedAndRemovedByPosition) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  CommandMenu* tree = menu.SubMenu(0);
  // The item becomes a popup of category items in its place.
  const int position = tree->PositionOfText("&New Requirement...");
  ASSERT_EQ(position, 4);
  ASSERT_TRUE(tree->RemoveAt(position));
  // The old item is removed first, so position 4 is free for the popup and the separator stays at
  // 5.
  CommandMenu* categories = tree->InsertPopup(position, "New Requirement");
  categories->AppendItem(30030, "New Functional");
  categories->AppendItem(30031, "New Quality");
  EXPECT_EQ(tree->SubMenu(position), categories);
  // A popup answers id 0 just as a separator does, so the two are told apart by SubMenu or
  // IsSeparator. For the same reason it is greyed by position and not by id.
  EXPECT_EQ(tree->ItemId(position), 0u);
  EXPECT_EQ(tree->ItemText(position), "New Requirement");
  EXPECT_EQ(tree->ItemId(position + 1), 0u);  // the separator below
  EXPECT_TRUE(menu.HasItem(30031));
  EXPECT_TRUE(tree->EnableAt(position, false));
  EXPECT_FALSE(tree->Menu()->actions().at(position)->isEnabled());
  // Removing the popup takes its items with it.
  ASSERT_TRUE(tree->RemoveAt(position));
  EXPECT_FALSE(menu.HasItem(30031));
  // Of the 11 entries one became a popup and is now gone, which leaves positions 0 to 9; 10 is
  // therefore refused.
  EXPECT_EQ(tree->ItemCount(), 10);
  EXPECT_FALSE(tree->RemoveAt(10));
  // The first two entries of a popup, as a row without checked rows drops them.
  ASSERT_TRUE(menu.RemoveAt(0));
  // After the first removal the old entry 1 stands at 0, so the same position is used again. The
  // popup once at 24 is now at 22, while its text still says "24:" and still finds it.
  ASSERT_TRUE(menu.RemoveAt(0));
  EXPECT_EQ(menu.ItemCount(), 24);
  EXPECT_EQ(menu.SubMenu(22), menu.SubMenu("24:List_CheckBox_header_popup"));
}

TEST(CommandMenuTest, SeparatorsAndTextsAndTheDefaultItem) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  CommandMenu* tree = menu.SubMenu(0);
  tree->InsertSeparator(0);
  EXPECT_TRUE(tree->IsSeparator(0));
  EXPECT_EQ(tree->ItemId(0), 0u);
  tree->AppendSeparator();
  EXPECT_TRUE(tree->IsSeparator(tree->ItemCount() - 1));
  EXPECT_TRUE(tree->SetText(32800, "New Functional"));
  EXPECT_EQ(menu.Text(32800), "New Functional");
  EXPECT_EQ(tree->DefaultItem(), 0u);
  EXPECT_TRUE(tree->SetDefaultItem(32846));
  EXPECT_EQ(tree->DefaultItem(), 32846u);
  EXPECT_EQ(tree->Menu()->defaultAction()->text(), "&Properties...");
  // The default item must be in the popup itself, and id 0 takes the default away.
  EXPECT_FALSE(tree->SetDefaultItem(32961));  // in another popup
  EXPECT_TRUE(tree->SetDefaultItem(0));
  EXPECT_EQ(tree->Menu()->defaultAction(), nullptr);
}

// What a caller that knows only the small interface does: one item per category, greyed on
// request, answering the count.
int AppendCategoryItems(EditableMenu& menu, unsigned firstId, bool grey) {
  const QStringList names = {"Functional", "Quality"};
  for (int i = 0; i < names.size(); ++i) {
    QPixmap picture(16, 15);
    picture.fill(i == 0 ? Qt::red : Qt::blue);
    menu.AppendItem(firstId + i, "New " + names[i], QIcon(picture));
    // The item has to be in the menu before it can be greyed, since Enable finds it by id.
    if (grey) menu.Enable(firstId + i, false);
  }
  return menu.ItemCount();
}

TEST(CommandMenuTest, FilledThroughTheSmallInterface) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  CommandMenu* noItem = menu.SubMenu(15);
  // Popup 15 starts with its one filler item, so two more make 3, and the second category, 30045 +
  // 1, stands at position 2.
  EXPECT_EQ(AppendCategoryItems(*noItem, 30045, true), 3);
  EXPECT_EQ(noItem->ItemId(2), 30046u);
  EXPECT_FALSE(menu.IsEnabled(30045));
  EXPECT_EQ(CentreOf(menu.Icon(30046)), QColor(Qt::blue));
  // A menu that was never loaded can be filled too.
  CommandMenu empty;
  EXPECT_EQ(AppendCategoryItems(empty, 30030, false), 2);
  EXPECT_TRUE(empty.IsEnabled(30031));
}

TEST(CommandMenuTest, LoadReplacesTheContent) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  menu.Load(MainMenu());
  EXPECT_EQ(menu.ItemCount(), 2);
  EXPECT_FALSE(menu.HasItem(32961));
  EXPECT_TRUE(menu.HasItem(57601));
  EXPECT_EQ(menu.SubMenu(0)->Menu()->title(), "&File");
}

// The owner window of a menu bar that also runs Ctrl+O itself, as its accelerator table does.
class MenuOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_.Load(MainMenu());
    menu_.SetCommandHandler([this](unsigned id) { chosen_.push_back(id); });
    menu_.AttachTo(window_.menuBar());
    auto* open = new QAction("Open", &window_);
    // The shortcut sits on an action of the window, apart from the menu's own "Open" item.
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QObject::connect(open, &QAction::triggered, [this] { ++accelerated_; });
    window_.addAction(open);
    window_.resize(400, 300);
    window_.show();
    window_.activateWindow();
    // Qt delivers a window shortcut only while that window is active, so the key test depends on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  // Members are destroyed in reverse order, so menu_ goes before the window whose menu bar it is
  // attached to.
  QMainWindow window_;
  CommandMenu menu_;
  std::vector<unsigned> chosen_;
  int accelerated_ = 0;
};

TEST_F(MenuOwnerTest, TheKeyRunsItsCommandOnceThroughTheWindow) {
  QTest::keyClick(&window_, Qt::Key_O, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(accelerated_, 1);
  EXPECT_TRUE(chosen_.empty());
  QAction* open = menu_.SubMenu(0)->Menu()->actions().at(1);
  // If the menu's action held Ctrl+O as well, Qt would see an ambiguous shortcut and trigger
  // neither action. The key therefore stays mere text behind the tab.
  EXPECT_TRUE(open->shortcut().isEmpty());
  EXPECT_EQ(MenuKeyText(open->text()), "Ctrl+O");
}

TEST_F(MenuOwnerTest, ChosenItemReachesTheCommandHandlerAfterTheMenuCloses) {
  ASSERT_EQ(window_.menuBar()->actions().size(), 2);
  EXPECT_EQ(window_.menuBar()->actions().at(0)->text(), "&File");
  menu_.SubMenu(0)->Menu()->actions().at(4)->trigger();
  // The handler is not called inside trigger() but from the event queue, so chosen_ fills only
  // after processEvents. Action 4 is "&Reload", id 32771.
  EXPECT_TRUE(chosen_.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(chosen_, (std::vector<unsigned>{32771}));
}

TEST_F(MenuOwnerTest, TheKeyTextIsShownRightAligned) {
  // The same popup drawn with and without the key text differs only on its right side.
  CommandMenu plain;
  plain.Load({MenuEntry::Item(57601, "&Open..."), MenuEntry::Item(57607, "&Print...")});
  CommandMenu keyed;
  keyed.Load({MenuEntry::Item(57601, "&Open...\tCtrl+O"), MenuEntry::Item(57607, "&Print...")});
  // The key text would otherwise make its menu wider, and the two pictures could not be compared
  // pixel by pixel.
  keyed.Menu()->setFixedWidth(300);
  plain.Menu()->setFixedWidth(300);
  const QImage withKey = keyed.Menu()->grab().toImage();
  const QImage without = plain.Menu()->grab().toImage();
  ASSERT_EQ(withKey.size(), without.size());
  const int firstRow = keyed.Menu()->actionGeometry(keyed.Menu()->actions().at(0)).top();
  const int lastRow = keyed.Menu()->actionGeometry(keyed.Menu()->actions().at(0)).bottom();
  // Starts at the full width as the mark for no difference. If the key text were not drawn it
  // would stay 300 and fail the last check; a difference in the left half would fail the one
  // before.
  int leftmost = withKey.width();
  for (int y = firstRow; y <= lastRow; ++y) {
    for (int x = 0; x < withKey.width(); ++x) {
      if (withKey.pixel(x, y) != without.pixel(x, y)) leftmost = std::min(leftmost, x);
    }
  }
  EXPECT_GT(leftmost, 150);
  EXPECT_LT(leftmost, withKey.width());
}

}  // namespace
}  // namespace valdo::ui
