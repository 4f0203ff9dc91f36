/*
 * Cuts two bitmap resources into 16-pixel icons and joins them in one list, built on the first
 * call and shared afterwards.
 */
#include "trees/picking/browserimages.h"

#include <QColor>

#include "resources/images.h"
#include "ui/images/imagestrip.h"

namespace dorvane {

const valdo::ui::ImageList& ProjectBrowserImages() {
  static const valdo::ui::ImageList list = [] {
    valdo::ui::ImageList images(QSize(16, 16));
    // The append order fixes the icon indices, so this strip stays first.
    images.Append(valdo::ui::ImageStrip(LoadResourceBitmap(kBitmapPackageTree), 16).WithTransparentColor(QColor(0, 153, 153)));
    images.Append(valdo::ui::ImageStrip(LoadResourceBitmap(kBitmapBrowserIcons), 16).WithTransparentColor(QColor(0, 160, 128)));
    return images;
  }();
  return list;
}

}  // namespace dorvane
