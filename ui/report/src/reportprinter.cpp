/*
 * Prints the report page by page, with a header, a footer and the column captions on each page.
 * layout first works out column widths, row heights and page breaks in screen pixels, and print
 * then draws from those numbers with the painter scaled to the printer. Both steps must therefore
 * agree on gaps, paddings and row spacing. Cells are drawn and measured by the control's own
 * delegate, and preview runs the same print into its dialog.
 */
#include "ui/report/reportprinter.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "columnshare.h"
#include "reportitemdelegate.h"
#include "ui/report/reportcontrol.h"
#include "ui/report/reportpaintmanager.h"

namespace valdo::ui {

namespace {

// Pages are laid out in the control's screen pixels and drawn scaled to the printer.
constexpr int kBandGap = 6;

}  // namespace

// The result of layout, in screen pixels apart from the scale. columns and widths run in parallel
// and hold only visible columns, while heights is indexed by the control's row number. The end row
// of a page is not part of it.
struct ReportPrinter::Layout {
  double scale = 1;
  QRect page;                        // in layout units
  std::vector<ReportColumn*> columns;
  std::vector<int> widths;
  std::vector<int> heights;          // per shown row
  std::vector<std::pair<int, int>> pages;  // first row, end row
  int headerHeight = 0;
  int footerHeight = 0;
  int captionHeight = 0;
};

ReportPrinter::ReportPrinter(ReportControl& control) : control_(control) {}

// Expands the & codes of a header or footer: "&p/&P" on page 2 of 5 gives "2/5". "&&" gives a
// single &, and an unknown code is kept as written, as is a lone & at the end.
QString ReportPrinter::formatText(const QString& format, int page, int pageCount) const {
  QString out;
  // Taken once, so that date and time in one text come from the same moment.
  const QDateTime now = QDateTime::currentDateTime();
  for (qsizetype i = 0; i < format.size(); ++i) {
    if (format[i] != '&' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    switch (format[++i].unicode()) {
      case 'w': out += title_; break;
      case 'p': out += QString::number(page); break;
      case 'P': out += QString::number(pageCount); break;
      case 'd': out += QLocale::system().toString(now.date(), QLocale::ShortFormat); break;
      case 't': out += QLocale::system().toString(now.time(), QLocale::ShortFormat); break;
      case '&': out += '&'; break;
      default: out += '&'; out += format[i]; break;
    }
  }
  return out;
}

ReportPrinter::Layout ReportPrinter::layout(QPrinter& printer) const {
  Layout result;
  // Printer pixels per screen pixel: 600 dpi against a 96 dpi screen gives 6.25. A printable width
  // of 4800 printer pixels is then 768 layout units.
  result.scale = double(printer.resolution()) / control_.logicalDpiY();
  const QRectF paint = printer.pageLayout().paintRectPixels(printer.resolution());
  result.page = QRect(0, 0, static_cast<int>(paint.width() / result.scale),
                      static_cast<int>(paint.height() / result.scale));

  // The columns fit the page as automatic sizing fits them to the view: the columns that size
  // themselves share what the others leave, by their widths, each keeping its caption and first
  // texts whole; a list narrower than the page fills it only with automatic sizing. When even
  // those minimums do not fit, every column shrinks with them.
  int total = 0, fixed = 0;
  std::vector<size_t> shared;
  std::vector<int> weights, minimums, allMinimums;
  for (int c = 0; c < control_.columnCount(); ++c) {
    ReportColumn* column = control_.column(c);
    if (!column->isVisible()) continue;
    const int width = std::max(1, column->width());
    // A column that doesn't size itself has its full width as its minimum, so it gives nothing up
    // unless all columns have to shrink.
    const int minimum = column->autoSize() ? control_.sharedMinimumWidth(*column) : width;
    if (column->autoSize()) {
      // Stores the position in result.columns, not the control's column number. The two differ as
      // soon as a hidden column has been skipped.
      shared.push_back(result.columns.size());
      weights.push_back(width);
      minimums.push_back(minimum);
    } else {
      fixed += width;
    }
    result.columns.push_back(column);
    result.widths.push_back(width);
    allMinimums.push_back(minimum);
    total += width;
  }
  const int page = result.page.width();
  long long least = 0;
  for (int m : allMinimums) least += m;
  // Minimums of 300, 500 and 400 on a page 800 wide add up to 1200, so they become 200, 333 and
  // 266. Rounding down keeps the sum from passing the page, apart from columns held at 1.
  if (least > page) {
    for (size_t i = 0; i < allMinimums.size(); ++i)
      result.widths[i] = std::max(1, static_cast<int>(allMinimums[i] * page / least));
  } else if (total > page || control_.autoColumnSizing()) {
    // The fixed widths and the minimums together fit the page here, so what is left after the
    // fixed columns covers at least the minimums of the shared ones.
    const std::vector<int> widths = ShareWidths(page - fixed, weights, minimums);
    for (size_t i = 0; i < shared.size(); ++i) result.widths[shared[i]] = widths[i];
  }

  const ReportPaintManager& manager = *control_.paintManager();
  // The cast is unchecked: the control's item delegate has to be a ReportItemDelegate, here and in
  // print.
  auto* delegate = static_cast<ReportItemDelegate*>(control_.itemDelegate());
  // Measured as page 1 of 1 because the real page count isn't known yet. Without a wrapping flag
  // only line breaks add height, so longer page numbers don't change it.
  result.headerHeight = ReportPaintManager::textHeight(formatText(header_, 1, 1),
                                                       manager.captionFont(),
                                                       result.page.width(), 0);
  result.footerHeight = ReportPaintManager::textHeight(formatText(footer_, 1, 1),
                                                       manager.textFont(), result.page.width(), 0);
  result.captionHeight = QFontMetrics(manager.captionFont()).height() +
                         2 * ReportPaintManager::kVerticalPadding;

  // The body starts below the header, the gap and the captions. print builds the same position
  // step by step, so both have to change together.
  const int bodyTop = result.headerHeight + kBandGap + result.captionHeight;
  const int bodyBottom = result.page.height() - result.footerHeight - kBandGap;
  int first = 0;
  int y = bodyTop;
  for (int r = 0; r < control_.rowCount(); ++r) {
    ReportRecord* record = control_.row(r);
    int height = delegate->lineHeight();
    for (size_t c = 0; c < result.columns.size(); ++c)
      height = std::max(height, delegate->cellHeight(record, result.columns[c], result.widths[c]));
    // A row higher than the body is cut to one page; rows are not continued on the next.
    height = std::min(height, bodyBottom - bodyTop);
    result.heights.push_back(height);
    // With a body from 60 to 160 and rows 40 high without spacing, the third would end at 180, so
    // rows 0 and 1 form a page and row 2 starts again at 60. The second condition keeps a page
    // from being closed without rows.
    if (y + height > bodyBottom && r > first) {
      result.pages.emplace_back(first, r);
      first = r;
      y = bodyTop;
    }
    // The spacing is added after the check, so the last row may end exactly at the bottom of the
    // body.
    y += height + rowSpacing_;
  }
  // Closes the last page. A report without rows still gets one page, with the range 0 to 0, that
  // shows header, captions and footer.
  result.pages.emplace_back(first, control_.rowCount());
  return result;
}

// Runs the whole layout and gives widths in screen pixels, for visible columns only.
std::vector<int> ReportPrinter::columnWidths(QPrinter& printer) const { return layout(printer).widths; }

// Returns the number of pages drawn, or 0 if the painter can't start on the printer.
int ReportPrinter::print(QPrinter& printer) const {
  Layout pages = layout(printer);
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  painter.scale(pages.scale, pages.scale);
  const ReportPaintManager& manager = *control_.paintManager();
  // A font in points would be sized for the printer's resolution and then scaled again. In pixels
  // it is scaled once: 9 points are 12 pixels at 96 dpi, and 75 at a scale of 6.25, which is 9
  // points at 600 dpi.
  const QFont captionFont = ReportItemDelegate::pixelSized(manager.captionFont(), &control_);
  const QFont textFont = ReportItemDelegate::pixelSized(manager.textFont(), &control_);
  auto* delegate = static_cast<ReportItemDelegate*>(control_.itemDelegate());
  const QPalette palette = control_.palette();
  const int pageCount = static_cast<int>(pages.pages.size());
  const QRect& page = pages.page;

  for (int p = 0; p < pageCount; ++p) {
    // begin has already opened the first page, so a new one is started only before the later ones.
    if (p > 0) printer.newPage();
    // Pen and font are set anew on each page because the captions of the page before left their
    // own behind.
    painter.setPen(palette.color(QPalette::Text));
    painter.setFont(captionFont);
    ReportPaintManager::drawText(painter, QRect(0, 0, page.width(), pages.headerHeight),
                                 formatText(header_, p + 1, pageCount), text_format::kCenter);
    painter.setFont(textFont);
    ReportPaintManager::drawText(
        painter, QRect(0, page.height() - pages.footerHeight, page.width(), pages.footerHeight),
        formatText(footer_, p + 1, pageCount), text_format::kCenter);

    int y = pages.headerHeight + kBandGap;
    int x = 0;
    painter.setFont(captionFont);
    for (size_t c = 0; c < pages.columns.size(); ++c) {
      const QRect cell(x, y, pages.widths[c], pages.captionHeight);
      painter.fillRect(cell, palette.color(QPalette::Button));
      painter.setPen(manager.gridColor());
      // An outline is drawn one pixel beyond the rectangle's width and height, so it is reduced by
      // 1 to stay inside the cell.
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
      painter.setPen(palette.color(QPalette::ButtonText));
      ReportPaintManager::drawText(
          painter, cell.adjusted(ReportPaintManager::kHorizontalPadding, 0,
                                 -ReportPaintManager::kHorizontalPadding, 0),
          pages.columns[c]->caption(),
          text_format::kSingleLine | text_format::kVCenter | text_format::kEndEllipsis);
      x += pages.widths[c];
    }
    y += pages.captionHeight;

    const auto [first, end] = pages.pages[static_cast<size_t>(p)];
    for (int r = first; r < end; ++r) {
      ReportRecord* record = control_.row(r);
      const int height = pages.heights[static_cast<size_t>(r)];
      x = 0;
      for (size_t c = 0; c < pages.columns.size(); ++c) {
        // Passing false for selected leaves the screen's selection out of the print. Width and
        // height are the ones the row was measured with in layout.
        delegate->paintCell(painter, QRect(x, y, pages.widths[c], height), record,
                            pages.columns[c], false, palette, true);
        x += pages.widths[c];
      }
      y += height + rowSpacing_;
    }
  }
  painter.end();
  return pageCount;
}

bool ReportPrinter::preview(QWidget* parent) const {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog dialog(&printer, parent ? parent : &control_);
  // The dialog emits this whenever it needs the pages again, for instance after a change of page
  // setup, so print lays everything out anew each time. exec blocks until the dialog closes, so
  // the captured this stays in use only during this call.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                   [this](QPrinter* target) { print(*target); });
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace valdo::ui
