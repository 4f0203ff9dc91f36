#include "ui/images/dpiscale.h"

#include <QApplication>
#include <QStyle>

namespace valdo::ui {

DpiScale::DpiScale(double factorX, double factorY)
    : factorX_(factorX < 1.0 ? 1.0 : factorX), factorY_(factorY < 1.0 ? 1.0 : factorY) {}

DpiScale DpiScale::Screen() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return DpiScale();
  QStyle* style = QApplication::style();
  const int width = style->pixelMetric(QStyle::PM_SmallIconSize);
  // The style has one metric for both axes, as the system has for most screens.
  return DpiScale(width / 16.0, width / 16.0);
}

int DpiScale::ScaleX(int value) const { return static_cast<int>(value * factorX_ + 0.9); }

int DpiScale::ScaleY(int value) const { return static_cast<int>(value * factorY_ + 0.9); }

}  // namespace valdo::ui
