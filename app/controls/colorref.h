// Colours of the program's controls: COLORREF numbers as the options store them, and the
// system colours the controls name, read from the application's palette.
//
// A COLORREF is 0x00BBGGRR; the options keep colours in that form (ModifiedBkColor, status
// colours), so it is converted to QColor only where a widget paints. A system colour is read
// from the palette at the moment it is asked for, as the controls read them: most at their
// construction. GUI thread only (the application palette).
#pragma once

#include <QColor>
#include <cstdint>

class QPalette;

namespace dorvane {

using COLORREF = uint32_t;

inline constexpr COLORREF kWhite = 0xFFFFFF;
inline constexpr COLORREF kBlack = 0x000000;

QColor ColorRefToQColor(COLORREF color);
COLORREF QColorToColorRef(const QColor& color);

// The system colours the controls use.
enum class SystemColor {
  Window,         // Base
  WindowText,     // Text
  ButtonFace,     // Button
  ButtonText,     // ButtonText
  ButtonShadow,   // Mid
  ButtonHighlight,  // Light
  DarkShadow3D,   // Shadow
  Light3D,        // Midlight
  Highlight,      // Highlight
  HighlightText,  // HighlightedText
  GrayText,       // disabled Text
};

// From the application's palette; `palette` for another one.
QColor GetSysColor(SystemColor which);
QColor GetSysColor(SystemColor which, const QPalette& palette);
COLORREF GetSysColorRef(SystemColor which);

}  // namespace dorvane

namespace dorvane {

enum class ControlColor;

// A named colour of the control rules: system colours from the application's palette,
// Marking and Item as given, ItemComplement the item's colour inverted within 24 bits.
QColor ResolveControlColor(ControlColor which, const QColor& marking, const QColor& item);

}  // namespace dorvane
