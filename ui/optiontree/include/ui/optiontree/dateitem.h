// A date property in the user's locale, which may be empty. ValueText is the date in the
// locale's short format with a four-digit year (DateFormat), or empty. SetValueText takes that
// form, the locale's own short and long forms and ISO 8601; an empty text empties the item and a
// text that is no date leaves the value as it was (SetDateText tells which happened).
//
// The editor is a date field with a calendar. Opening it on an empty item shows today, but only
// a date the user actually changes is committed.
#pragma once

#include <QDate>

#include "ui/optiontree/optiontreeitem.h"

namespace valdo::ui {

class DateItem : public OptionTreeItem {
 public:
  using OptionTreeItem::OptionTreeItem;

  Kind GetKind() const override { return Kind::Date; }
  QString ValueText() const override;
  void SetValueText(const QString& text) override { SetDateText(text); }
  bool SetDateText(const QString& text);

  const QDate& Date() const { return date_; }  // null when empty
  void SetDate(const QDate& date);
  bool IsEmpty() const { return date_.isNull(); }

  static QString DateFormat();

 protected:
  QWidget* CreateEditor(QWidget* parent) const override;
  void LoadEditor(QWidget* editor) const override;
  bool StoreEditor(QWidget* editor) override;

 private:
  QDate date_;
};

}  // namespace valdo::ui
