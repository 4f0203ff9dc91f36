// The requirement-category icons: 14 images of 16 x 15 cut from bitmap 364 (a strip of
// 16 x 16 images, each cropped to 15 rows, vertically centred), with RGB(0, 128, 128) as the
// transparent colour. Category icon numbers index it; a number past the end gives a null image.
#pragma once

#include <QColor>
#include <QImage>
#include <vector>

namespace dorvane {

class CategoryIcons {
 public:
  static constexpr int kWidth = 16;
  static constexpr int kHeight = 15;
  static constexpr int kStripImageHeight = 16;

  // Fills the list from the program's bitmap 364; false when the bitmap is missing.
  bool Create(const QColor& background);
  int Count() const { return static_cast<int>(images_.size()); }
  QImage Image(int index) const;
  QColor Background() const { return background_; }

  // Cuts a strip of images of width x stripHeight into images of width x height, each its
  // middle rows, with maskColour made transparent.
  static std::vector<QImage> CutStrip(const QImage& strip, int width, int height, QColor maskColour);

 private:
  std::vector<QImage> images_;
  QColor background_;
};

}  // namespace dorvane
