/*
 * Reads and writes the program's settings in the current user's registry hive. SectionKey builds
 * the path, and nothing is cached here, so each read goes to the registry. Every public function
 * catches RegistryError or passes its work to one that does; a failed read falls through to the
 * default.
 */
#include "shell/profile.h"

#include <cstdlib>

#include "platform/win/registry.h"

namespace dorvane {

namespace {

namespace registry = valdo::win::registry;
using valdo::win::Hive;

std::string SectionKey(std::string_view section) {
  std::string key(kProfileRoot);
  key += '\\';
  key += section;
  return key;
}

}  // namespace

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultText) {
  try {
    if (std::optional<std::string> v = registry::GetString(Hive::CurrentUser, SectionKey(section), key)) return *v;
  } catch (const valdo::win::RegistryError&) {
  }
  return std::string(defaultText);
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) {
  try {
    // The cast undoes the one in WriteProfileInt: -1 is stored as 0xFFFFFFFF and read back as -1.
    if (std::optional<uint32_t> v = registry::GetDword(Hive::CurrentUser, SectionKey(section), key))
      return static_cast<int>(*v);
    if (std::optional<std::string> s = registry::GetString(Hive::CurrentUser, SectionKey(section), key)) {
      char* end = nullptr;
      long n = std::strtol(s->c_str(), &end, 10);
      // An end still at the start means no number was found: "12abc" gives 12, "abc" the default.
      if (end != s->c_str()) return static_cast<int>(n);
    }
  } catch (const valdo::win::RegistryError&) {
  }
  return defaultValue;
}

void WriteProfileInt(std::string_view section, std::string_view key, int value) {
  try {
    registry::SetDword(Hive::CurrentUser, SectionKey(section), key, static_cast<uint32_t>(value));
  } catch (const valdo::win::RegistryError&) {
  }
}

void WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
  WriteProfileStrings(section, {{std::string(key), std::string(value)}});
}

void WriteProfileStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values) {
  try {
    std::string path = SectionKey(section);
    // One edit carries the whole list, with the section's path built once.
    registry::Edit(Hive::CurrentUser, [&](registry::HiveEdit& edit) {
      for (const auto& [key, value] : values) edit.Set(path, key, valdo::win::RegistryValue::String(value));
    });
  } catch (const valdo::win::RegistryError&) {
  }
}

}  // namespace dorvane
