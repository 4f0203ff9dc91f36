/*
 * Converts between COLORREF numbers and QColor, and turns the names used by the control rules into
 * colours. GetSysColor maps a system colour to a palette role, and GetSysColorRef gives the same
 * colour as a number. ResolveControlColor goes through GetSysColor for system names and otherwise
 * picks from the two colours its caller passes in.
 */
#include "controls/colorref.h"

#include <QGuiApplication>
#include <QPalette>

namespace dorvane {

// Red sits in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255. Bits above the 24th
// are ignored.
QColor ColorRefToQColor(COLORREF color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

COLORREF QColorToColorRef(const QColor& color) {
  // A QColor may be held in another model such as HSV, so it is brought to RGB before its parts
  // are read. Alpha is dropped.
  const QColor rgb = color.toRgb();
  return static_cast<COLORREF>(rgb.red()) | (static_cast<COLORREF>(rgb.green()) << 8) |
         (static_cast<COLORREF>(rgb.blue()) << 16);
}

// The Active group is used even while the window is inactive, so these colours do not change with
// activation; GrayText alone comes from the Disabled group.
QColor GetSysColor(SystemColor which, const QPalette& p) {
  switch (which) {
    case SystemColor::Window: return p.color(QPalette::Active, QPalette::Base);
    case SystemColor::WindowText: return p.color(QPalette::Active, QPalette::Text);
    case SystemColor::ButtonFace: return p.color(QPalette::Active, QPalette::Button);
    case SystemColor::ButtonText: return p.color(QPalette::Active, QPalette::ButtonText);
    case SystemColor::ButtonShadow: return p.color(QPalette::Active, QPalette::Mid);
    case SystemColor::ButtonHighlight: return p.color(QPalette::Active, QPalette::Light);
    case SystemColor::DarkShadow3D: return p.color(QPalette::Active, QPalette::Shadow);
    case SystemColor::Light3D: return p.color(QPalette::Active, QPalette::Midlight);
    case SystemColor::Highlight: return p.color(QPalette::Active, QPalette::Highlight);
    case SystemColor::HighlightText: return p.color(QPalette::Active, QPalette::HighlightedText);
    case SystemColor::GrayText: return p.color(QPalette::Disabled, QPalette::Text);
  }
  return Qt::black;
}

QColor GetSysColor(SystemColor which) { return GetSysColor(which, QGuiApplication::palette()); }

COLORREF GetSysColorRef(SystemColor which) { return QColorToColorRef(GetSysColor(which)); }

}  // namespace dorvane

#include "controls/controlrules.h"

namespace dorvane {

QColor ResolveControlColor(ControlColor which, const QColor& marking, const QColor& item) {
  switch (which) {
    case ControlColor::Window: return GetSysColor(SystemColor::Window);
    case ControlColor::WindowText: return GetSysColor(SystemColor::WindowText);
    case ControlColor::ButtonFace: return GetSysColor(SystemColor::ButtonFace);
    case ControlColor::Highlight: return GetSysColor(SystemColor::Highlight);
    case ControlColor::HighlightText: return GetSysColor(SystemColor::HighlightText);
    case ControlColor::GrayText: return GetSysColor(SystemColor::GrayText);
    case ControlColor::Marking: return marking;
    case ControlColor::Item: return item;
    case ControlColor::ItemComplement:
      // The complement is worked out on the number, hence the way there and back: red 128 with no
      // green or blue becomes red 127, green 255 and blue 255.
      return ColorRefToQColor(ComplementColorRef(QColorToColorRef(item)));
  }
  return item;
}

}  // namespace dorvane
