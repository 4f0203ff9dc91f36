// Prints the rows of a report control as they are shown (order, columns, cell drawing): every
// page with a header and a footer text, the column captions repeated, and the rows a fixed
// distance apart. Header and footer are formats: "&w" the title, "&p" the page, "&P" the
// number of pages, "&d" the date, "&t" the time, "&&" an ampersand. UI thread only.
#pragma once

#include <QString>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace valdo::ui {

class ReportControl;

class ReportPrinter {
 public:
  explicit ReportPrinter(ReportControl& control);

  void setTitle(const QString& title) { title_ = title; }
  const QString& title() const { return title_; }
  void setPageHeader(const QString& format) { header_ = format; }
  void setPageFooter(const QString& format) { footer_ = format; }
  // Pixels between two rows (at screen resolution; scaled to the printer's).
  void setRowSpacing(int pixels) { rowSpacing_ = pixels; }

  QString formatText(const QString& format, int page, int pageCount) const;

  // The widths the shown columns print at on the printer's page, in the control's pixels.
  std::vector<int> columnWidths(QPrinter& printer) const;
  // Prints every shown row; answers the number of pages, 0 when the printer could not start.
  int print(QPrinter& printer) const;
  // The print-preview dialog; answers whether it was accepted (and so printed).
  bool preview(QWidget* parent = nullptr) const;

 private:
  struct Layout;
  Layout layout(QPrinter& printer) const;

  ReportControl& control_;
  QString title_;
  QString header_ = QStringLiteral("&w");
  QString footer_ = QStringLiteral("&p / &P");
  int rowSpacing_ = 2;
};

}  // namespace valdo::ui
