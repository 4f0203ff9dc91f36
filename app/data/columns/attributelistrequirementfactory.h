// CAttributeListRequirementFactory: the requirement column set. Every attribute a requirement
// can show or exchange (the 52 built-ins, the open project's translation columns and its
// user-defined attributes), the names by which commands and documents find an attribute, and
// the project's defaults for new requirements.
//
// The central data object owns one while a project is open; it owns every item, the
// translation and user-defined ones included. User-interface thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/columns/attributelistfactory.h"

namespace dorvane {

class CMultiLanguageSettings;
class CUserAttributes;

class CAttributeListRequirementFactory : public CAttributeListFactory {
 public:
  explicit CAttributeListRequirementFactory(const ColumnOptionMap& options);
  ~CAttributeListRequirementFactory() override;

  // "RequirementListItemList" for the shared list ("", string 455, "default", "#LocalSetting"),
  // else that key + "_" + the name.
  std::string GetSettingKey(const ListName& listName) const override;
  std::unique_ptr<CAttributeList> GetHiddenItems(const CAttributeList& visible, bool withListFileColumns) const override;
  std::unique_ptr<CAttributeList> GetVisibleItems(const ListName& listName) const override;
  // The attribute page's rows: the order list's first (when given), then the rest in
  // definition order; never group 2, group 4 only with relation columns.
  std::unique_ptr<CAttributeList> GetItemsInListOrder(const CAttributeList* order, bool withoutRelationColumns) const;
  std::unique_ptr<CAttributeList> GetUserAttributeItems() const;
  void RemoveUserAttributes();
  // The item a name stands for (exact comparison), none when no name matches.
  CAttributeItem* GetAttrByName(const std::string& name) const;
  // The column whose heading is the text (exact comparison), none when no heading matches.
  CAttributeItem* GetAttrByHeaderText(const std::string& heading) const;

  // What the project sets for new requirements: the option map's initial values, the login
  // user, the central data object's choice lists, the ID sort mode.
  struct ProjectChoices {
    std::string loginUserName;
    std::vector<std::string> priorityNames, statusNames, typeNames;
  };
  void ApplyProjectDefaults(const ProjectChoices& choices);
  // Takes over the translation settings' items.
  void AddTranslationColumns(const CMultiLanguageSettings& settings);
  void AddUserAttributes(const CUserAttributes& attributes);

  const std::map<std::string, int32_t>& NameMap() const { return nameMap_; }

 private:
  void AddItem(CAttributeItem* item);

  std::map<std::string, int32_t> nameMap_;
};

}  // namespace dorvane
