/*
 * Cuts, keys, crops and scales a strip held as 32-bit pixels. The constructor fixes that format,
 * and the pixel loops rely on it when they treat a scan line as an array of QRgb. The changing
 * methods work on a copy and return it, so calls can be chained.
 */
#include "ui/images/imagestrip.h"

#include <algorithm>

#include "ui/images/dpiscale.h"

namespace valdo::ui {

ImageStrip::ImageStrip(const QImage& strip, int imageWidth)
    : strip_(strip.convertToFormat(QImage::Format_ARGB32)),
      imageWidth_(imageWidth > 0 ? imageWidth : strip.width()) {}

ImageStrip ImageStrip::Load(const QString& path, int imageWidth) {
  QImage image(path);
  if (image.isNull()) return {};
  return ImageStrip(image, imageWidth);
}

int ImageStrip::Count() const {
  // A default-made strip has image width 0, which must not reach the division.
  if (strip_.isNull() || imageWidth_ <= 0) return 0;
  return strip_.width() / imageWidth_;
}

QImage ImageStrip::Image(int index) const {
  if (index < 0 || index >= Count()) return {};
  return strip_.copy(index * imageWidth_, 0, imageWidth_, strip_.height());
}

ImageStrip ImageStrip::WithTransparentColor(QColor colour) const {
  if (IsNull()) return *this;
  ImageStrip result = *this;
  // Alpha is masked out on both sides, so a half-transparent pixel of the key colour is cleared
  // too.
  const QRgb key = colour.rgb() & RGB_MASK;
  QImage& image = result.strip_;
  for (int y = 0; y < image.height(); ++y) {
    // The non-const scanLine detaches the shared pixel data, which keeps the source strip
    // unchanged.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] & RGB_MASK) == key) line[x] = 0;
    }
  }
  return result;
}

ImageStrip ImageStrip::CroppedToHeight(int height) const {
  if (IsNull() || height <= 0 || height >= strip_.height()) return *this;
  ImageStrip result = *this;
  // An odd surplus row comes off the bottom: 16 rows cropped to 13 start at row 1 and lose row 0
  // and rows 14 and 15.
  result.strip_ = strip_.copy(0, (strip_.height() - height) / 2, strip_.width(), height);
  return result;
}

ImageStrip ImageStrip::Scaled(const DpiScale& scale) const {
  if (IsNull() || scale.IsIdentity()) return *this;
  // At factor 1.5, a strip 50 wide with 16-pixel images gives 3 images of 24, 72 pixels in all.
  const int width = scale.ScaleX(imageWidth_);
  const int height = scale.ScaleY(strip_.height());
  // Scaled image by image, so that every image gets exactly the scaled width even where the
  // strip has pixels beyond its last whole image.
  QImage scaled(width * Count(), height, QImage::Format_ARGB32);
  scaled.fill(Qt::transparent);
  for (int i = 0; i < Count(); ++i) {
    const QImage one =
        Image(i).scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
      const auto* from = reinterpret_cast<const QRgb*>(one.constScanLine(y));
      auto* to = reinterpret_cast<QRgb*>(scaled.scanLine(y)) + i * width;
      std::copy(from, from + width, to);
    }
  }
  ImageStrip result;
  result.strip_ = scaled;
  result.imageWidth_ = width;
  return result;
}

}  // namespace valdo::ui
