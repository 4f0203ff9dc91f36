/*
 * Builds menu descriptions as trees of plain values and splits item texts at their tab. The
 * factories fill a default MenuEntry, a popup holding its nested entries itself, and MenuLabel and
 * MenuKeyText cut one text into caption and key text.
 */
#include "ui/menu/menuresource.h"

namespace valdo::ui {

MenuEntry MenuEntry::Item(unsigned id, const QString& text, unsigned flags) {
  MenuEntry entry;
  entry.id = id;
  entry.text = text;
  entry.flags = flags;
  return entry;
}

MenuEntry MenuEntry::Separator() {
  MenuEntry entry;
  entry.kind = Kind::Separator;
  return entry;
}

MenuEntry MenuEntry::Popup(const QString& text, std::vector<MenuEntry> entries, unsigned flags) {
  MenuEntry entry;
  entry.kind = Kind::Popup;
  entry.text = text;
  entry.flags = flags;
  entry.entries = std::move(entries);
  return entry;
}

// Compares the whole text, "&" and case included, and looks only at the top level. The first match
// wins; the pointer lasts until entries is changed.
const MenuEntry* MenuResource::FindPopup(const QString& caption) const {
  for (const MenuEntry& entry : entries) {
    if (entry.kind == MenuEntry::Kind::Popup && entry.text == caption) return &entry;
  }
  return nullptr;
}

QString MenuLabel(const QString& text) {
  const qsizetype tab = text.indexOf(u'\t');
  return tab < 0 ? text : text.left(tab);
}

QString MenuKeyText(const QString& text) {
  // "&Open...\tCtrl+O" yields "Ctrl+O"; a text without a tab yields an empty string.
  const qsizetype tab = text.indexOf(u'\t');
  return tab < 0 ? QString() : text.mid(tab + 1);
}

}  // namespace valdo::ui
