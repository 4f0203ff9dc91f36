// TypeListModel: the rules of the requirement types page over its edit buffers, without widgets
// (the list pattern itself is RefListModel, reflistmodel.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options/optiontypedata.h"
#include "options/reflistmodel.h"

namespace dorvane {

bool CompareTypeDataOrder(const COptionTypeData& a, const COptionTypeData& b);

class TypeListModel : public RefListModel<COptionTypeData> {
 public:
  static constexpr size_t kNameLimit = 12;
  static constexpr int32_t kKind = 1;  // RefTypeRequirementType

  TypeListModel();

  // The eight extended requirement types, in the order they are added.
  static const std::vector<std::string>& ExtendedTypeNames();

  // Reads the types from the reference data, sorted by the order rule; clears the changed flag.
  // `sysml`: the project keeps SysML types (no extended types then).
  void Load(valdo::com::ComPtr<tessaly::_RefInfo> refInfo, bool sysml);

  bool ExtendedTypesAllowed() const { return extendedAllowed_; }

  // A new type: checked, appended with order = rows + 1 and saved into the reference data.
  // The new row's index, or -1 with the refusal in `check`.
  int SaveNew(const std::string& name, const std::string& description, const std::string& note, NameCheck& check);
  // Description and note of an existing row, saved into its type object.
  void SaveRow(int index, const std::string& description, const std::string& note);
  // Adds the extended types not yet listed (name ignoring case); the number added.
  int AddExtendedTypes();

 private:
  bool extendedAllowed_ = true;
};

}  // namespace dorvane
