/*
 * Keeps a date, or none, and converts it to and from text in the user's locale. An empty item
 * needs care when edited, since a date editor cannot be blank: it opens on today's date, and a
 * flag on the editor tells StoreEditor whether the user really changed it.
 */
#include "ui/optiontree/dateitem.h"

#include <QDateEdit>
#include <QLocale>

namespace valdo::ui {

namespace {

// Set once the user changes the editor's date, so an empty item opened and left stays empty.
constexpr char kEditedProperty[] = "valdoDateEdited";

}  // namespace

QString DateItem::DateFormat() {
  QString format = QLocale().dateFormat(QLocale::ShortFormat);
  // Shows the century: dd.MM.yy becomes dd.MM.yyyy, while a format that already has yyyy is left
  // alone.
  if (!format.contains(QLatin1String("yyyy")))
    format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

QString DateItem::ValueText() const {
  return date_.isValid() ? QLocale().toString(date_, DateFormat()) : QString();
}

bool DateItem::SetDateText(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) {
    SetDate({});
    return true;
  }
  const QLocale locale;
  // The first format that fits wins, starting with the one ValueText writes; text that fits none
  // leaves the date unchanged.
  for (const QString& format : {DateFormat(), locale.dateFormat(QLocale::ShortFormat),
                                locale.dateFormat(QLocale::LongFormat),
                                QStringLiteral("yyyy-MM-dd")}) {
    const QDate date = locale.toDate(trimmed, format);
    if (date.isValid()) {
      SetDate(date);
      return true;
    }
  }
  return false;
}

void DateItem::SetDate(const QDate& date) {
  date_ = date.isValid() ? date : QDate();
  Repaint();
}

QWidget* DateItem::CreateEditor(QWidget* parent) const {
  auto* edit = new QDateEdit(parent);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(DateFormat());
  edit->setFrame(false);
  QObject::connect(edit, &QDateEdit::dateChanged, edit,
                   [edit] { edit->setProperty(kEditedProperty, true); });
  return edit;
}

void DateItem::LoadEditor(QWidget* editor) const {
  auto* edit = static_cast<QDateEdit*>(editor);
  edit->setDate(date_.isValid() ? date_ : QDate::currentDate());
  // Must follow setDate, whose dateChanged signal sets the flag although the user has done
  // nothing.
  edit->setProperty(kEditedProperty, false);
}

bool DateItem::StoreEditor(QWidget* editor) {
  auto* edit = static_cast<QDateEdit*>(editor);
  if (!edit->property(kEditedProperty).toBool() || edit->date() == date_) return false;
  SetDate(edit->date());
  return true;
}

}  // namespace valdo::ui
