/*
 * Formats the program's version for display and for the log, where LogStartupBanner writes the
 * start-up lines one by one.
 */
#include "shell/versioninfo.h"

#include "resources/stringtable.h"
#include "shell/profile.h"
#include "shell/tracelog.h"
#include "shell/version.h"

namespace dorvane {

VersionNumbers ProgramVersion() { return {kVersionMajor, kVersionMinor, kVersionBuild, kVersionFourth}; }

std::string AboutVersionLine(const VersionNumbers& v) {
  std::string line = FormatText("Dorvane Version %d.%d build %03d", v.major, v.minor, v.build);
  // A fourth number of 0 is left out here, though the banner prints it: 1, 2, 7, 0 gives "1.2
  // build 007" here and "1.2 build 007.0" there.
  if (v.fourth != 0) line += FormatText(".%d", v.fourth);
  return line;
}

std::vector<std::string> StartupBanner(const VersionNumbers& v, const std::string& copyright,
                                       const std::string& allowMulti) {
  return {"Dorvane Start", FormatText("Dorvane Version %d.%d build %03d.%d", v.major, v.minor, v.build, v.fourth),
          FormatText("LegalCopyright %s", copyright.c_str()),
          FormatText("Dorvane AllowMulti Registory %s", allowMulti.c_str())};
}

void LogStartupBanner() {
  for (const std::string& line :
       StartupBanner(ProgramVersion(), kCopyright, GetProfileString(kSettingsSection, "AllowMulti", "false")))
    TraceLogText(line);
}

}  // namespace dorvane
