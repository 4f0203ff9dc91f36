// How the report control draws and measures cell texts, and the fonts and colours it uses.
// The control owns one; the program's paint manager derives from it and adjusts the text
// format of a draw, or the way a text is measured, before handing it to the base.
//
// Text formats are bit sets with the values of the platform's text drawing (left 0, centre 1,
// right 2, vertical centre 4, bottom 8, word break 0x10, single line 0x20, no prefix 0x800,
// edit control 0x2000, end ellipsis 0x8000, word ellipsis 0x40000, no full-width character
// break 0x80000), so a subclass can reason about them as the program's rules are written.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringList>

class QPainter;

namespace valdo::ui {

namespace text_format {
inline constexpr unsigned kLeft = 0x0;
inline constexpr unsigned kCenter = 0x1;
inline constexpr unsigned kRight = 0x2;
inline constexpr unsigned kVCenter = 0x4;
inline constexpr unsigned kBottom = 0x8;
inline constexpr unsigned kWordBreak = 0x10;
inline constexpr unsigned kSingleLine = 0x20;
inline constexpr unsigned kNoPrefix = 0x800;
inline constexpr unsigned kEditControl = 0x2000;
inline constexpr unsigned kEndEllipsis = 0x8000;
inline constexpr unsigned kWordEllipsis = 0x40000;
inline constexpr unsigned kNoFullWidthCharBreak = 0x80000;
}  // namespace text_format

// One cell text to draw: the painter's font and pen are set to the cell's.
struct ReportTextArgs {
  QPainter* painter = nullptr;
  QRect rect;
  QString text;
  unsigned format = 0;
};

class ReportPaintManager {
 public:
  ReportPaintManager();
  virtual ~ReportPaintManager();

  // Draws a cell's text; `multiLine` tells whether the cell may span several lines (its column
  // wraps). The control passes the column's alignment, no prefix, and word break for
  // multi-line cells or end ellipsis for single-line ones. Answers the lines drawn.
  virtual QStringList drawItemText(ReportTextArgs& args, bool multiLine);
  // The height a text needs in `width` pixels; the base measures multi-line texts with word
  // break and others as a single line.
  virtual int measureTextHeight(const QString& text, const QFont& font, int width,
                                bool multiLine) const;

  // The platform's text drawing over Qt: draws `text` in `rect` by `format` and answers the
  // lines drawn (after wrapping and ellipsis), and measures the height it would take.
  static QStringList drawText(QPainter& painter, const QRect& rect, const QString& text,
                              unsigned format);
  static int textHeight(const QString& text, const QFont& font, int width, unsigned format);

  const QFont& textFont() const { return textFont_; }
  void setTextFont(const QFont& font) { textFont_ = font; }
  const QFont& captionFont() const { return captionFont_; }
  void setCaptionFont(const QFont& font) { captionFont_ = font; }

  // Colours of selected rows; an invalid colour stands for the system's button text and
  // button face.
  QColor selectedTextColor() const;
  QColor selectedBackColor() const;
  void setSelectedTextColor(const QColor& color) { selectedText_ = color; }
  void setSelectedBackColor(const QColor& color) { selectedBack_ = color; }
  QColor gridColor() const { return gridColor_; }
  void setGridColor(const QColor& color) { gridColor_ = color; }

  // Fixed row height (on by default): every row is one text line high. Off: rows as high as
  // their multi-line cells measure.
  bool fixedRowHeight() const { return fixedRowHeight_; }
  void setFixedRowHeight(bool fixed) { fixedRowHeight_ = fixed; }
  // Captions without an alignment of their own take their column's (off by default).
  bool columnAlignmentForCaptions() const { return captionsFollowColumns_; }
  void setColumnAlignmentForCaptions(bool on) { captionsFollowColumns_ = on; }

  // A colour given as 0x00BBGGRR.
  static QColor fromColorRef(unsigned colorRef);

  // Space around a cell's text, in pixels.
  static constexpr int kHorizontalPadding = 3;
  static constexpr int kVerticalPadding = 2;

 private:
  QFont textFont_;
  QFont captionFont_;
  QColor selectedText_;
  QColor selectedBack_;
  QColor gridColor_;
  bool fixedRowHeight_ = true;
  bool captionsFollowColumns_ = false;
};

}  // namespace valdo::ui
