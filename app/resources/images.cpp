/*
 * Loads bitmaps and cursors by number from the Qt resources and turns their key colour
 * transparent. The public functions register the resources before they read an image.
 */
#include "resources/images.h"

#include <QBitmap>
#include <QPixmap>
#include <QString>

// Resources of a static library are registered by hand, once.
static void RegisterImages() { Q_INIT_RESOURCE(resources); }
static void EnsureImages() {
  static const bool registered = (RegisterImages(), true);
  (void)registered;
}

namespace dorvane {

QImage LoadResourceBitmap(int id) {
  EnsureImages();
  return QImage(QStringLiteral(":/dorvane/bitmap%1.png").arg(id));
}

QCursor LoadResourceCursor(int id) {
  EnsureImages();
  const QImage image(QStringLiteral(":/dorvane/cursor%1.png").arg(id));
  if (image.isNull()) return QCursor(Qt::ArrowCursor);
  QPixmap pixmap = QPixmap::fromImage(image);
  // Magenta pixels drop out of the mask and become transparent; all others stay opaque.
  pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskOutColor)));
  return QCursor(pixmap, 0, 0);
}

QImage LoadMaskedBitmap(int id, QColor transparent, int count, int height) {
  QImage image = LoadResourceBitmap(id);
  if (image.isNull()) {
    // The blank strip keeps the expected size, so 14 images of height 16 give 224 x 16.
    image = QImage(16 * count, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
  }
  // The loop below reads each pixel as a 32-bit QRgb, which needs this format.
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = transparent.rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Alpha is left out of the comparison, and only an exact colour match is cleared.
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = qRgba(0, 0, 0, 0);
  }
  return image;
}

}  // namespace dorvane
