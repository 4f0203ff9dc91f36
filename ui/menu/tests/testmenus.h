// Menu resources and toolbar images made by the tests, in the shape of the program's own.
#pragma once

#include <QColor>
#include <QImage>
#include <array>

#include "ui/images/imagemanager.h"
#include "ui/images/imagestrip.h"
#include "ui/menu/menuresource.h"

namespace valdo::ui::testing {

// A context-menu resource with 26 popups "n:name"; 0 and 24 hold what the program's do.
inline MenuResource ContextMenus() {
  MenuResource resource;
  resource.id = 132;
  for (int n = 0; n < 26; ++n) {
    resource.entries.push_back(MenuEntry::Popup(QStringLiteral("%1:popup_%1").arg(n),
                                                {MenuEntry::Item(40000 + n, "&Filler")}));
  }
  resource.entries[0] = MenuEntry::Popup(
      "0:tree_package_popup",
      {MenuEntry::Item(32846, "&Properties..."), MenuEntry::Item(32977, "Apply/Release User Lock..."),
       MenuEntry::Separator(), MenuEntry::Item(32836, "Ne&w Package..."),
       MenuEntry::Item(32800, "&New Requirement..."), MenuEntry::Separator(),
       MenuEntry::Item(32789, "&Requirement List"), MenuEntry::Item(32915, "&Expand All"),
       MenuEntry::Item(32916, "&Collapse All"), MenuEntry::Separator(), MenuEntry::Item(32848, "Delete")});
  resource.entries[24] = MenuEntry::Popup(
      "24:List_CheckBox_header_popup",
      {MenuEntry::Item(32961, "Check All"), MenuEntry::Item(32964, "Clear All"),
       MenuEntry::Item(32962, "Invert"), MenuEntry::Item(32963, "Check Editable")});
  resource.entries[25] = MenuEntry::Popup(
      "25:List_RequirementID_header_popup",
      {MenuEntry::Item(32978, "Sort as Number", kMenuChecked), MenuEntry::Item(32979, "Sort as String"),
       MenuEntry::Popup("More", {MenuEntry::Item(32980, "&Nested", kMenuGrayed)})});
  return resource;
}

// A main menu with a File popup that carries keys.
inline MenuResource MainMenu() {
  MenuResource resource;
  resource.id = 128;
  resource.entries = {
      MenuEntry::Popup("&File", {MenuEntry::Item(32904, "&New Project..."),
                                 MenuEntry::Item(57601, "&Open...\tCtrl+O"), MenuEntry::Separator(),
                                 MenuEntry::Item(57607, "&Print...\tCtrl+P"),
                                 MenuEntry::Item(32771, "&Reload"), MenuEntry::Separator(),
                                 MenuEntry::Item(57665, "E&xit")}),
      MenuEntry::Popup("&Edit", {MenuEntry::Item(57634, "&Copy\tCtrl+C")}),
  };
  return resource;
}

inline QColor ButtonColour(int index) { return QColor(20 + 50 * index, 200, 40); }

// A toolbar of three buttons that shares Check All and Invert with the header popup; its
// background is the toolbar's transparent colour.
inline ImageManager SharedToolbarImages() {
  QImage strip(48, 15, QImage::Format_RGB32);
  strip.fill(QColor(192, 192, 192));
  for (int i = 0; i < 3; ++i) {
    for (int y = 3; y < 12; ++y) {
      for (int x = 3; x < 13; ++x) strip.setPixelColor(i * 16 + x, y, ButtonColour(i));
    }
  }
  ImageManager images;
  const std::array<unsigned, 4> buttons = {32961, 0, 32962, 32806};
  images.AddToolbar(ImageStrip(strip, 16).WithTransparentColor(QColor(192, 192, 192)), buttons);
  return images;
}

}  // namespace valdo::ui::testing
