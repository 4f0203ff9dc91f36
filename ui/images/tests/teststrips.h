// Strips made by code for the tests: each image has the background colour with a content
// square of its own colour, so every image can be told apart by its pixels.
#pragma once

#include <QColor>
#include <QImage>

namespace valdo::ui::testing {

// The content colour of image `index`: never the background, never grey.
inline QColor ContentColour(int index) { return QColor(200, (index * 37) % 200, 10 + index % 100); }

// The content square of an image of the given size: from (2, 2) to (w - 3, h - 3).
inline bool InContent(int x, int y, QSize size) {
  return x >= 2 && y >= 2 && x <= size.width() - 3 && y <= size.height() - 3;
}

inline QImage MakeStrip(int count, QSize imageSize, QColor background) {
  QImage strip(imageSize.width() * count, imageSize.height(), QImage::Format_RGB32);
  strip.fill(background);
  for (int i = 0; i < count; ++i) {
    for (int y = 0; y < imageSize.height(); ++y) {
      for (int x = 0; x < imageSize.width(); ++x) {
        if (InContent(x, y, imageSize)) strip.setPixelColor(i * imageSize.width() + x, y, ContentColour(i));
      }
    }
  }
  return strip;
}

}  // namespace valdo::ui::testing
