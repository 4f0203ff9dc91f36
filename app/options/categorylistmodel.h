// CategoryListModel: the rules of the requirement categories page over its edit buffers,
// without widgets (the list pattern itself is RefListModel, reflistmodel.h): the prefix check,
// the element kinds in use, and the list kept in the data layer's order.
#pragma once

#include <set>

#include "options/optiontypecategorydata.h"
#include "options/reflistmodel.h"

namespace dorvane {

// The fields of a category as the page edits them.
struct CategoryFields {
  std::string name;
  int32_t elementKind = 0;
  int32_t icon = 0;
  std::string description;
  std::string prefix;
  std::string counter;
};

class CategoryListModel : public RefListModel<COptionTypeCategoryData> {
 public:
  static constexpr size_t kNameLimit = 128;
  static constexpr size_t kCounterDigits = 9;
  static constexpr int32_t kKind = 7;  // RefTypeRequirementCategory

  CategoryListModel();

  // Reads the categories in the data layer's order and records the element kinds they use;
  // clears the changed flag.
  void Load(valdo::com::ComPtr<tessaly::_RefInfo> refInfo);

  // A prefix may be empty, but holds no space anywhere.
  static bool PrefixAllowed(const std::string& prefix);
  // A counter as the edit takes it: digits only, at most nine.
  static bool CounterAllowed(const std::string& counter);

  // A new category (row -1) or an existing row: checked, written into its buffer and saved into
  // the reference data. The row's index, or -1 with the refusal in `check`.
  int Save(int row, const CategoryFields& fields, NameCheck& check);

  // The element kinds of the rows differ from those used at the last load or commit (a kind added, or
  // the last category of a kind removed).
  bool ElementKindsChanged() const;
  // The kinds of the rows become the ones to compare with (after a commit).
  void RecordElementKinds() { loadedKinds_ = KindsInUse(); }

 private:
  std::set<int32_t> KindsInUse() const;

  std::set<int32_t> loadedKinds_;
};

}  // namespace dorvane
