#include "shell/profile.h"

#include "platform/win/registry.h"

namespace dorvane {

namespace {

namespace registry = valdo::win::registry;
using valdo::win::Hive;

std::string SectionKey(std::string_view section) { return std::string(kProfileRoot) + "\\" + std::string(section); }

}  // namespace

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultText) {
  try {
    if (std::optional<std::string> v = registry::GetString(Hive::CurrentUser, SectionKey(section), key)) return *v;
  } catch (const valdo::win::RegistryError&) {
  }
  return std::string(defaultText);
}

void WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
  WriteProfileStrings(section, {{std::string(key), std::string(value)}});
}

void WriteProfileStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values) {
  try {
    std::string path = SectionKey(section);
    registry::Edit(Hive::CurrentUser, [&](registry::HiveEdit& edit) {
      for (const auto& [key, value] : values) edit.Set(path, key, valdo::win::RegistryValue::String(value));
    });
  } catch (const valdo::win::RegistryError&) {
  }
}

}  // namespace dorvane
