/*
 * Draws one grid cell from its look and measures the room that look needs. Paint fills the cell,
 * turns the painter for a turned text, then places the picture and gives the text what is left of
 * the box. Extent adds up the same parts, with the same margin, gap and turning, so a change to
 * the layout in one has to be made in the other. Nothing is kept between calls.
 */
#include "celllook.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QStyle>
#include <QTransform>
#include <cmath>

namespace valdo::ui {

namespace {

// Left and Top are 0 and cannot be tested for; they are what remains when no other bit is set.
// Right wins over Center and Bottom over VCenter when both are given.
Qt::Alignment AlignmentOf(unsigned format) {
  Qt::Alignment horizontal = (format & GridFormat::Right)    ? Qt::AlignRight
                             : (format & GridFormat::Center) ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
  Qt::Alignment vertical = (format & GridFormat::Bottom)    ? Qt::AlignBottom
                           : (format & GridFormat::VCenter) ? Qt::AlignVCenter
                                                            : Qt::AlignTop;
  return horizontal | vertical;
}

// A quarter turn: the alignment the caller gave for the cell, seen from the turned text.
// Upwards (900) the cell's bottom is where the text starts and its left is the text's top.
Qt::Alignment TurnAlignment(Qt::Alignment align, bool upwards) {
  // The axes swap: the cell's vertical place decides where along the line the text sits, its
  // horizontal place decides the text's top or bottom. For left and vertically centred text turned
  // upwards this gives AlignHCenter and AlignTop.
  const Qt::Alignment h = align & Qt::AlignHorizontal_Mask;
  const Qt::Alignment v = align & Qt::AlignVertical_Mask;
  // Comparing with `upwards` mirrors the result for text that reads downwards: there the cell's
  // top, not its bottom, is where the line starts.
  Qt::Alignment th = v == Qt::AlignVCenter                ? Qt::AlignHCenter
                     : (v == Qt::AlignBottom) == upwards ? Qt::AlignLeft
                                                          : Qt::AlignRight;
  Qt::Alignment tv = h == Qt::AlignHCenter               ? Qt::AlignVCenter
                     : (h == Qt::AlignLeft) == upwards ? Qt::AlignTop
                                                         : Qt::AlignBottom;
  return th | tv;
}

// SingleLine wins over WordBreak. Without NoPrefix an "&" marks the next character as a mnemonic
// instead of being drawn.
int TextFlags(unsigned format) {
  int flags = 0;
  if (format & GridFormat::SingleLine) {
    flags |= Qt::TextSingleLine;
  } else if (format & GridFormat::WordBreak) {
    flags |= Qt::TextWordWrap;
  }
  if (!(format & GridFormat::NoPrefix)) flags |= Qt::TextShowMnemonic;
  return flags;
}

// Brings the angle into 0 to 3599 first, as % keeps the sign of a negative one: -900 becomes 2700
// and answers 3. Angles other than 0, 900 and 2700 answer -1, the half turn 1800 included.
int QuarterTurns(int escapement) {
  const int e = ((escapement % 3600) + 3600) % 3600;
  return e == 900 ? 1 : e == 2700 ? 3 : e == 0 ? 0 : -1;
}

// In layout units, not raw pixels: a 28 x 28 pixmap with a device pixel ratio of 2 counts as 14 x
// 14.
QSize ImageSize(const QPixmap& image) {
  return image.isNull() ? QSize(0, 0) : image.deviceIndependentSize().toSize();
}

// Measured by advance in fractions and rounded up, so the text drawn in the measured box is
// never elided.
QSize TextSize(const CellLook& look) {
  if (look.text.isEmpty()) return {0, 0};
  QFontMetricsF metrics(look.font.font);
  // A single line shows a line break as a space and is measured that way. Otherwise only the
  // text's own breaks count; wrapping is not foreseen, as no width is known here.
  const QStringList lines = (look.format & GridFormat::SingleLine)
                                ? QStringList{QString(look.text).replace('\n', ' ')}
                                : look.text.split('\n');
  qreal width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  const qreal height = metrics.height() + (lines.size() - 1) * metrics.lineSpacing();
  return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

}  // namespace

void CellLook::Paint(QPainter* painter, const QRect& rect, const QPalette& palette) const {
  painter->save();
  // Set before any turning, so the clip is the upright cell and a long or slanted text cannot run
  // into its neighbours.
  painter->setClipRect(rect);
  QColor fill = background.isValid() ? background
                : fixed              ? palette.color(QPalette::Button)
                                     : palette.color(QPalette::Base);
  QColor ink = palette.color(fixed ? QPalette::ButtonText : QPalette::Text);
  // Selection covers even a background colour of the cell's own; fixed cells never look selected.
  if (selected && !fixed) {
    fill = palette.color(QPalette::Highlight);
    ink = palette.color(QPalette::HighlightedText);
  }
  painter->fillRect(rect, fill);
  if (fixed) {
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
  }

  const QRectF content = QRectF(rect).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  Qt::Alignment align = AlignmentOf(format);
  QRectF box = content;
  if (font.escapement != 0) {
    const int turns = QuarterTurns(font.escapement);
    painter->translate(content.center());
    // QPainter turns clockwise for positive angles and escapement counts the other way, hence the
    // minus.
    painter->rotate(-font.escapement / 10.0);
    // A quarter turn swaps the sides: content 20 wide and 80 high becomes a box of 80 x 20
    // starting at (-40, -10), centred on the moved origin. For -1 the remainder is -1, so other
    // angles keep the size.
    QSizeF size = turns % 2 == 1 ? content.size().transposed() : content.size();
    box = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
    if (turns == 1 || turns == 3) {
      align = TurnAlignment(align, turns == 1);
    } else if (turns < 0) {
      align = Qt::AlignCenter;
    }
  }

  const QSize imageSize = ImageSize(image);
  if (!imageSize.isEmpty()) {
    // With a text the picture leads it; alone it takes the cell's alignment.
    const Qt::Alignment imageAlign =
        text.isEmpty() ? align : (Qt::AlignLeft | (align & Qt::AlignVertical_Mask));
    const QRect at = QStyle::alignedRect(Qt::LeftToRight, imageAlign, imageSize, box.toRect());
    painter->drawPixmap(at.topLeft(), image);
    // QRect::right() is the last column inside the picture, hence the + 1; the gap is the one
    // Extent allows for.
    box.setLeft(at.right() + 1 + kMargin);
  }
  if (!text.isEmpty() && box.width() > 0) {
    painter->setFont(font.font);
    painter->setPen(ink);
    QString shown = text;
    // Cut to the width left beside the picture; texts of several lines are never shortened.
    if ((format & GridFormat::SingleLine) && (format & GridFormat::EndEllipsis)) {
      shown = QFontMetricsF(font.font).elidedText(text, Qt::ElideRight, box.width());
    }
    painter->drawText(box, int(align) | TextFlags(format), shown);
  }
  painter->restore();
}

QSize CellLook::Extent() const {
  const QSize imageSize = ImageSize(image);
  const QSize textSize = TextSize(*this);
  int width = imageSize.width() + textSize.width();
  if (!imageSize.isEmpty() && !textSize.isEmpty()) width += kMargin;
  QSizeF size(width, std::max(imageSize.height(), textSize.height()));
  if (font.escapement != 0) {
    // The upright box around the turned content: 100 x 20 at 900 becomes 20 x 100. The margins are
    // added after the turn because Paint takes them off the upright cell before turning.
    size = QTransform().rotate(-font.escapement / 10.0).mapRect(QRectF(QPointF(), size)).size();
  }
  return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))) +
         QSize(2 * kMargin, 2 * kMargin);
}

}  // namespace valdo::ui
