#include "requirement/datetext.h"

#include <array>
#include <cstring>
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
  // The open reads a few dates per requirement: a date of usual length is changed on the stack.
  char small[64];
  std::string large;
  char* normal = small;
  if (text.size() > sizeof small) {
    large.assign(text);
    normal = large.data();
  } else {
    text.copy(small, text.size());
  }
  size_t size = text.size();
  // A "T" between date and time (ISO dates of SQLite files) reads as a blank.
  for (size_t i = 0; i < size; ++i)
    if (normal[i] == 'T') normal[i] = ' ';
  // "yyyy/mmm/dd": the month by its name, read as its two digits.
  if (size >= 11 && normal[4] == '/' && normal[8] == '/') {
    std::string_view month(normal + 5, 3);
    for (size_t m = 0; m < kMonthNames.size(); ++m) {
      if (valdo::text::EqualsNoCase(month, kMonthNames[m])) {
        normal[5] = static_cast<char>('0' + (m + 1) / 10);
        normal[6] = static_cast<char>('0' + (m + 1) % 10);
        std::memmove(normal + 7, normal + 8, size - 8);
        --size;
        break;
      }
    }
  }
  const std::string_view date(normal, size);
  return valdo::com::ParseOleDate(date, oleDate);
}

double NowOleDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return valdo::com::OleDateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                      local.tm_min, local.tm_sec);
}

}  // namespace tessaly
