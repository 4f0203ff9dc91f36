// The user properties that carry model values through Qt formats, and the unit conversions.
#pragma once

#include <QTextFormat>
#include <cmath>

namespace valdo::ui {

enum Property : int {
  kFontIndex = QTextFormat::UserProperty + 1,
  kColorIndex,
  kHighlightIndex,
  kField,
  kPictureData,
  kPictureFormat,
  kPictureWidth,
  kPictureHeight,
  kPictureGoalWidth,
  kPictureGoalHeight,
  kPictureScaleX,
  kPictureScaleY,
  kStyleIndex,
  kListLeftIndent,
  kListFirstIndent,
  kLineMultipleOnly,  // \slmult1 without a line spacing
  kFiller,            // a block Qt needs around a table, not part of the text
  kListIndex,
  kListLevel,
  kCellRightEdge,
  kRowLeft,
  kRowGap,
  kRowBorders,
};

// Qt lays out in pixels at 96 per inch: 15 twips each.
inline double TwipsToPixels(int twips) { return twips / 15.0; }
inline int PixelsToTwips(double pixels) { return static_cast<int>(std::lround(pixels * 15.0)); }

}  // namespace valdo::ui
