// Date-times of the search dialogs between OLE dates, the date pickers and the user's texts.
//
// Texts are read and written in the user's default locale: a preset value arrives as the text
// a list shows (the short date form, or the short date and time), and the condition line is
// written in the locale's own short form, whatever the user changed in it.
#pragma once

#include <QDateTime>
#include <string>

namespace dorvane::search {

QDateTime OleToDateTime(double oleDate);
double DateTimeToOle(const QDateTime& dateTime);

// FALSE when the text is no date-time (an empty text included); oleDate is then untouched.
bool ParseUserDateTime(const std::string& text, double& oleDate);
std::string FormatUserDateTime(double oleDate);

}  // namespace dorvane::search
