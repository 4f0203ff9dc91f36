/*
 * Implements the text, number, date, check and icon cells of a report. Text, number and date cells
 * compare by stored value when the other cell is of their kind and by caption otherwise, while
 * check and icon cells use what the base class offers for every cell. A finished edit reaches a
 * text or number cell through onEditChanged; a check cell changes on a click instead and reports
 * it through the control.
 */
#include "ui/report/reportrecorditems.h"

#include <QLocale>
#include <typeinfo>

#include "ui/report/reportcontrol.h"

namespace valdo::ui {

namespace {

template <class T>
int threeWay(const T& a, const T& b) {
  // Needs only operator<, so it serves numbers, bools and dates: 2 against 5 gives -1, equal
  // values give 0.
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int ReportRecordItemText::compare(const ReportRecordItem& other) const {
  // Sorting compares cells of one kind; the exact type is the cheap test.
  const auto* text = typeid(other) == typeid(ReportRecordItemText)
                         ? static_cast<const ReportRecordItemText*>(&other)
                         : dynamic_cast<const ReportRecordItemText*>(&other);
  if (text) return text_.compare(text->text_, Qt::CaseInsensitive);
  return ReportRecordItem::compare(other);
}

void ReportRecordItemText::onEditChanged(const ReportItemArgs&, const QString& text) {
  text_ = text;
}

QString ReportRecordItemNumber::caption() const {
  return QString::asprintf(format_.toUtf8().constData(), value_);
}

int ReportRecordItemNumber::compare(const ReportRecordItem& other) const {
  if (auto* number = dynamic_cast<const ReportRecordItemNumber*>(&other))
    return threeWay(value_, number->value_);
  return ReportRecordItem::compare(other);
}

void ReportRecordItemNumber::onEditChanged(const ReportItemArgs&, const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // Text that is no number leaves the old value: " 12 " stores 12, "abc" changes nothing.
  if (ok) value_ = value;
}

QString ReportRecordItemDateTime::caption() const {
  if (!value_.isValid()) return {};
  if (format_.isEmpty()) return QLocale::system().toString(value_, QLocale::ShortFormat);
  return value_.toString(format_);
}

int ReportRecordItemDateTime::compare(const ReportRecordItem& other) const {
  if (auto* date = dynamic_cast<const ReportRecordItemDateTime*>(&other)) {
    // An empty date sorts first.
    if (!value_.isValid() || !date->value_.isValid())
      return threeWay(value_.isValid(), date->value_.isValid());
    return threeWay(value_, date->value_);
  }
  return ReportRecordItem::compare(other);
}

bool ReportRecordItemCheck::onClick(const ReportItemArgs& args) {
  // Without a control nobody can grant the edit, so the click is declined and the check stays.
  if (!args.control || !args.control->canEdit(args.record, args.column, this)) return false;
  toggle(args);
  return true;
}

void ReportRecordItemCheck::toggle(const ReportItemArgs& args) {
  // Flipped before the refresh and the signal, so that listeners read the new state from the cell.
  checked_ = !checked_;
  if (!args.control) return;
  args.control->updateRecord(args.record);
  emit args.control->checkToggled(args.record, args.column, this);
}

int ReportRecordItemCheck::compare(const ReportRecordItem& other) const {
  // Unchecked sorts before checked: 0 - 1 = -1.
  return int(isChecked()) - int(other.isChecked());
}

int ReportRecordItemIcon::compare(const ReportRecordItem& other) const {
  return threeWay(iconIndex(), other.iconIndex());
}

}  // namespace valdo::ui
