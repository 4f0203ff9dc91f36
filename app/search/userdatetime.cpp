#include "search/userdatetime.h"

#include <QLocale>

#include "platform/com/variant.h"

namespace dorvane::search {

QDateTime OleToDateTime(double oleDate) {
  valdo::com::DateParts p = valdo::com::OleDateToParts(oleDate);
  return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

double DateTimeToOle(const QDateTime& dateTime) {
  QDate d = dateTime.date();
  QTime t = dateTime.time();
  return valdo::com::OleDateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

namespace {

// Two-digit years read as 1900 to 1999; the platform's window runs from 1930 to 2029.
QDateTime WithYearWindow(QDateTime dt, const QString& format) {
  if (!format.contains(QLatin1String("yyyy")) && dt.date().year() < 1930) dt = dt.addYears(100);
  return dt;
}

}  // namespace

bool ParseUserDateTime(const std::string& text, double& oleDate) {
  if (text.empty()) return false;
  const QString s = QString::fromStdString(text).trimmed();
  const QLocale locale = QLocale::system();
  for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
    const QString format = locale.dateTimeFormat(f);
    QDateTime dt = locale.toDateTime(s, format);
    if (dt.isValid()) return oleDate = DateTimeToOle(WithYearWindow(dt, format)), true;
  }
  for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
    const QString format = locale.dateFormat(f);
    QDate d = locale.toDate(s, format);
    if (d.isValid()) return oleDate = DateTimeToOle(WithYearWindow(QDateTime(d, QTime(0, 0)), format)), true;
  }
  // The form the program writes where no locale is involved.
  return valdo::com::ParseOleDate(text, oleDate);
}

std::string FormatUserDateTime(double oleDate) {
  // A locale made from its name carries none of the user's own changes.
  const QLocale locale(QLocale::system().name());
  return locale.toString(OleToDateTime(oleDate), QLocale::ShortFormat).toStdString();
}

}  // namespace dorvane::search
