// The texts that show the program's version: the About box line and the start-up banner of
// the log.
#pragma once

#include <string>
#include <vector>

namespace dorvane {

struct VersionNumbers {
  int major = 0, minor = 0, build = 0, fourth = 0;
};
VersionNumbers ProgramVersion();

// "Dorvane Version 1.2 build 007", with ".<fourth>" only when the fourth number is not 0.
std::string AboutVersionLine(const VersionNumbers& v);
// The four banner lines: "Dorvane Start", the version with all four numbers, the copyright,
// and the AllowMulti setting.
std::vector<std::string> StartupBanner(const VersionNumbers& v, const std::string& copyright,
                                       const std::string& allowMulti);
// The banner of this program into the log (at start-up, and again for a log monitor that
// starts later).
void LogStartupBanner();

}  // namespace dorvane
