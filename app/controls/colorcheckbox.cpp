/*
 * Paints a check box entirely by itself: background, two nested frames, box fill, check strokes,
 * text and focus frame, in that order. CheckBoxLayout supplies the box's position and strokes from
 * the scale factors, and sizeHint asks the same function, so size and drawing agree. Setters store
 * a value and schedule a repaint.
 */
#include "controls/colorcheckbox.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "controls/controlrules.h"
#include "ui/images/dpiscale.h"

namespace dorvane {

namespace {

int SmallIconHeight(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, w); }

// Top and left edges in one colour, bottom and right in the other.
void Frame3D(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  // The second colour is drawn last and so takes the bottom-left and top-right corner pixels,
  // which both pairs of lines share.
  p.setPen(topLeft);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(bottomRight);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

CColorCheckBox::CColorCheckBox(QWidget* parent) : CColorCheckBox(QString(), parent) {}

CColorCheckBox::CColorCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent),
      back_(GetSysColorRef(SystemColor::ButtonFace)),
      text_(GetSysColorRef(SystemColor::ButtonText)) {
  const valdo::ui::DpiScale scale = valdo::ui::DpiScale::Screen();
  scaleX_ = scale.FactorX();
  scaleY_ = scale.FactorY();
  // paintEvent fills the whole rectangle with the back colour itself.
  setAutoFillBackground(false);
}

// Only 1 checks the box; any other value, 2 included, clears it.
void CColorCheckBox::SetCheck(int state) { setChecked(state == 1); }

void CColorCheckBox::SetBoxColor(COLORREF color) {
  box_ = color;
  update();
}

void CColorCheckBox::SetScale(double scaleX, double scaleY) {
  // Factors below 1 are raised to 1, so 0.5 draws at normal size.
  scaleX_ = std::max(1.0, scaleX);
  scaleY_ = std::max(1.0, scaleY);
  update();
}

void CColorCheckBox::checkStateSet() {
  QCheckBox::checkStateSet();
  update();
}

// Toggles between two states, so a click never yields a partly checked box.
void CColorCheckBox::nextCheckState() { setChecked(!isChecked()); }

QSize CColorCheckBox::sizeHint() const {
  const CheckBoxGeometry g = CheckBoxLayout(scaleX_, scaleY_, 0, 0);
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
  // The text starts at the icon size plus 2; the 6 extra pixels cover that gap and the margin on
  // the right.
  return QSize(SmallIconHeight(this) + text.width() + 6, std::max(g.size, text.height()) + 6);
}

void CColorCheckBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect item = rect();
  p.fillRect(item, ColorRefToQColor(back_));

  // QRect::bottom() is the last row inside, so the 1 makes it the edge below: a height of 20 gives
  // 0 and 20.
  const CheckBoxGeometry g = CheckBoxLayout(scaleX_, scaleY_, item.top(), item.bottom() + 1);
  QRect square(0, g.top, g.size, g.size);
  Frame3D(p, square, GetSysColor(SystemColor::ButtonShadow), GetSysColor(SystemColor::ButtonHighlight));
  square.adjust(1, 1, -1, -1);
  Frame3D(p, square, GetSysColor(SystemColor::DarkShadow3D), GetSysColor(SystemColor::Light3D));
  square.adjust(1, 1, -1, -1);
  const ControlColor fill = CheckBoxFill(isDown(), !isEnabled());
  p.fillRect(square, ResolveControlColor(fill, QColor(), ColorRefToQColor(box_)));

  if (isChecked()) {
    p.setPen(QPen(isEnabled() ? QColor(Qt::black) : GetSysColor(SystemColor::GrayText), 1));
    for (const auto& stroke : g.strokes) p.drawPolyline(stroke.data(), static_cast<int>(stroke.size()));
  }

  QRect textRect = item.adjusted(SmallIconHeight(this), 0, 0, 0).adjusted(2, 2, -2, -2);
  const int flags = Qt::TextWordWrap | Qt::TextShowMnemonic;
  const int h = p.fontMetrics().boundingRect(textRect, flags, text()).height();
  // Centres the wrapped text, one pixel up: in an item 30 high the rectangle runs from 2 to 27, so
  // a text of 16 starts at 15 - 8 - 1 = 6.
  textRect.setTop((textRect.top() + textRect.bottom() + 1) / 2 - h / 2 - 1);
  // Measured again from the new top, so that the focus frame below fits the text and not the whole
  // item.
  textRect = p.fontMetrics().boundingRect(textRect, flags, text());
  if (!isEnabled()) {
    // The white copy, one pixel down and right, goes first so that the grey text lies over it and
    // looks etched.
    p.setPen(Qt::white);
    p.drawText(textRect.translated(1, 1), flags, text());
    p.setPen(GetSysColor(SystemColor::GrayText));
  } else {
    p.setPen(ColorRefToQColor(text_));
  }
  p.drawText(textRect, flags, text());

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = textRect.adjusted(-1, -1, 1, 2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
}

}  // namespace dorvane

#include "moc_colorcheckbox.cpp"
