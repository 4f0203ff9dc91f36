#include "requirement/datetext.h"

#include <array>
#include <ctime>
#include <string>

#include "platform/com/variant.h"
#include "platform/text/utf.h"

namespace tessaly {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool ParseDateText(std::string_view text, double& oleDate) {
  if (text.empty()) return false;
  std::string normal(text);
  // A "T" between date and time (ISO dates of SQLite files) reads as a blank.
  for (char& c : normal)
    if (c == 'T') c = ' ';
  // "yyyy/mmm/dd": the month by its name.
  if (normal.size() >= 11 && normal[4] == '/' && normal[8] == '/') {
    std::string_view month = std::string_view(normal).substr(5, 3);
    for (size_t m = 0; m < kMonthNames.size(); ++m) {
      if (valdo::text::EqualsNoCase(month, kMonthNames[m])) {
        std::string number = (m < 9 ? "0" : "") + std::to_string(m + 1);
        normal.replace(5, 3, number);
        break;
      }
    }
  }
  return valdo::com::ParseOleDate(normal, oleDate);
}

double NowOleDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return valdo::com::OleDateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                      local.tm_min, local.tm_sec);
}

}  // namespace tessaly
