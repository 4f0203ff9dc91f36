// The application settings: the 83 options of the option map that belong to the user on this
// computer, kept in the registry section "Settings" of the program's profile.
//
// AppSettingKeys is the fixed table that decides what is an application setting: a key of
// the option map is one exactly when it is in the table; every other key is a project option.
// The names are stored names (registry value names); each has the string number of its
// default text (0: the empty text), so a translated string table changes the defaults.
// The order of the table is the order of loading and saving.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "data/session.h"

namespace dorvane {

struct AppSettingKey {
  const char* name;
  uint32_t defaultStringId;
};

inline constexpr size_t kAppSettingCount = 83;

std::span<const AppSettingKey> AppSettingKeys();
bool IsAppSettingKey(std::string_view key);

// Puts all 83 settings into the map, replacing entries of the same keys: the stored text, or
// the default text where the value is missing, empty or no text.
void LoadAppSettings(OptionMapType& options);
// Writes all 83 settings from the map (the empty text for a missing key), changed or not.
void SaveAppSettings(const OptionMapType& options);

}  // namespace dorvane
