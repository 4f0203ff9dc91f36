// What the log file's header says about the machine: the program's version, the operating
// system's version and the system's and the user's locale.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace lumilog {

// The program's file version: four 16-bit parts.
inline constexpr std::array<std::uint16_t, 4> kLumilogFileVersion{2, 0, 153, 0};
inline constexpr const char* kLumilogAboutText = "Lumilog Version 2.0.153";

struct OsVersion {
  long major = 0, minor = 0, build = 0, productType = 0, platformId = 0;
  std::string servicePackText;
  long servicePackMajor = 0, servicePackMinor = 0;
};

struct LocaleDescription {
  std::string languageId;
  std::string englishLanguageName;
};

struct MachineDescription {
  std::optional<OsVersion> os;  // nullopt: the query failed and its lines are left out
  LocaleDescription systemLocale, userLocale;
};

// The kernel's release ("6.1.0-18-amd64") as major, minor and build; nullopt when uname fails.
std::optional<OsVersion> QueryOsVersion();
// Release text to numbers: the first three runs of digits; missing ones are 0.
OsVersion ParseOsRelease(const std::string& release);

MachineDescription DescribeMachine();

}  // namespace lumilog
