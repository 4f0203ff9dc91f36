// The program's menus as data: what a menu resource holds.
//
// An entry is a command item (its id and text), a separator, or a popup (a caption and its own
// entries). A text carries its mnemonic as "&" before the letter ("&&" for an ampersand) and
// may carry, after a tab, the text of the key that runs the command ("&Open...\tCtrl+O"); the
// key itself belongs to the window's accelerator table, the menu only shows it. The popups of a
// context-menu resource are captioned "n:name" ("24:List_CheckBox_header_popup") and are found
// by position or by that caption.
//
// Plain values; the program defines its resources as tables of these.
#pragma once

#include <QString>
#include <vector>

namespace valdo::ui {

// Flags of an item as the resource gives it.
enum MenuItemFlag : unsigned {
  kMenuGrayed = 0x1,
  kMenuChecked = 0x2,
};

struct MenuEntry {
  enum class Kind { Item, Separator, Popup };

  Kind kind = Kind::Item;
  unsigned id = 0;  // 0 for separators and popups
  QString text;
  unsigned flags = 0;              // MenuItemFlag
  std::vector<MenuEntry> entries;  // a popup's entries

  static MenuEntry Item(unsigned id, const QString& text, unsigned flags = 0);
  static MenuEntry Separator();
  static MenuEntry Popup(const QString& text, std::vector<MenuEntry> entries, unsigned flags = 0);
};

struct MenuResource {
  unsigned id = 0;
  std::vector<MenuEntry> entries;

  // The top-level popup with exactly this caption; nullptr when there is none.
  const MenuEntry* FindPopup(const QString& caption) const;
};

// The parts of an item text: the label before the tab, the key text after it (empty when none).
QString MenuLabel(const QString& text);
QString MenuKeyText(const QString& text);

}  // namespace valdo::ui
