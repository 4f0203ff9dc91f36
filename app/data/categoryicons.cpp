/*
 * Cuts the category icon strip from the resources into equal images with a transparent ground.
 * Create loads and cuts it; Image then serves the pieces by index, with a null image for an index
 * out of range.
 */
#include "data/categoryicons.h"

#include "resources/images.h"

namespace dorvane {

namespace {
const QColor kMaskColour(0, 128, 128);
}

bool CategoryIcons::Create(const QColor& background) {
  background_ = background;
  QImage strip = LoadResourceBitmap(kBitmapCategoryIcons);
  if (strip.isNull()) return false;
  images_ = CutStrip(strip, kWidth, kHeight, kMaskColour);
  return true;
}

QImage CategoryIcons::Image(int index) const {
  return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)] : QImage();
}

std::vector<QImage> CategoryIcons::CutStrip(const QImage& strip, int width, int height, QColor maskColour) {
  std::vector<QImage> images;
  // A width of 0 would keep the loop below from ever advancing.
  if (width <= 0) return images;
  QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
  // Centres the cut vertically: a strip 20 high and icons 16 high give top = 2.
  int top = (argb.height() - height) / 2;
  QRgb mask = maskColour.rgb();
  // A remainder narrower than one icon is dropped: 40 pixels at width 16 give two images.
  for (int x = 0; x + width <= argb.width(); x += width) {
    QImage image = argb.copy(x, top, width, height);
    for (int y = 0; y < image.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int i = 0; i < image.width(); ++i)
        if ((row[i] & 0xFFFFFF) == (mask & 0xFFFFFF)) row[i] = 0;
    }
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace dorvane
