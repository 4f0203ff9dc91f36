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
  for (int i = 0; i < 250; ++i)
    addRow(i, {QString("REQ%1").arg(i, 4, 10, QChar('0')), QString("Summary of %1").arg(i),
               i % 2 ? "Approved" : "Proposed"});
  // Printed as shown: sorted descending.
  control_->setSortColumn(id, false);
  control_->populate();
  show();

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
  ASSERT_GE(pages, 3);

  const QString text = pdfText(path);
  ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
  QStringList pageTexts = text.split('\f');
  if (pageTexts.size() > pages && pageTexts.back().trimmed().isEmpty()) pageTexts.removeLast();
  ASSERT_EQ(pageTexts.size(), pages);
  for (int p = 0; p < pages; ++p) {
    const QString& page = pageTexts[p];
    EXPECT_TRUE(page.contains("Requirements of Alpha")) << p;
    EXPECT_TRUE(page.contains(QString("Page %1 of %2").arg(p + 1).arg(pages))) << p;
    EXPECT_TRUE(page.contains("Key") && page.contains("Summary") &&
                page.contains("Status"))
        << p;
  }
  qsizetype from = 0;
  for (int i = 249; i >= 0; --i) {
    const QString cell = QString("REQ%1").arg(i, 4, 10, QChar('0'));
    const qsizetype at = text.indexOf(cell, from);
    ASSERT_GE(at, 0) << cell.toStdString() << " missing or out of order";
    from = at + cell.size();
  }
}

TEST_F(ReportPrinterTest, ThePreviewShowsThePages) {
  addColumn(0, "Key");
  for (int i = 0; i < 120; ++i) addRow(i, {QString::number(i)});
  control_->populate();
  show();
  int previewPages = -1;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QPrintPreviewDialog*>(top);
      if (!dialog) continue;
      if (auto* widget = dialog->findChild<QPrintPreviewWidget*>()) previewPages = widget->pageCount();
      dialog->reject();
    }
  });
  ReportPrinter report(*control_);
  EXPECT_FALSE(report.preview());
  EXPECT_GE(previewPages, 2);
}

TEST_F(ReportPrinterTest, HeaderAndFooterFormats) {
  ReportPrinter report(*control_);
  report.setTitle("Title");
  EXPECT_EQ(report.formatText("&w - &p/&P &&x", 2, 5), "Title - 2/5 &x");
  EXPECT_EQ(report.formatText("plain & end&", 1, 1), "plain & end&");
}

}  // namespace
}  // namespace valdo::ui::testing
