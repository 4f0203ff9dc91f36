// The rich-text pane's greying, toolbar and key rules.
#include <gtest/gtest.h>

#include <set>

#include "controls/richeditrules.h"

using namespace dorvane::richedit;

namespace {

// The universe that Greyed probes: an id missing here can never show up as greyed, so a new menu
// item must be added for the set comparisons below to cover it.
const std::set<unsigned> kAllItems = {kMenuCopy, kMenuCut,       kMenuDelete,  kMenuBold,  kMenuItalic,
                                      kMenuUnderline, kMenuColor, kMenuPaste,  kMenuPasteSpecial,
                                      kChangeFont, kInsertTable, kInsertRow,   kInsertColumn, kDeleteCells,
                                      kInsertObject, kLeft,       kRight,       kCenter};
// The items that need a selection. The other eleven in kAllItems, among them paste, font and the
// table commands, must stay enabled without one.
const std::set<unsigned> kSelectionItems = {kMenuCopy,   kMenuCut,       kMenuDelete, kMenuBold,
                                            kMenuItalic, kMenuUnderline, kMenuColor};

// Puts each id of kAllItems to MenuItemGreyed, so one set comparison checks the items that must be
// grey and those that must not.
std::set<unsigned> Greyed(const MenuContext& c) {
  std::set<unsigned> out;
  for (unsigned id : kAllItems)
    if (MenuItemGreyed(id, c)) out.insert(id);
  return out;
}

}  // namespace

TEST(RichEditMenu, RichEditModeAlwaysGreysWhatOnlyTheOutsideControlDoes) {
  MenuContext c;
  c.hasSelection = true;
  c.canPastePlainText = true;
  // Accepts everything, yet ten items still come out grey, which shows that the mode alone decides
  // them. What stays enabled is the seven selection items plus kMenuPaste.
  c.accepts = [](int) { return true; };  // not asked in this mode
  EXPECT_EQ(Greyed(c), (std::set<unsigned>{kMenuPasteSpecial, kChangeFont, kInsertTable, kInsertRow, kInsertColumn,
                                           kDeleteCells, kInsertObject, kLeft, kRight, kCenter}));
}

TEST(RichEditMenu, ReadOnlyGreysCopyTooAndNoSelectionGreysTheSeven) {
  MenuContext readOnly;
  readOnly.outsideControl = true;
  readOnly.hasSelection = true;
  readOnly.readOnly = true;
  readOnly.accepts = [](int) { return true; };
  EXPECT_EQ(Greyed(readOnly), kAllItems);

  // The copy keeps outsideControl and the accepting callback, so the two flags changed below are
  // the only difference from the case above.
  MenuContext noSelection = readOnly;
  noSelection.readOnly = false;
  noSelection.hasSelection = false;
  EXPECT_EQ(Greyed(noSelection), kSelectionItems);
}

TEST(RichEditMenu, OutsideControlAsksTheControlPerCommand) {
  MenuContext c;
  c.outsideControl = true;
  c.hasSelection = true;
  std::set<int> asked;
  // Records each command number before answering, so the test can tell a command that was asked
  // and accepted from one that was never asked.
  c.accepts = [&](int command) {
    asked.insert(command);
    return command != 630 && command != 694;  // no paste, no new table (the caret is in one)
  };
  // The two refused numbers come back as menu ids: 630 greys kMenuPaste and 694 greys
  // kInsertTable.
  EXPECT_EQ(Greyed(c), (std::set<unsigned>{kMenuPaste, kInsertTable}));
  EXPECT_TRUE(asked.count(630) && asked.count(631) && asked.count(693) && asked.count(657));
}

TEST(RichEditToolbar, FontAndTableStayDisabledWithoutTheExtendedFormat) {
  for (unsigned button : kSwitchedToolbarButtons) {
    // Only these two buttons depend on the third argument. For the rest 0 and 1 give the same
    // answer, and a false second argument disables them all.
    const bool special = button == kChangeFont || button == kInsertTable;
    EXPECT_EQ(ToolbarButtonEnabled(button, true, 0), !special) << button;
    EXPECT_TRUE(ToolbarButtonEnabled(button, true, 1)) << button;
    EXPECT_FALSE(ToolbarButtonEnabled(button, false, 1)) << button;
  }
}

TEST(RichEditKeys, HostAcceleratorsAndHostKeys) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    // An id of 0 means the key is no host accelerator. Modifiers must match exactly: Ctrl+N gives
    // 32800, while Ctrl+Shift+N and a plain N give 0.
    unsigned id;
  } cases[] = {
      {Qt::Key_N, Qt::ControlModifier, 32800},     {Qt::Key_U, Qt::ControlModifier, 32914},
      {Qt::Key_F1, Qt::ControlModifier, 30020},    {Qt::Key_F10, Qt::ControlModifier, 30029},
      {Qt::Key_F11, Qt::ControlModifier, 0},       {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, 0},
      {Qt::Key_N, Qt::NoModifier, 0},              {Qt::Key_B, Qt::ControlModifier, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HostAcceleratorCommand(c.key, c.mods), c.id) << c.key;
  EXPECT_TRUE(HostHandlesKey(Qt::Key_Tab, Qt::ControlModifier, false));
  // Qt reports Shift+Tab as Key_Backtab, so the backward direction needs its own case beside
  // Key_Tab.
  EXPECT_TRUE(HostHandlesKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false));
  EXPECT_TRUE(HostHandlesKey(Qt::Key_F, Qt::AltModifier, true));
  EXPECT_FALSE(HostHandlesKey(Qt::Key_Tab, Qt::NoModifier, true));
  EXPECT_FALSE(HostHandlesKey(Qt::Key_F, Qt::NoModifier, true));
  EXPECT_EQ(OutsideControlCommand(kMenuBold), 648);
  EXPECT_EQ(OutsideControlCommand(kToolNumbering), 748);
  EXPECT_EQ(OutsideControlCommand(kInsertColumn), 704);
  // An id without a counterpart in the control maps to 0.
  EXPECT_EQ(OutsideControlCommand(12345), 0);
}
