// The login time of a project user: the project option "LastLoginDateTime_<user>", written at
// every open in the pattern "%Y/%b/%d %H:%M:%S" (the month's abbreviated name as the C
// library's time formatting gives it under the program's locale) and read back leniently:
// under the program's locale, then English, then the C locale, so a project written on a
// machine of another language still reads. A stored pattern and key: they cannot change.
#pragma once

#include <QDateTime>
#include <string>

#include "data/session.h"

namespace dorvane {

inline constexpr const char* kLastLoginOptionPrefix = "LastLoginDateTime_";
inline constexpr const char* kLoginTimePattern = "%Y/%b/%d %H:%M:%S";

std::string LastLoginOptionKey(const std::string& userName);
// Null for an empty text, invalid for a text no locale reads.
SessionDateTime ParseLoginTime(const std::string& text);
// The local time now, to the second.
SessionDateTime LoginTimeNow();
std::string FormatLoginTime(const QDateTime& time);

}  // namespace dorvane
