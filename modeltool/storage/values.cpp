/*
 * Makes new GUIDs and the current local time as text.
 */
#include "modeltool/storage/values.h"

#include <ctime>
#include <cstdio>

#include "platform/com/guid.h"

namespace valdo::modeltool::storage {

std::string NewGuidText() { return com::GuidToString(com::NewGuid()); }

std::string NowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  // tm_year counts from 1900 and tm_mon from 0, so March is 2 and prints as 03.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace valdo::modeltool::storage
