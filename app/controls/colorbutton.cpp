/*
 * Lets the style draw only the button's bevel, then paints the colour face, the text and the focus
 * frame over it. The setters store a colour and repaint, and the paint leaves its face rectangle
 * for InnerRect to report.
 */
#include "controls/colorbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace dorvane {

CColorButton::CColorButton(QWidget* parent) : CColorButton(QString(), parent) {}

CColorButton::CColorButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent),
      face_(GetSysColorRef(SystemColor::ButtonFace)),
      text_(GetSysColorRef(SystemColor::ButtonText)) {}

bool CColorButton::SetBkColor(COLORREF color) {
  face_ = color;
  repaint();
  return true;
}

bool CColorButton::SetTextColor(COLORREF color) {
  text_ = color;
  repaint();
  return true;
}

void CColorButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // With text and icon cleared, the style draws no label that the face would cover.
  option.text.clear();
  option.icon = QIcon();
  p.drawControl(QStyle::CE_PushButtonBevel, option);

  const bool down = isDown() || isChecked();
  QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  // Contents of 80 x 20 at 0,0 become a face of 76 x 17 at 1,1; a pressed or checked button moves
  // it by one more pixel.
  r.adjust(1, 1, -3, -2);
  if (down) r.translate(1, 1);
  p.fillRect(r, ColorRefToQColor(face_));
  inner_ = r;

  if (!text().isEmpty()) {
    QPalette palette = option.palette;
    palette.setColor(QPalette::ButtonText, ColorRefToQColor(text_));
    p.drawItemText(r, Qt::AlignCenter | Qt::TextShowMnemonic, palette, isEnabled(), text(),
                   QPalette::ButtonText);
  }
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    const int border = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    // A frame width of 2 moves the left and top edges in by 2 and leaves the others in place.
    focus.rect = r.adjusted(border, border, 2 - border, 2 - border);
    focus.backgroundColor = ColorRefToQColor(face_);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace dorvane

#include "moc_colorbutton.cpp"
