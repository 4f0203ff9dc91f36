// What the text functions read of the open project's reference data (RefInfo).
//
// The reference-data object of the open project offers this view of itself; the text
// functions (category and stereotype lookups) use it through Globals().ProjectReferenceData.
// Without reference data they answer as for a project that has none.
#pragma once

#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace tessaly {

// One requirement category (a RequirementCategory object) as the lookups compare it.
struct CategoryEntry {
  std::string name;
  std::string objectType;
  valdo::com::ComPtr<valdo::com::IDispatch> object;
};

class ReferenceData {
 public:
  virtual ~ReferenceData() = default;
  // The type-to-stereotype and stereotype-to-type maps; "" for a missing key.
  virtual std::string StereotypeOfType(const std::string& typeName) const = 0;
  virtual std::string TypeOfStereotype(const std::string& stereotype) const = 0;
  // The categories in their stored order (reference kind 7).
  virtual const std::vector<CategoryEntry>& Categories() const = 0;
};

}  // namespace tessaly
