// The list control's drag and key rules: the drag-state bits of every event.
#include <gtest/gtest.h>

#include "lists/listctrlrules.h"

namespace dorvane {
namespace {

using M = ListCtrlMessage;
// Feeds mouse and key events straight into the list control's rules, with no window behind them,
// and checks the reactions that come back. The rules work on the caller's own state word: moves
// and keys change its modifier bits, and a drop, a menu or a cancel sets it to 0. The messages
// sent during a drag carry that word.
constexpr int kListDrag = 3;

// In the last row the move sets Shift but the button goes up with Ctrl, so the drop carries 3 |
// 0x200 and no trace of 0x100.
TEST(ListCtrlRules, ADropCarriesTheModifiersOfTheButtonUpWhateverTheMovesSet) {
  struct Row {
    const char* name;
    bool moveShift, moveCtrl, upShift, upCtrl;
    int drop;
  } rows[] = {
      {"plain", false, false, false, false, kListDrag},
      {"shift", false, false, true, false, kListDrag | 0x100},
      {"ctrl", false, false, false, true, kListDrag | 0x200},
      {"both", false, false, true, true, kListDrag | 0x300},
      {"moves_with_both_then_none", true, true, false, false, kListDrag},
      {"moves_with_shift_then_ctrl", true, false, false, true, kListDrag | 0x200},
  };
  for (const Row& r : rows) {
    // The right button bit is set at the start, yet the expected drop values are without it.
    int state = kListDrag | kDragRightButton;
    CDorvaneListCtrlRules rules(state);
    ListCtrlReaction move = rules.OnMouseMove(true, false, r.moveShift, r.moveCtrl);
    ASSERT_EQ(move.sent.size(), 1u) << r.name;
    EXPECT_EQ(move.sent[0].message, UM_DRAG_OVER) << r.name;
    ListCtrlReaction up = rules.OnLButtonUp(r.upShift, r.upCtrl);
    EXPECT_EQ(up.sent, (std::vector<M>{{UM_DROP, r.drop}})) << r.name;
    EXPECT_TRUE(up.arrowCursor) << r.name;
    EXPECT_EQ(state, 0) << r.name;
  }
}

TEST(ListCtrlRules, BothButtonsCancelTheDragAndTheNextButtonUpDropsNothing) {
  int state = kListDrag;
  CDorvaneListCtrlRules rules(state);
  ListCtrlReaction move = rules.OnMouseMove(true, true, true, false);
  EXPECT_TRUE(move.arrowCursor);
  // This last drag-over carries 0, without the Shift passed in, since the drag is already over.
  EXPECT_EQ(move.sent, (std::vector<M>{{UM_DRAG_OVER, 0}}));
  EXPECT_EQ(state, 0);
  EXPECT_TRUE(rules.OnLButtonUp(true, false).sent.empty());
  EXPECT_TRUE(rules.OnRButtonUp().kitHandles);
}

TEST(ListCtrlRules, KeysDuringADragSetAndClearTheModifiers) {
  int state = kListDrag;
  CDorvaneListCtrlRules rules(state);
  EXPECT_EQ(rules.OnKeyDown(kKeyShift).sent,
            (std::vector<M>{{UM_DRAG_KEYSTATE, kListDrag | 0x100}, {valdo::win::WM_KEYDOWN, kKeyShift}}));
  rules.OnKeyDown(kKeyControl);
  EXPECT_EQ(state, kListDrag | 0x300);
  // The word is 0x303 here; releasing Shift alone takes it to 3, so Ctrl has to be pressed again
  // below.
  EXPECT_EQ(rules.OnKeyUp(kKeyShift).sent, (std::vector<M>{{UM_DRAG_KEYSTATE, kListDrag}})) << "both bits go";
  // The comma operator finishes the key press before the button goes up, so the menu message
  // carries the Ctrl bit.
  ListCtrlReaction menu = (rules.OnKeyDown(kKeyControl), rules.OnRButtonUp());
  EXPECT_EQ(menu.sent, (std::vector<M>{{UM_DRAG_DROP_MENU, kListDrag | 0x200}}));
  EXPECT_FALSE(menu.kitHandles);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(rules.OnKeyDown('A').sent, (std::vector<M>{{valdo::win::WM_KEYDOWN, 'A'}})) << "every key reaches the window";
  EXPECT_TRUE(rules.OnKeyUp(kKeyShift).sent.empty());
}

// Each refusal differs from the accepted call in one argument.
TEST(ListCtrlRules, EnterOpensTheFocusedRowOnlyOutsideAnEditAndWithoutCtrl) {
  EXPECT_TRUE(CDorvaneListCtrlRules::EnterOpensRow(kKeyReturn, false, false, true, true));
  EXPECT_FALSE(CDorvaneListCtrlRules::EnterOpensRow(kKeyReturn, true, false, true, true)) << "during an edit";
  EXPECT_FALSE(CDorvaneListCtrlRules::EnterOpensRow(kKeyReturn, false, true, true, true)) << "Ctrl+Enter";
  EXPECT_FALSE(CDorvaneListCtrlRules::EnterOpensRow(kKeyReturn, false, false, false, true));
  EXPECT_FALSE(CDorvaneListCtrlRules::EnterOpensRow(kKeyReturn, false, false, true, false));
  EXPECT_FALSE(CDorvaneListCtrlRules::EnterOpensRow('A', false, false, true, true));
}

}  // namespace
}  // namespace dorvane
