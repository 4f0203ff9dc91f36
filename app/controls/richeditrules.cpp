/*
 * Answers the rich-text pane's questions as plain functions of their arguments, with no state kept
 * between calls. OutsideControlCommand translates the program's command numbers into the
 * control's, and MenuItemGreyed uses that translation when it asks the control whether it takes a
 * command now. The two key functions sort out which keystrokes belong to the host.
 */
#include "controls/richeditrules.h"

#include "ui/richtext/richtextcommands.h"

namespace dorvane::richedit {

namespace rt = valdo::ui;

bool ToolbarButtonEnabled(unsigned button, bool requested, int useExFormat) {
  // The format flag can only hold a button back; it does not enable one that was not requested.
  if (useExFormat == 0 && (button == kChangeFont || button == kInsertTable)) return false;
  return requested;
}

int OutsideControlCommand(unsigned command) {
  switch (command) {
    case kToolBold:
    case kMenuBold: return rt::kCommandBold;
    case kToolItalic:
    case kMenuItalic: return rt::kCommandItalic;
    case kToolUnderline:
    case kMenuUnderline: return rt::kCommandUnderline;
    case kToolTextColor:
    case kMenuColor: return rt::kCommandTextColor;
    case kToolBullets: return rt::kCommandBullets;
    case kToolNumbering: return rt::kCommandNumbering;
    case kChangeFont: return rt::kCommandChangeFont;
    case kMenuCopy: return rt::kCommandCopy;
    case kMenuCut: return rt::kCommandCut;
    case kMenuDelete: return rt::kCommandDelete;
    case kMenuPaste: return rt::kCommandPaste;
    case kMenuPasteSpecial: return rt::kCommandPasteSpecial;
    case kInsertObject:
    case kInsertTable:
    case kInsertRow:
    case kDeleteCells:
    case kInsertColumn:
    case kCenter:
    case kRight:
    case kLeft: return static_cast<int>(command);  // the same number
    default: return 0;
  }
}

bool MenuItemGreyed(unsigned item, const MenuContext& c) {
  const auto accepts = [&](unsigned command) {
    // A context without an accepts function counts as a refusal, so the items that ask stay
    // greyed.
    return c.accepts && c.accepts(OutsideControlCommand(command));
  };
  switch (item) {
    case kMenuCopy:
    case kMenuCut:
    case kMenuDelete:
    case kMenuBold:
    case kMenuItalic:
    case kMenuUnderline:
    case kMenuColor: return !c.hasSelection || c.readOnly;
    case kMenuPaste:
      // The mode decides who is asked: the control through accepts, or the plain-text paste flag.
      return c.readOnly || (c.outsideControl ? !accepts(kMenuPaste) : !c.canPastePlainText);
    case kMenuPasteSpecial:
    case kInsertTable:
    case kInsertRow:
    case kInsertColumn:
    case kDeleteCells:
    case kInsertObject:
    case kLeft:
    case kRight:
    case kCenter: return !c.outsideControl || c.readOnly || !accepts(item);
    case kChangeFont: return !c.outsideControl || c.readOnly;
    default: return false;
  }
}

unsigned HostAcceleratorCommand(int key, Qt::KeyboardModifiers modifiers) {
  // The comparison is exact apart from the keypad bit, so Ctrl+Shift+N gives 0.
  if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier) return 0;
  if (key == Qt::Key_N) return 32800;
  if (key == Qt::Key_U) return 32914;
  // Qt numbers the function keys in sequence: Ctrl+F3 is 30020 + 2 = 30022.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F10) return 30020 + static_cast<unsigned>(key - Qt::Key_F1);
  return 0;
}

bool HostHandlesKey(int key, Qt::KeyboardModifiers modifiers, bool hasText) {
  // Qt reports Shift+Tab as Key_Backtab, so Ctrl+Shift+Tab is caught as well.
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (modifiers & Qt::ControlModifier)) return true;
  // Ctrl together with Alt is left to the editor, since AltGr can arrive that way on Windows and
  // types characters.
  return (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier) && hasText;
}

}  // namespace dorvane::richedit
