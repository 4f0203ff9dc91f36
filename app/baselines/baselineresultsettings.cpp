#include "baselines/baselineresultsettings.h"

#include <algorithm>
#include <string>

#include "platform/win/registry.h"
#include "shell/profile.h"

namespace dorvane {
namespace {

namespace registry = valdo::win::registry;
using valdo::win::Hive;

std::string SettingsKey() { return std::string(kProfileRoot) + "\\" + kSettingsSection; }

}  // namespace

int ReadBaselineResultSize(const BaselineResultSize& size) {
  int value = size.defaultValue;
  try {
    if (std::optional<uint32_t> stored = registry::GetDword(Hive::CurrentUser, SettingsKey(), size.key))
      value = static_cast<int>(*stored);
  } catch (...) {
    // An unreadable profile gives the default, as every profile read does.
  }
  return std::max(value, size.minimum);
}

void WriteBaselineResultSize(const BaselineResultSize& size, int value) {
  try {
    registry::SetDword(Hive::CurrentUser, SettingsKey(), size.key, static_cast<uint32_t>(value));
  } catch (...) {
    // A failed profile write is not reported.
  }
}

}  // namespace dorvane
