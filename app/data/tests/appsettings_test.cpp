// The 83 application settings between the registry section "Settings" and the option map.
#include "data/appsettings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/win/registry.h"

using namespace dorvane;
namespace registry = valdo::win::registry;
using valdo::win::Hive;

namespace {

constexpr const char* kSettingsKey = "Software\\Valdo Systems\\Dorvane\\Settings";

// Enumerates the key instead of walking the settings table, so a value stored under a foreign name
// shows up too. A value that GetString does not return as text is kept under a marker, which makes
// a comparison fail visibly.
std::map<std::string, std::string> StoredValues() {
  std::map<std::string, std::string> values;
  for (const std::string& name : registry::EnumValueNames(Hive::CurrentUser, kSettingsKey))
    values[name] = registry::GetString(Hive::CurrentUser, kSettingsKey, name).value_or("<not a text>");
  return values;
}

}  // namespace

TEST(AppSettings, TheTableHoldsEightyThreeDistinctKeys) {
  // The set drops repeated names, so both sizes are 83 only when no name occurs twice in the
  // table.
  std::set<std::string> names;
  for (const AppSettingKey& k : AppSettingKeys()) names.insert(k.name);
  EXPECT_EQ(AppSettingKeys().size(), 83u);
  EXPECT_EQ(names.size(), 83u);
  EXPECT_EQ(std::string(AppSettingKeys().front().name), "FontTree");
  EXPECT_EQ(std::string(AppSettingKeys().back().name), "FixViewImageAspectRatio");
  EXPECT_TRUE(IsAppSettingKey("CustomTree9"));
  EXPECT_FALSE(IsAppSettingKey("customtree9")) << "keys compare with case";
  EXPECT_FALSE(IsAppSettingKey("UseExFormat"));
}

TEST(AppSettings, AnEmptyRegistryGivesTheDefaults) {
  OptionMapType options;
  LoadAppSettings(options);
  // The size is checked before the lookups below, because operator[] inserts a missing key and
  // would hide its absence: ModifiedColor reads as "" either way.
  EXPECT_EQ(options.size(), 83u);
  const std::pair<const char*, const char*> defaults[] = {
      {"FontMatrix", "Microsoft Sans Serif"}, {"ListCheckBox", "true"}, {"TimelimitColor", "255"},
      {"ModifiedColor", ""},                  {"FontTree", "MS Shell Dlg"}, {"FontTreeSize", "8"},
      {"AllowMulti", "false"},                {"ModifiedBkColor", "16436871"}, {"CustomTree0", ""},
      {"CacheAllItemListAtOpen", "false"},    {"ApprovedColor", "9868950"}};
  for (const auto& [key, value] : defaults) EXPECT_EQ(options[key], value) << key;
}

TEST(AppSettings, StoredValuesWinAndEmptyOnesFallBackToTheDefault) {
  struct Case {
    const char* name;
    const char* key;
    valdo::win::RegistryValue stored;
    const char* loaded;
  } cases[] = {
      {"stored_text", "FontList", valdo::win::RegistryValue::String("Noto Sans"), "Noto Sans"},
      {"empty_with_default", "WordWrap", valdo::win::RegistryValue::String(""), "true"},
      {"empty_without_default", "AppLookStyle", valdo::win::RegistryValue::String(""), ""},
      {"not_a_text", "ListVCenter", valdo::win::RegistryValue::Dword(0), "true"},
      {"comma_list", "RequirementListItemList", valdo::win::RegistryValue::String("664,177,"), "664,177,"},
  };
  // The stored kinds differ on purpose: an empty text and a number both lead to the default, so
  // WordWrap and ListVCenter load as "true", while AppLookStyle, whose default is empty, stays "".
  for (const Case& c : cases) registry::SetValue(Hive::CurrentUser, kSettingsKey, c.key, c.stored);
  // The map starts with a table key, which loading must overwrite with "Noto Sans", and with a key
  // outside the table, which loading must leave.
  OptionMapType options{{"FontList", "replaced"}, {"ProjectOption", "kept"}};
  LoadAppSettings(options);
  for (const Case& c : cases) EXPECT_EQ(options[c.key], c.loaded) << c.name;
  EXPECT_EQ(options["ProjectOption"], "kept") << "other keys are left alone";
}

TEST(AppSettings, SavingRightAfterLoadingWritesTheSameEightyThreeValues) {
  registry::SetString(Hive::CurrentUser, kSettingsKey, "RequirementListItemList", "664,177,");
  OptionMapType options;
  LoadAppSettings(options);
  options["SomeProjectOption"] = "never stored";
  SaveAppSettings(options);
  std::map<std::string, std::string> stored = StoredValues();
  EXPECT_EQ(stored.size(), 83u) << "a key outside the table never reaches the registry";
  EXPECT_EQ(stored.count("SomeProjectOption"), 0u);
  for (const AppSettingKey& k : AppSettingKeys()) EXPECT_EQ(stored[k.name], options[k.name]) << k.name;
  EXPECT_EQ(stored["RequirementListItemList"], "664,177,");
  EXPECT_EQ(stored["ListCheckBox"], "true") << "a default becomes a stored value";

  OptionMapType again;
  LoadAppSettings(again);
  // The project option was not written, so a reload cannot bring it back; without this erase the
  // comparison of the whole maps would fail.
  options.erase("SomeProjectOption");
  EXPECT_EQ(again, options);
}

// Saving does not skip a missing key: "Old Face" is overwritten with "". A later load then takes
// the default for FontTree, as the tests above show for empty stored values.
TEST(AppSettings, AMissingKeyIsSavedAsTheEmptyText) {
  registry::SetString(Hive::CurrentUser, kSettingsKey, "FontTree", "Old Face");
  SaveAppSettings({});
  EXPECT_EQ(registry::GetString(Hive::CurrentUser, kSettingsKey, "FontTree"), "");
}
