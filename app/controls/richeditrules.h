// The decisions of the rich-text pane (CXRichEditCtrl) apart from its widgets: which context
// menu items are greyed, which toolbar buttons an enabling leaves enabled, which control
// command a toolbar button or menu item sends, and which keys belong to the host window.
// Command numbers are the program's resource ids; the control's own numbers are those of
// richtextcommands.h.
#pragma once

#include <Qt>
#include <array>
#include <functional>

namespace dorvane::richedit {

// Toolbar buttons (bitmap 133) and context menu items (menu 135).
enum Command : unsigned {
  kToolBold = 1435,
  kToolItalic = 1436,
  kToolUnderline = 1437,
  kToolTextColor = 1438,
  kToolBullets = 1439,
  kToolNumbering = 1440,
  kMenuCut = 32925,
  kMenuCopy = 32926,
  kMenuPaste = 32927,
  kMenuDelete = 32928,
  kChangeFont = 32929,  // toolbar and menu
  kMenuBold = 32940,
  kMenuItalic = 32941,
  kMenuUnderline = 32942,
  kMenuColor = 32943,
  kMenuPasteSpecial = 32981,
  kInsertObject = 693,
  kInsertTable = 694,  // toolbar and menu
  kInsertRow = 695,
  kDeleteCells = 698,
  kInsertColumn = 704,
  kCenter = 657,
  kRight = 658,
  kLeft = 663,
};

// The eight buttons the read-only and enabling rules switch, in that order.
inline constexpr std::array<unsigned, 8> kSwitchedToolbarButtons = {
    kToolBold, kToolItalic, kToolUnderline, kToolTextColor, kToolBullets, kToolNumbering, kChangeFont, kInsertTable};

// A switched button's state: as asked, but change font and insert table stay disabled while
// bUseExFormat is 0.
bool ToolbarButtonEnabled(unsigned button, bool requested, int useExFormat);

struct MenuContext {
  bool outsideControl = false;
  bool hasSelection = false;
  bool readOnly = false;
  bool canPastePlainText = false;         // rich-edit mode's paste
  std::function<bool(int)> accepts;       // outside-control mode: the control takes that command now
};
// Whether the context menu item is greyed.
bool MenuItemGreyed(unsigned item, const MenuContext& context);

// The control command a button or item sends in outside-control mode; 0 for none.
int OutsideControlCommand(unsigned command);

// The host's accelerators (table 293): Ctrl+N 32800, Ctrl+U 32914, Ctrl+F1 to Ctrl+F10 30020
// to 30029; 0 for any other key.
unsigned HostAcceleratorCommand(int key, Qt::KeyboardModifiers modifiers);
// Keys the host handles itself even inside the editor: Ctrl+Tab and Alt with a character.
bool HostHandlesKey(int key, Qt::KeyboardModifiers modifiers, bool hasText);

}  // namespace dorvane::richedit
