/*
 * Converts between OLE dates, Qt date-times and the text shown to the user; both directions of the
 * text form use the system locale's short format, so they match.
 */
#include "data/datetext.h"

#include <QLocale>

#include "platform/com/variant.h"

namespace dorvane {

QDateTime DateTimeFromOle(double oleDate) {
  const valdo::com::DateParts p = valdo::com::OleDateToParts(oleDate);
  return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

double OleDateFromDateTime(const QDateTime& time) {
  const QDate d = time.date();
  const QTime t = time.time();
  return valdo::com::OleDateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

std::string DateText(double oleDate) {
  return QLocale::system().toString(DateTimeFromOle(oleDate), QLocale::ShortFormat).toStdString();
}

// The locale's form is tried before ISO, surrounding blanks are ignored, and oleDate is left
// untouched when neither fits.
bool ParseDateText(std::string_view text, double& oleDate) {
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  QDateTime t = QLocale::system().toDateTime(q, QLocale::ShortFormat);
  if (!t.isValid()) t = QDateTime::fromString(q, Qt::ISODate);
  if (!t.isValid()) return false;
  oleDate = OleDateFromDateTime(t);
  return true;
}

}  // namespace dorvane
