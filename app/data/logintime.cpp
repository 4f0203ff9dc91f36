/*
 * Converts login times between Qt values and the text stored in a project option, with one pattern
 * for both directions. Writing formats under the locale in force; reading tries up to three
 * locales in turn, because the month's name depends on the language. Each attempt changes the
 * locale of the calling thread alone and puts it back.
 */
#include "data/logintime.h"

#include <locale.h>

#include <ctime>

namespace dorvane {

namespace {

// strptime under one locale's time conventions; false when that locale is not installed or
// the text does not match in full.
bool ParseUnder(const char* localeName, const std::string& text, std::tm& out) {
  locale_t locale = newlocale(LC_TIME_MASK, localeName, nullptr);
  if (!locale) return false;
  locale_t previous = uselocale(locale);
  std::tm tm{};
  const char* end = strptime(text.c_str(), kLoginTimePattern, &tm);
  // The thread must leave the locale before it is freed.
  uselocale(previous);
  freelocale(locale);
  // Text left behind the pattern counts as no match: "2024/Mar/05 10:20:30 PM" stops at " PM" and
  // is refused.
  if (!end || *end != '\0') return false;
  out = tm;
  return true;
}

}  // namespace

std::string LastLoginOptionKey(const std::string& userName) { return kLastLoginOptionPrefix + userName; }

SessionDateTime ParseLoginTime(const std::string& text) {
  SessionDateTime result;
  if (text.empty()) return result;
  // The program's own locale first (the one that wrote it), then English, then C.
  const char* current = setlocale(LC_TIME, nullptr);
  // Copied because a later setlocale call may overwrite the returned string.
  std::string programLocale = current ? current : "C";
  std::tm tm{};
  bool parsed = ParseUnder(programLocale.c_str(), text, tm) || ParseUnder("en_US.UTF-8", text, tm) ||
                ParseUnder("C", text, tm);
  // tm counts years from 1900 and months from 0, so 2024/Mar/05 arrives as 124, 2, 5. When no
  // locale matches, tm stays all zero and day 0 gives an invalid date.
  QDateTime time(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec));
  result.status = parsed && time.isValid() ? SessionDateTime::Status::Valid : SessionDateTime::Status::Invalid;
  if (result.status == SessionDateTime::Status::Valid) result.value = time;
  return result;
}

SessionDateTime LoginTimeNow() {
  QDateTime now = QDateTime::currentDateTime();
  // Drops the milliseconds, which the stored pattern cannot hold.
  now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
  return {SessionDateTime::Status::Valid, now};
}

std::string FormatLoginTime(const QDateTime& time) {
  std::tm tm{};
  tm.tm_year = time.date().year() - 1900;
  tm.tm_mon = time.date().month() - 1;
  tm.tm_mday = time.date().day();
  tm.tm_hour = time.time().hour();
  tm.tm_min = time.time().minute();
  tm.tm_sec = time.time().second();
  tm.tm_isdst = -1;
  char buffer[128];
  size_t n = std::strftime(buffer, sizeof buffer, kLoginTimePattern, &tm);
  return std::string(buffer, n);
}

}  // namespace dorvane
