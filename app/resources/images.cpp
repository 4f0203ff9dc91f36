#include "resources/images.h"

#include <QString>

// Resources of a static library are registered by hand, once.
static void RegisterImages() { Q_INIT_RESOURCE(resources); }

namespace dorvane {

QImage LoadResourceBitmap(int id) {
  static const bool registered = (RegisterImages(), true);
  (void)registered;
  return QImage(QStringLiteral(":/dorvane/bitmap%1.png").arg(id));
}

QImage LoadMaskedBitmap(int id, QColor transparent, int count, int height) {
  QImage image = LoadResourceBitmap(id);
  if (image.isNull()) {
    image = QImage(16 * count, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = transparent.rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = qRgba(0, 0, 0, 0);
  }
  return image;
}

}  // namespace dorvane
