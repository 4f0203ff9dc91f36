#include "controls/colorstatic.h"

namespace dorvane {

CColorStatic::CColorStatic(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAutoFillBackground(true);
}

void CColorStatic::SetTextColor(COLORREF color) { text_ = color; }

void CColorStatic::paintEvent(QPaintEvent* event) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, ColorRefToQColor(text_));
  p.setColor(QPalette::Window, GetSysColor(SystemColor::Window));
  if (p != palette()) setPalette(p);
  QLabel::paintEvent(event);
}

}  // namespace dorvane
