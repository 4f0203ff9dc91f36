// Small helpers of the controls' widget tests: pictures of what a widget paints, read back.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QColor& c, std::ostream* os) { *os << c.name().toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace dorvane::testing {

inline QImage Picture(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Pixels of exactly this colour in the rectangle (the whole picture for a null one).
inline int CountPixels(const QImage& image, const QColor& color, QRect area = QRect()) {
  if (area.isNull()) area = image.rect();
  area = area.intersected(image.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (color.rgb() & 0xFFFFFF)) ++n;
  return n;
}

// Shows the widget as the active window, so focus changes are real.
inline void ShowActive(QWidget& w) {
  w.show();
  QApplication::setActiveWindow(&w);
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

}  // namespace dorvane::testing
