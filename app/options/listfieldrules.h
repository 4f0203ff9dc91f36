// ListFieldRules: what the "List Fields" page decides without its widgets: the list kinds and
// their column sets, the saved text of a column choice, which columns can carry a mark, the
// named requirement sets of the option map and which new names are refused.
//
// The requirement set is borrowed from the central data object when a project has one; the
// page makes its own otherwise, and always makes the other five. User-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/columns/attributelistfactory.h"

namespace dorvane {

class CAttributeItem;
class CAttributeListRequirementFactory;

class ListFieldRules {
 public:
  static constexpr int kKindCount = 6;
  static constexpr int kRequirementKind = 0;
  // The option keys of named requirement sets begin with this.
  static constexpr const char* kNamedSetPrefix = "RequirementListItemList_";

  // `borrowed`: the project's requirement set, or none (one is made over the map).
  ListFieldRules(const ColumnOptionMap& options, CAttributeListRequirementFactory* borrowed);
  ~ListFieldRules();
  ListFieldRules(const ListFieldRules&) = delete;
  ListFieldRules& operator=(const ListFieldRules&) = delete;

  // The caption string of a kind: Requirement, UML item, file, assigned member, test item and
  // comment lists.
  static uint32_t KindCaptionId(int kind);
  const CAttributeListFactory& Factory(int kind) const;
  // Where the kind's choice of that set name is kept.
  std::string SettingKey(int kind, const std::string& name) const;

  // Attribute numbers in order, each with its mark: "177,65714," for 177 and a marked 178.
  static std::string SavedItemList(const std::vector<std::pair<int32_t, bool>>& columns);
  // A column can carry a mark: its list uses marks and the attribute is neither read-only nor
  // kept from editing in the list.
  static bool CanMark(bool listUsesMarks, const CAttributeItem& item);
  // The names of the named requirement sets, in the map's order.
  static std::vector<std::string> NamedSets(const ColumnOptionMap& options);
  // A new set may not be called like the local choice nor like an existing set (either
  // ignoring case).
  static bool IsRefusedName(const std::string& name, const std::vector<std::string>& existing);

 private:
  std::unique_ptr<CAttributeListFactory> owned_[kKindCount];
  const CAttributeListFactory* factories_[kKindCount] = {};
};

}  // namespace dorvane
