// The application's profile: the program's values in the registry under HKEY_CURRENT_USER
// "Software\Valdo Systems\Dorvane", one sub-key per section ("Settings", "Recent File List").
//
// Reads answer the stored text or the default: a missing value, one that is not a string, or
// a registry that cannot be read gives the default; nothing is reported. Writes create the
// section; a failed write is not reported either (the platform's profile calls behave so).
// Thread-safe (the registry stand-in is).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvane {

// The program's registry root and its settings section: stored names, shared with the
// data-access library (which reads CacheAllItemListAtOpen there itself).
inline constexpr const char* kProfileRoot = "Software\\Valdo Systems\\Dorvane";
inline constexpr const char* kSettingsSection = "Settings";

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultText);
void WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
// Integers (DWORD values; a string value holding a number is read too).
int GetProfileInt(std::string_view section, std::string_view key, int defaultValue);
void WriteProfileInt(std::string_view section, std::string_view key, int value);
// Several values of one section in one write.
void WriteProfileStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace dorvane
