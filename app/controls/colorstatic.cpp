/*
 * Paints a label's text in its stored colour on the window colour, leaving the style out of it.
 */
#include "controls/colorstatic.h"

#include <QPainter>

namespace dorvane {

CColorStatic::CColorStatic(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void CColorStatic::SetTextColor(COLORREF color) { text_ = color; }

void CColorStatic::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), GetSysColor(SystemColor::Window));
  p.setPen(ColorRefToQColor(text_));
  // Wrapping is not part of alignment() and needs its own flag.
  p.drawText(contentsRect(), static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
}

}  // namespace dorvane

#include "moc_colorstatic.cpp"
