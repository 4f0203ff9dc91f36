/*
 * Keeps each picture twice, as an image fitted to the list's size and as an icon built from it, in
 * two vectors that share one index. A strip is taken apart and fed through the single-image
 * Append, which adds to both vectors. Lookups test the index against the image count before
 * reading either one.
 */
#include "ui/images/imagelist.h"

#include <QPainter>

#include "ui/images/imagestrip.h"

namespace valdo::ui {

QImage GreyedImage(const QImage& image) {
  QImage grey = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      // Lightened halfway to white, so that a greyed picture reads as unavailable on the
      // light menu background rather than as a dark one.
      const int level = 128 + qGray(line[x]) / 2;
      // Black (0) gives 128 and white (255) gives 128 + 127 = 255, so the level cannot leave the
      // byte range.
      line[x] = qRgba(level, level, level, qAlpha(line[x]));
    }
  }
  return grey;
}

QIcon IconWithGreyedForm(const QImage& image) {
  QIcon icon;
  if (image.isNull()) return icon;
  icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(GreyedImage(image)), QIcon::Disabled);
  return icon;
}

ImageList::ImageList(QSize imageSize) : imageSize_(imageSize) {}

QImage ImageList::Fit(const QImage& image) const {
  QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (argb.size() == imageSize_) return argb;
  QImage fitted(imageSize_, QImage::Format_ARGB32);
  fitted.fill(Qt::transparent);
  QPainter painter(&fitted);
  // Source mode replaces the target pixels, alpha included, instead of blending them with the
  // fill.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, argb);
  return fitted;
}

int ImageList::Append(const ImageStrip& strip) {
  const int first = Count();
  for (int i = 0; i < strip.Count(); ++i) Append(strip.Image(i));
  return first;
}

int ImageList::Append(const QImage& image) {
  const int index = Count();
  // Nothing is added for a null image, so the index returned is the one the next picture will get.
  if (image.isNull()) return index;
  images_.push_back(Fit(image));
  icons_.push_back(IconWithGreyedForm(images_.back()));
  return index;
}

QImage ImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return {};
  return images_[static_cast<size_t>(index)];
}

QIcon ImageList::Icon(int index) const {
  if (index < 0 || index >= Count()) return {};
  return icons_[static_cast<size_t>(index)];
}

QImage ImageList::GreyedImage(int index) const {
  if (index < 0 || index >= Count()) return {};
  // The qualification is needed: a plain GreyedImage here would find the member that takes an
  // index.
  return valdo::ui::GreyedImage(images_[static_cast<size_t>(index)]);
}

void ImageList::Clear() {
  images_.clear();
  icons_.clear();
}

}  // namespace valdo::ui
