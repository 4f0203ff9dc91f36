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
  pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskOutColor)));
  return QCursor(pixmap, 0, 0);
}

}  // namespace dorvane
