/*
 * Runs popups through CommandMenu::TrackPopup, which blocks until the menu closes and answers the
 * chosen id, or 0 when it is dismissed. Since the caller is held up, the input comes from timers
 * set beforehand that fire while the menu is open. The tests follow keys, mnemonics and a mouse
 * click to the answered id and to the optional target.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "testmenus.h"
#include "ui/menu/commandmenu.h"

namespace valdo::ui {
namespace {

using testing::ContextMenus;
using testing::MainMenu;

struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Tracks the menu and presses the keys into whichever popup is open; a menu still open after
// the keys is closed, so a failing test cannot hang.
unsigned TrackWithKeys(CommandMenu& menu, std::vector<Key> keys, const CommandHandler& target = nullptr) {
  // Must be set before TrackPopup: a timer of 0 ms waits for the next event loop, which is the one
  // the open menu runs.
  QTimer::singleShot(0, [keys] {
    for (const Key& key : keys) {
      // Looked up again for each key because the active popup changes as a nested one opens. None
      // left means an earlier key closed the menu, and the remaining keys are dropped.
      QWidget* popup = QApplication::activePopupWidget();
      if (popup == nullptr) return;
      QTest::keyClick(popup, key.key, key.modifiers);
    }
  });
  QTimer::singleShot(2000, [] {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  return menu.TrackPopup(QPoint(40, 40), target);
}

TEST(TrackPopupTest, DownTwiceAndReturnAnswersTheSecondItem) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  // No item is selected when the popup opens: the first Down selects the first item.
  EXPECT_EQ(TrackWithKeys(*menu.SubMenu(24), {{Qt::Key_Down}, {Qt::Key_Return}}), 32961u);
  EXPECT_EQ(TrackWithKeys(*menu.SubMenu(24), {{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Return}}), 32964u);
}

TEST(TrackPopupTest, EscapeAnswersZero) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  EXPECT_EQ(TrackWithKeys(*menu.SubMenu(24), {{Qt::Key_Down}, {Qt::Key_Escape}}), 0u);
}

TEST(TrackPopupTest, MnemonicChoosesItsItem) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  // R is the mnemonic of "&Requirement List"; W is that of "Ne&w Package...", where it stands
  // inside the word.
  EXPECT_EQ(TrackWithKeys(*menu.SubMenu(0), {{Qt::Key_R}}), 32789u);
  EXPECT_EQ(TrackWithKeys(*menu.SubMenu(0), {{Qt::Key_W}}), 32836u);
}

TEST(TrackPopupTest, TheChosenIdGoesToTheTargetAndNotToTheHandler) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  std::vector<unsigned> handled;
  menu.SetCommandHandler([&](unsigned id) { handled.push_back(id); });
  std::vector<unsigned> sent;
  const unsigned id = TrackWithKeys(*menu.SubMenu(0), {{Qt::Key_E}}, [&](unsigned chosen) { sent.push_back(chosen); });
  // A handler call might still be queued, so the events are run before handled is checked to be
  // empty.
  QCoreApplication::processEvents();
  EXPECT_EQ(id, 32915u);
  EXPECT_EQ(sent, (std::vector<unsigned>{32915}));
  EXPECT_TRUE(handled.empty());
  // Dismissed: nothing is sent.
  EXPECT_EQ(TrackWithKeys(*menu.SubMenu(0), {{Qt::Key_Escape}}, [&](unsigned chosen) { sent.push_back(chosen); }), 0u);
  EXPECT_EQ(sent.size(), 1u);
}

TEST(TrackPopupTest, GreyedItemCannotBeChosen) {
  CommandMenu menu;
  menu.Load(MainMenu());
  menu.SetCommandStateProvider([](unsigned id) -> std::optional<CommandState> {
    if (id == 57607) return CommandState{false, std::nullopt};
    return std::nullopt;
  });
  // Its mnemonic does nothing and the keys pass over it: Down Down Down goes past Open to Reload.
  EXPECT_EQ(TrackWithKeys(*menu.SubMenu(0), {{Qt::Key_P}, {Qt::Key_Escape}}), 0u);
  // The state given at opening stays after the menu has closed.
  EXPECT_FALSE(menu.IsEnabled(57607));
  // The stops are "&New Project...", "&Open..." and "&Reload"; the separator and the greyed
  // "&Print..." between the last two are passed over.
  EXPECT_EQ(TrackWithKeys(*menu.SubMenu(0), {{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Return}}),
            32771u);
}

TEST(TrackPopupTest, AClickAnswersTheItemUnderTheMouse) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  CommandMenu* header = menu.SubMenu(24);
  QTimer::singleShot(0, [header] {
    // The geometry is read inside the timer, when the popup is already open and laid out. Action 2
    // is "Invert", id 32962.
    QMenu* popup = header->Menu();
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier,
                      popup->actionGeometry(popup->actions().at(2)).center());
  });
  QTimer::singleShot(2000, [header] { header->Menu()->close(); });
  EXPECT_EQ(header->TrackPopup(QPoint(40, 40)), 32962u);
}

TEST(TrackPopupTest, ItemsOfANestedPopupAreAnswered) {
  CommandMenu menu;
  menu.Load(ContextMenus());
  menu.Enable(32980, true);
  // The resource greys 32980, so it is enabled first. Up with nothing selected goes to the last
  // entry, "More", Right opens it, and N then reaches the nested popup.
  EXPECT_EQ(TrackWithKeys(*menu.SubMenu(25), {{Qt::Key_Up}, {Qt::Key_Right}, {Qt::Key_N}}), 32980u);
}

}  // namespace
}  // namespace valdo::ui
