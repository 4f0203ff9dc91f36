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

}  // namespace dorvane
