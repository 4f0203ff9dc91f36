/*
 * Moves the user's settings between the option map and the profile, driven by one constant table
 * of stored names and default string numbers. Loading reads a profile value for each row, with the
 * resource text as fallback, and puts the result into the map; saving goes the other way and hands
 * over all rows in one call. Defaults are resolved at the moment of loading, so the string table
 * has to be ready by then. Map entries whose keys are not in the table are neither read nor
 * changed.
 */
#include "data/appsettings.h"

#include <string>
#include <utility>
#include <vector>

#include "resources/stringtable.h"
#include "shell/profile.h"

namespace dorvane {

namespace {

// Stored names (registry value names, option-map keys) and the string numbers of their
// defaults; the data-access library reads CacheAllItemListAtOpen from the registry itself.
constexpr AppSettingKey kAppSettingKeys[] = {
    {"FontTree", 276},
    {"FontTreeStyle", 277},
    {"FontTreeSize", 278},
    {"FontList", 276},
    {"FontListStyle", 277},
    {"FontListSize", 278},
    {"FontMatrix", 444},
    {"FontMatrixStyle", 277},
    {"FontMatrixSize", 278},
    {"FontPrint", 276},
    {"FontPrintStyle", 277},
    {"FontPrintSize", 278},
    {"FontReqDetail", 276},
    {"FontReqDetailStyle", 277},
    {"FontReqDetailSize", 278},
    {"FontDetail", 276},
    {"FontDetailStyle", 277},
    {"FontDetailSize", 278},
    {"RequirementListItemList", 0},
    {"ItemReferenceListItemList", 0},
    {"FileListItemList", 0},
    {"AssignedMemberListItemList", 0},
    {"TestItemListItemList", 0},
    {"CommentListItemList", 0},
    {"AddCategoryPrefix", 490},
    {"AddPackageID", 311},
    {"SameSelectItem", 311},
    {"ShowIDTree", 311},
    {"IDSortTree", 311},
    {"TreeItemDblClickExpand", 311},
    {"ListColumnWidthAutoResize", 490},
    {"ListDoubleClickForEdit", 311},
    {"ListNotViewHaveChild", 311},
    {"NotAddRequirementStringToTitle", 311},
    {"NotDeleteTextAtChange", 490},
    {"CheckSaveAtTabChange", 311},
    {"ListCheckBox", 490},
    {"ListVCenter", 490},
    {"ListWordBreak", 490},
    {"ListColumnWidthChangeApplyOtherList", 490},
    {"RootPackageTreeOnlyExpand", 311},
    {"AllowMulti", 311},
    {"ViewMode2", 311},
    {"AttributeOrderMatchListOrder", 311},
    {"DispETCAttrsInAttrtab", 311},
    {"ViewAlias", 490},
    {"MapViewInList", 311},
    {"MapLayout", 311},
    {"MapDirection", 311},
    {"MapViewPackageName", 490},
    {"MapViewUMLItems", 311},
    {"MapViewReqInTrash", 490},
    {"MapColoredReconsiderReq", 490},
    {"WordWrap", 490},
    {"ExclusiveLockAtSelect", 311},
    {"ListOpenAtProjectOpen", 490},
    {"AppLookStyle", 0},
    {"UseTLColor", 311},
    {"ApprovedColor", 340},
    {"ConsideredColor", 349},
    {"MustreviewColor", 341},
    {"TimelimitColor", 342},
    {"ModifiedColor", 0},
    {"ModifiedBkColor", 545},
    {"CurrentLoginModifiedColor", 0},
    {"SelectedTextColor", 0},
    {"SelectedBackColor", 0},
    {"CustomTree0", 0},
    {"CustomTree1", 0},
    {"CustomTree2", 0},
    {"CustomTree3", 0},
    {"CustomTree4", 0},
    {"CustomTree5", 0},
    {"CustomTree6", 0},
    {"CustomTree7", 0},
    {"CustomTree8", 0},
    {"CustomTree9", 0},
    {"CacheAllItemListAtOpen", 311},
    {"ColoredStatus", 0},
    {"ListOutDateAndPerson", 490},
    {"TreeToolButton", 490},
    {"ListToolButton", 490},
    {"FixViewImageAspectRatio", 490},
};
// Callers rely on the published count, so a row added or removed without changing kAppSettingCount
// stops the build.
static_assert(std::size(kAppSettingKeys) == kAppSettingCount);

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const AppSettingKey> AppSettingKeys() { return kAppSettingKeys; }

// Compares the whole name with regard to case: "WordWrap" is a setting, "wordwrap" is not.
bool IsAppSettingKey(std::string_view key) {
  for (const AppSettingKey& k : kAppSettingKeys)
    if (key == k.name) return true;
  return false;
}

void LoadAppSettings(OptionMapType& options) {
  for (const AppSettingKey& k : kAppSettingKeys) {
    // Number 0 skips the resource lookup and gives the empty text.
    std::string fallback = k.defaultStringId ? ResourceString(k.defaultStringId) : std::string();
    std::string text = GetProfileString(kSettingsSection, k.name, fallback);
    // A stored empty text counts as missing. A setting with a default text therefore cannot stay
    // empty: if AddCategoryPrefix is saved as "", the next load puts string 490 into the map.
    options[k.name] = text.empty() ? fallback : text;
  }
}

void SaveAppSettings(const OptionMapType& options) {
  std::vector<std::pair<std::string, std::string>> values;
  values.reserve(kAppSettingCount);
  for (const AppSettingKey& k : kAppSettingKeys) {
    // Uses find because the map is const and a missing key must not be added to it by the lookup.
    auto it = options.find(k.name);
    values.emplace_back(k.name, it == options.end() ? std::string() : it->second);
  }
  WriteProfileStrings(kSettingsSection, values);
}

}  // namespace dorvane
