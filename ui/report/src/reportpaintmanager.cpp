/*
 * Breaks text into lines, draws it or measures it, and supplies the fonts and colours of a report.
 * Drawing and measuring both get their lines from layoutLines, so the same text, font, width and
 * wrapping flags give the same breaks. Text that doesn't fit is cut at whole lines, with an
 * ellipsis if the format asks for one.
 */
#include "ui/report/reportpaintmanager.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

namespace valdo::ui {

namespace tf = text_format;

namespace {

bool elides(unsigned format) { return format & (tf::kEndEllipsis | tf::kWordEllipsis); }

// The lines a text breaks into in `width` by `format`, before any ellipsis.
QStringList layoutLines(const QString& text, const QFont& font, int width, unsigned format) {
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Gives exactly one line, which drawText relies on when it takes the front of the list.
  if (format & tf::kSingleLine) return {plain.replace('\n', ' ')};
  const QStringList paragraphs = plain.split('\n');
  if (!(format & tf::kWordBreak)) return paragraphs;
  QStringList lines;
  for (const QString& paragraph : paragraphs) {
    // An empty paragraph stays as a blank line, so "a\n\nb" gives three lines.
    if (paragraph.isEmpty()) {
      lines << QString();
      continue;
    }
    QTextLayout layout(paragraph, font);
    QTextOption option;
    // Breaks between words where possible, but splits a word that is wider than the whole line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width must be set before textStart and textLength are read, since it decides how much
      // text the line takes.
      line.setLineWidth(width);
      // Trimming drops the space left at a break, which would shift centred or right-aligned text.
      // It also removes a paragraph's leading spaces.
      lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
  }
  return lines;
}

}  // namespace

ReportPaintManager::ReportPaintManager()
    : textFont_(QApplication::font()),
      captionFont_(QApplication::font()),
      gridColor_(QColor(0xd8, 0xd8, 0xd8)) {}

ReportPaintManager::~ReportPaintManager() = default;

// The flag is ignored here because args.format already says whether to wrap.
QStringList ReportPaintManager::drawItemText(ReportTextArgs& args, bool) {
  return drawText(*args.painter, args.rect, args.text, args.format);
}

int ReportPaintManager::measureTextHeight(const QString& text, const QFont& font, int width,
                                          bool multiLine) const {
  return textHeight(text, font, width,
                    tf::kNoPrefix | tf::kEditControl |
                        (multiLine ? tf::kWordBreak : tf::kSingleLine));
}

// Returns the lines as drawn, after any cutting. If both flags are set, right wins over centre,
// and on a single line bottom wins over vertical centre.
QStringList ReportPaintManager::drawText(QPainter& painter, const QRect& rect, const QString& text,
                                         unsigned format) {
  const QFontMetrics fm(painter.font());
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (format & tf::kCenter) horizontal = Qt::AlignHCenter;
  if (format & tf::kRight) horizontal = Qt::AlignRight;
  QStringList lines = layoutLines(text, painter.font(), rect.width(), format);

  if (format & tf::kSingleLine) {
    QString line = lines.front();
    if (elides(format)) line = fm.elidedText(line, Qt::ElideRight, rect.width());
    Qt::Alignment vertical = Qt::AlignTop;
    if (format & tf::kVCenter) vertical = Qt::AlignVCenter;
    if (format & tf::kBottom) vertical = Qt::AlignBottom;
    painter.drawText(rect, int(horizontal | vertical | Qt::TextSingleLine), line);
    return {line};
  }

  // Lines that fit; with an ellipsis the last one that fits shows that more text follows.
  const int fitting = std::max<qsizetype>(1, std::min<qsizetype>(
                                                 lines.size(), rect.height() / fm.lineSpacing()));
  // At least one line is drawn, even in a rectangle lower than a line. A height of 50 with a line
  // spacing of 15 has room for three.
  QStringList drawn = lines.mid(0, fitting);
  if (elides(format)) {
    // The last visible line takes on all the text that follows, so it becomes too long and gets
    // its ellipsis. With three of five lines fitting, the third is built from lines three to five.
    // If the joined text fits the width, it is shown whole.
    if (fitting < lines.size()) drawn.back() = lines.mid(fitting - 1).join(' ');
    for (QString& line : drawn) line = fm.elidedText(line, Qt::ElideRight, rect.width());
  }
  int y = rect.top();
  for (const QString& line : drawn) {
    painter.drawText(QRect(rect.left(), y, rect.width(), fm.lineSpacing()),
                     int(horizontal | Qt::AlignTop | Qt::TextSingleLine), line);
    y += fm.lineSpacing();
  }
  return drawn;
}

// The first line counts with the font height and each further one with the line spacing: three
// lines at 15 and 15 give 45. Empty text still counts as one line.
int ReportPaintManager::textHeight(const QString& text, const QFont& font, int width,
                                   unsigned format) {
  const QFontMetrics fm(font);
  const auto lines = layoutLines(text, font, width, format).size();
  return fm.height() + static_cast<int>(lines - 1) * fm.lineSpacing();
}

// The palette is read at each call, so an unset colour follows a change of the application's
// palette.
QColor ReportPaintManager::selectedTextColor() const {
  return selectedText_.isValid() ? selectedText_
                                 : QApplication::palette().color(QPalette::ButtonText);
}

QColor ReportPaintManager::selectedBackColor() const {
  return selectedBack_.isValid() ? selectedBack_ : QApplication::palette().color(QPalette::Button);
}

// Red is in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
// Higher bits are ignored.
QColor ReportPaintManager::fromColorRef(unsigned colorRef) {
  return QColor(colorRef & 0xff, (colorRef >> 8) & 0xff, (colorRef >> 16) & 0xff);
}

}  // namespace valdo::ui
