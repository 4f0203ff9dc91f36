// A strip of equal pictures side by side, the shape in which the program keeps the pictures of
// a toolbar or an image list (one PNG in the program's Qt resources per strip).
//
// The strip is cut into images of a given width; the image height is the strip's height. A
// strip may name one transparent colour: pixels of exactly that colour become fully transparent,
// every other pixel keeps its colour and alpha (a strip without one keeps every pixel, as the
// state images do). Scaling follows DpiScale and copies pixels (nearest neighbour), so an
// edge never blends with the transparent colour. Cropping keeps the middle rows.
//
// A value type (QImage is implicitly shared); usable on any thread.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace valdo::ui {

class DpiScale;

class ImageStrip {
 public:
  ImageStrip() = default;
  // imageWidth not above 0 means one image as wide as the strip.
  ImageStrip(const QImage& strip, int imageWidth);

  // A strip from the program's resources (":/...") or a file; null when it cannot be read.
  static ImageStrip Load(const QString& path, int imageWidth);

  bool IsNull() const { return strip_.isNull(); }
  // Whole images only: a strip 50 pixels wide of 16-pixel images holds 3.
  int Count() const;
  int ImageWidth() const { return imageWidth_; }
  int ImageHeight() const { return strip_.height(); }
  QSize ImageSize() const { return {imageWidth_, strip_.height()}; }
  const QImage& Strip() const { return strip_; }

  // The image at index, with alpha; a null image for an index outside the strip.
  QImage Image(int index) const;

  // Each returns the strip changed; a null strip stays null.
  ImageStrip WithTransparentColor(QColor colour) const;
  // height rows from row (height of the strip - height) / 2 on; a height not below the
  // strip's own leaves it unchanged.
  ImageStrip CroppedToHeight(int height) const;
  // Every image becomes ScaleX(width) x ScaleY(height).
  ImageStrip Scaled(const DpiScale& scale) const;

 private:
  QImage strip_;  // ARGB32, so transparency and pixel reads need no conversion later
  int imageWidth_ = 0;
};

}  // namespace valdo::ui
