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

std::string UpperCased(const std::string& text) {
  if (IsAscii(text)) {
    std::string out = text;
    for (char& c : out)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
  }
  return QString::fromStdString(text).toUpper().toStdString();
}

bool TextHoldsIgnoringCase(const std::string& value, const std::string& text, bool exact) {
  std::string v = UpperCased(value);
  std::string t = UpperCased(text);
  return exact ? v == t : Contains(v, t);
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
