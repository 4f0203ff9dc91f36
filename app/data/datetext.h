// Dates and times as the user reads them: the short form of the user's default locale. What
// the program writes this way it reads back (ParseDateText also takes the ISO form).
#pragma once

#include <QDateTime>
#include <string>
#include <string_view>

namespace dorvane {

// An OLE date (civil time) as a local date-time.
QDateTime DateTimeFromOle(double oleDate);
// A local date-time as an OLE date, to the second.
double OleDateFromDateTime(const QDateTime& time);
std::string DateText(double oleDate);
// false when the text is neither the locale's short form nor ISO.
bool ParseDateText(std::string_view text, double& oleDate);

}  // namespace dorvane
