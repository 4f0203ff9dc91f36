/*
 * Keeps a date picker's background in step with its enabled state, the marking colour and whether
 * the user has changed the date. Each dateTimeChanged signal outside SetTime sets changed_, and
 * ApplyBackground then writes the resulting colour into the palettes.
 */
#include "controls/colordatetimectrl.h"

#include <QEvent>
#include <QLineEdit>

#include "controls/controlrules.h"

namespace dorvane {

CColorDateTimeCtrl::CColorDateTimeCtrl(QWidget* parent)
    : QDateTimeEdit(parent), highlight_(GetSysColorRef(SystemColor::Window)) {
  connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
    if (programmatic_ != 0) return;
    changed_ = true;
    ApplyBackground();
  });
  ApplyBackground();
}

void CColorDateTimeCtrl::SetHighlightColor(COLORREF color) { highlight_ = color; }

void CColorDateTimeCtrl::SetTime(const QDateTime& time) {
  changed_ = false;
  // setDateTime emits dateTimeChanged before it returns, and the raised counter keeps the handler
  // from taking the program's date for a user change.
  ++programmatic_;
  setDateTime(time);
  --programmatic_;
  // Needed even when the date is the same, since no signal comes then and the old marking would
  // stay.
  ApplyBackground();
}

QColor CColorDateTimeCtrl::BackgroundColor() const {
  return ResolveControlColor(DatePickerBack(isEnabled(), changed_), ColorRefToQColor(highlight_), QColor());
}

void CColorDateTimeCtrl::ApplyBackground() {
  const QColor back = BackgroundColor();
  QPalette p = palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    p.setColor(group, QPalette::Base, back);
  setPalette(p);
  lineEdit()->setPalette(p);
  update();
}

void CColorDateTimeCtrl::changeEvent(QEvent* event) {
  QDateTimeEdit::changeEvent(event);
  // ApplyBackground itself causes palette change events; reacting to EnabledChange alone keeps
  // this from calling itself again.
  if (event->type() == QEvent::EnabledChange) ApplyBackground();
}

void CColorDateTimeCtrl::paintEvent(QPaintEvent* event) {
  // The marking colour may have been set since the last change.
  if (palette().color(QPalette::Base) != BackgroundColor()) ApplyBackground();
  QDateTimeEdit::paintEvent(event);
}

}  // namespace dorvane

#include "moc_colordatetimectrl.cpp"
