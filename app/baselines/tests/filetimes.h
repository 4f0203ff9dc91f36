// Files of any creation time for the tests: the file-time provider replaced while a
// FixedFileTime lives.
#pragma once

#include <ctime>
#include <optional>

#include "baselines/filetime.h"

namespace dorvane::testing {

// A time given as local fields.
inline std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// Every file has this creation time while the object lives.
class FixedFileTime {
 public:
  explicit FixedFileTime(std::time_t t)
      : previous_(SetFileTimeProvider([t](const std::string&) { return std::optional<std::time_t>(t); })) {}
  ~FixedFileTime() { SetFileTimeProvider(previous_); }
  FixedFileTime(const FixedFileTime&) = delete;
  FixedFileTime& operator=(const FixedFileTime&) = delete;

 private:
  FileTimeProvider previous_;
};

}  // namespace dorvane::testing
