#include "search/searchrules.h"

#include <QString>
#include <cmath>

#include "platform/com/variant.h"

namespace dorvane::search {

namespace {

// OLE dates before the zero day count the day backwards but the time of day forwards
// (-1.25 is 29 December 1899, 06:00); on this scale every instant lies in order.
double Timeline(double oleDate) {
  if (oleDate >= 0) return oleDate;
  double day = std::trunc(oleDate);
  return day + (day - oleDate);
}

bool IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

void UpperCase(std::string& text) {
  if (IsAscii(text)) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  } else {
    text = QString::fromStdString(text).toUpper().toStdString();
  }
}

std::string UpperCased(const std::string& text) {
  std::string out = text;
  UpperCase(out);
  return out;
}

bool DateBefore(double value, const SearchDate& limit) {
  return limit.valid && Timeline(value) < Timeline(limit.value);
}

bool DateAfter(double value, const SearchDate& limit) {
  return limit.valid && Timeline(value) > Timeline(limit.value);
}

bool SameDay(double a, double b) {
  valdo::com::DateParts x = valdo::com::OleDateToParts(a);
  valdo::com::DateParts y = valdo::com::OleDateToParts(b);
  return x.year == y.year && x.month == y.month && x.day == y.day;
}

}  // namespace dorvane::search
