/*
 * Tells whether IDs are counted per category, and changes a requirement's category with that
 * answer passed back in as a flag.
 */
#include "data/categorystore.h"

#include "data/dorvanedata.h"
#include "tessaly/idcounter.h"
#include "tessaly/requirement.h"

namespace dorvane {

bool NumbersByCategory(CDorvaneData& data) {
  // A project without a counter reads as not numbered per category, so IDs are kept.
  auto counter = data.GetAutoIDCounter();
  return counter && counter->get_AutoIDType() == tessaly::AutoIDByCategory;
}

CategoryStore StoreRequirementCategory(tessaly::_Requirement& requirement, const std::string& category,
                                       bool numbersByCategory) {
  // Compared before any put, so an unchanged requirement keeps its ID.
  if (requirement.get_RequirementCategoryName() == category) return CategoryStore::Unchanged;
  requirement.put_RequirementCategoryName(category);
  if (numbersByCategory) requirement.put_RequirementID("");
  return requirement.UpdateWithRelation(false) ? CategoryStore::Stored : CategoryStore::Failed;
}

}  // namespace dorvane
