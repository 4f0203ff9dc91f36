// The report control's own cells: text, number, date-time, check and icon. Each sorts by its
// value, not by its text (numbers 9 before 10, date-times by time).
#pragma once

#include <QDateTime>

#include "ui/report/reportrecorditem.h"

namespace valdo::ui {

class ReportRecordItemText : public ReportRecordItem {
 public:
  explicit ReportRecordItemText(QString text = {}) : text_(std::move(text)) {}
  // The text is the caption; a derived cell changes it with setText().
  QString caption() const final { return text_; }
  // Two text cells compare their texts without copying them.
  int compare(const ReportRecordItem& other) const override;
  // A commit shows the typed text.
  void onEditChanged(const ReportItemArgs& args, const QString& text) override;
  const QString& text() const { return text_; }
  void setText(const QString& text) { text_ = text; }

 private:
  QString text_;
};

class ReportRecordItemNumber : public ReportRecordItem {
 public:
  // `format` is a printf-style format for the value, "%g" by default.
  explicit ReportRecordItemNumber(double value = 0, QString format = QStringLiteral("%g"))
      : value_(value), format_(std::move(format)) {}
  QString caption() const override;
  int compare(const ReportRecordItem& other) const override;
  // A commit stores the typed number; text that is no number leaves the value.
  void onEditChanged(const ReportItemArgs& args, const QString& text) override;
  double value() const { return value_; }
  void setValue(double value) { value_ = value; }

 private:
  double value_;
  QString format_;
};

class ReportRecordItemDateTime : public ReportRecordItem {
 public:
  // An empty format shows date and time in the system locale's short form.
  explicit ReportRecordItemDateTime(QDateTime value = {}, QString format = {})
      : value_(std::move(value)), format_(std::move(format)) {}
  QString caption() const override;
  int compare(const ReportRecordItem& other) const override;
  const QDateTime& value() const { return value_; }
  void setValue(const QDateTime& value) { value_ = value; }

 private:
  QDateTime value_;
  QString format_;
};

// A check box. It toggles on a click only while the control lets the cell be edited (the
// control, the row, the column and the cell editable), then the control emits checkToggled.
// With an icon index set, that icon is drawn instead of the box.
class ReportRecordItemCheck : public ReportRecordItem {
 public:
  explicit ReportRecordItemCheck(bool checked = false) : checked_(checked) {}
  bool onClick(const ReportItemArgs& args) override;
  // Unchecked sorts before checked.
  int compare(const ReportRecordItem& other) const override;
  bool onRequestEdit(const ReportItemArgs&) override { return false; }
  bool hasCheckBox() const override { return true; }
  bool isChecked() const override { return checked_; }
  void setChecked(bool checked) { checked_ = checked; }

 protected:
  // Inverts the state, repaints the row and tells the control's listeners.
  void toggle(const ReportItemArgs& args);

 private:
  bool checked_;
};

// An icon without text; sorts by icon index.
class ReportRecordItemIcon : public ReportRecordItem {
 public:
  explicit ReportRecordItemIcon(int iconIndex = -1) { setIconIndex(iconIndex); }
  int compare(const ReportRecordItem& other) const override;
  bool onRequestEdit(const ReportItemArgs&) override { return false; }
};

}  // namespace valdo::ui
