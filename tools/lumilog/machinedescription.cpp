/*
 * Collects the facts for the log file's header. DescribeMachine combines the kernel release from
 * uname, parsed by ParseOsRelease, with two locales: the system's, read from settings files, and
 * the user's, as Qt reports it for this process.
 */
#include "machinedescription.h"

#include <sys/utsname.h>

#include <QLocale>

#include <cctype>
#include <fstream>

namespace lumilog {

namespace {

// The system's default locale: LANG of the system's locale settings, "C" when none is set.
std::string SystemLocaleName() {
  // The first non-empty LANG wins, so the second file counts only when the first yields none.
  for (const char* file : {"/etc/default/locale", "/etc/locale.conf"}) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("LANG=", 0) != 0) continue;
      std::string value = line.substr(5);
      // LANG="de_DE.UTF-8" loses its quotes; the size test keeps a lone quote from matching as
      // both ends.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      if (!value.empty()) return value;
    }
  }
  return "C";
}

LocaleDescription Describe(const QLocale& locale) {
  return {locale.name().toStdString(), QLocale::languageToString(locale.language()).toStdString()};
}

}  // namespace

OsVersion ParseOsRelease(const std::string& release) {
  OsVersion v;
  long* parts[] = {&v.major, &v.minor, &v.build};
  size_t pos = 0;
  for (long* part : parts) {
    while (pos < release.size() && !std::isdigit(static_cast<unsigned char>(release[pos]))) ++pos;
    if (pos == release.size()) break;
    long n = 0;
    // The limit on n stops a part at 999999999 at most, which fits a 32-bit long.
    for (; pos < release.size() && std::isdigit(static_cast<unsigned char>(release[pos])) && n < 100000000; ++pos)
      n = n * 10 + (release[pos] - '0');
    *part = n;
  }
  return v;
}

std::optional<OsVersion> QueryOsVersion() {
  utsname names{};
  if (::uname(&names) != 0) return std::nullopt;
  return ParseOsRelease(names.release);
}

MachineDescription DescribeMachine() {
  MachineDescription m;
  m.os = QueryOsVersion();
  m.systemLocale = Describe(QLocale(QString::fromStdString(SystemLocaleName())));
  m.userLocale = Describe(QLocale::system());
  return m;
}

}  // namespace lumilog
