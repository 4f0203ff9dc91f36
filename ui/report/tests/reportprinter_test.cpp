// Printing a list to a PDF file and reading it back as text.
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "reportfixture.h"
#include "ui/report/reportprinter.h"

namespace valdo::ui::testing {
namespace {

using ReportPrinterTest = ReportFixture;

// Gives an empty string when pdftotext cannot be started, runs longer than 30 seconds or exits
// with an error, so callers must check for that before searching the text. The "-" sends the
// output to stdout, and "-layout" keeps texts placed as on the page.
QString pdfText(const QString& path) {
  QProcess process;
  process.start("pdftotext", {"-layout", path, "-"});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(ReportPrinterTest, EveryPageHasHeaderFooterAndCaptionsAndEveryRowIsPrintedInOrder) {
  ReportColumn* id = addColumn(0, "Key", 120);
  addColumn(1, "Summary", 300);
  addColumn(2, "Status", 100);
  // Keys are padded to four digits, as in REQ0007, so their order as text is their order as
  // numbers and no key is part of another.
  for (int i = 0; i < 250; ++i)
    addRow(i, {QString("REQ%1").arg(i, 4, 10, QChar('0')), QString("Summary of %1").arg(i),
               i % 2 ? "Approved" : "Proposed"});
  // Printed as shown: sorted descending.
  control_->setSortColumn(id, false);
  control_->populate();
  show();

  // The directory is deleted with its files when this goes out of scope, so the PDF has to be read
  // back within the test.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("list.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setPageSize(QPageSize(QPageSize::A4));
  ReportPrinter report(*control_);
  report.setTitle("Requirements of Alpha");
  report.setPageHeader("&w");
  report.setPageFooter("Page &p of &P");
  const int pages = report.print(printer);
  // Three or more pages mean that at least one page between the first and the last is checked too.
  ASSERT_GE(pages, 3);

  const QString text = pdfText(path);
  ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
  QStringList pageTexts = text.split('\f');
  // pdftotext ends each page with a form feed, the last one included, so three pages split into
  // four parts. Only a blank last part is dropped, and an unexpected page with text on it still
  // fails the count below.
  if (pageTexts.size() > pages && pageTexts.back().trimmed().isEmpty()) pageTexts.removeLast();
  ASSERT_EQ(pageTexts.size(), pages);
  for (int p = 0; p < pages; ++p) {
    const QString& page = pageTexts[p];
    EXPECT_TRUE(page.contains("Requirements of Alpha")) << p;
    // The loop counts from 0, printed page numbers from 1.
    EXPECT_TRUE(page.contains(QString("Page %1 of %2").arg(p + 1).arg(pages))) << p;
    EXPECT_TRUE(page.contains("Key") && page.contains("Summary") &&
                page.contains("Status"))
        << p;
  }
  qsizetype from = 0;
  // The view is sorted descending, so REQ0249 comes first. Each search starts behind the previous
  // find, and a key that was printed too early is therefore reported as missing.
  for (int i = 249; i >= 0; --i) {
    const QString cell = QString("REQ%1").arg(i, 4, 10, QChar('0'));
    const qsizetype at = text.indexOf(cell, from);
    ASSERT_GE(at, 0) << cell.toStdString() << " missing or out of order";
    from = at + cell.size();
  }
}

// The printed columns fit the page: with automatic sizing they fill it, sharing it as the view
// does (each keeping its caption and first texts whole); without, a list that fits keeps its
// widths and one wider than the page shares it the same way.
TEST_F(ReportPrinterTest, APrintedListFitsItsColumnsToThePage) {
  struct Case {
    const char* name;
    bool automatic;
    int viewWidth;
    std::vector<int> widths;  // as the columns were made
    bool keeps;               // printed at those widths
  } cases[] = {
      {"automatic, a view wider than the page", true, 1400, {60, 900, 60, 300}, false},
      {"automatic, a view narrower than the page", true, 420, {60, 200, 60, 100}, false},
      {"fixed, fits the page", false, 600, {90, 300, 90, 120}, true},
      {"fixed, wider than the page", false, 600, {60, 1200, 60, 400}, false},
  };
  for (const Case& c : cases) {
    // Each case gets a new control in place of the fixture's, so no columns or rows carry over.
    // addColumn() and addRow() work on whichever control is held here.
    control_ = std::make_unique<ReportControl>();
    control_->resize(c.viewWidth, 400);
    control_->setAutoColumnSizing(c.automatic);
    addColumn(0, "ID", c.widths[0]);
    addColumn(1, "Summary", c.widths[1]);
    addColumn(2, "Status", c.widths[2]);
    addColumn(3, "Author", c.widths[3]);
    // A column that does not size itself (an icon's) keeps its width on the page as in the view.
    addColumn(4, "Category Icon", 18)->setAutoSize(false);
    for (int i = 1; i <= 40; ++i)
      addRow(i, {QString("REQ%1").arg(i, 5, 10, QChar('0')), QString("The operator exports the alarm log %1").arg(i),
                 i % 2 ? "Approved" : "Proposed", "Ann Example", ""});
    control_->populate();
    show();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("list.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    ReportPrinter report(*control_);
    // These widths are in the view's pixels, not in printer dots, which is why the page is
    // converted below before comparing.
    const std::vector<int> widths = report.columnWidths(printer);
    ASSERT_EQ(widths.size(), 5u) << c.name;
    EXPECT_EQ(widths[4], 18) << c.name;
    // Printer dots per view pixel: 1200 dots per inch against 96 gives 12.5.
    const double scale = double(printer.resolution()) / control_->logicalDpiY();
    // The printable width in view pixels, rounded down. At a scale of 12.5, 9000 dots make 720.
    const int page = static_cast<int>(printer.pageLayout().paintRectPixels(printer.resolution()).width() / scale);
    int sum = 0;
    for (int w : widths) sum += w;
    if (c.keeps) {
      // Only the first four are compared, because the icon column is not part of the case's widths
      // and was checked above.
      EXPECT_EQ(std::vector<int>(widths.begin(), widths.begin() + 4), c.widths) << c.name;
    } else {
      // The sum has to match to the pixel, so what is lost in rounding the shares must go to some
      // column.
      EXPECT_EQ(sum, page) << c.name;
    }
    // Holds in the fixed cases too: no sharing may press one of these columns below the minimum
    // the view itself uses.
    for (int i = 0; i < 4; ++i)
      EXPECT_GE(widths[static_cast<size_t>(i)], control_->sharedMinimumWidth(*control_->column(i)))
          << c.name << ": column " << i;
    ASSERT_GE(report.print(printer), 1);
    const QString text = pdfText(dir.filePath("list.pdf"));
    // The first and last keys and the short texts must come out uncut. The summary is not asked
    // for, as it is the long text of the row.
    for (const char* whole : {"REQ00001", "REQ00040", "Proposed", "Approved", "Ann Example"})
      EXPECT_TRUE(text.contains(whole)) << c.name << ": " << whole << " in\n" << text.left(600).toStdString();
  }
}

TEST_F(ReportPrinterTest, ThePreviewShowsThePages) {
  addColumn(0, "Key");
  for (int i = 0; i < 120; ++i) addRow(i, {QString::number(i)});
  control_->populate();
  show();
  // Stays -1 if the dialog or its preview widget is not found, which fails the last check.
  int previewPages = -1;
  // Must be set before preview(), which does not return while its dialog is open. The timer then
  // fires inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QPrintPreviewDialog*>(top);
      if (!dialog) continue;
      if (auto* widget = dialog->findChild<QPrintPreviewWidget*>()) previewPages = widget->pageCount();
      // Closes the dialog. Without this preview() would wait for a user and the test would hang.
      dialog->reject();
    }
  });
  ReportPrinter report(*control_);
  // A rejected dialog makes preview() return false.
  EXPECT_FALSE(report.preview());
  EXPECT_GE(previewPages, 2);
}

TEST_F(ReportPrinterTest, HeaderAndFooterFormats) {
  ReportPrinter report(*control_);
  report.setTitle("Title");
  // "&w" gives the title, "&p" the page, "&P" the number of pages and "&&" a single ampersand, so
  // "&&x" becomes "&x" and is not read as a code.
  EXPECT_EQ(report.formatText("&w - &p/&P &&x", 2, 5), "Title - 2/5 &x");
  // An ampersand before a space or at the very end is no code and stays as it is.
  EXPECT_EQ(report.formatText("plain & end&", 1, 1), "plain & end&");
}

}  // namespace
}  // namespace valdo::ui::testing
