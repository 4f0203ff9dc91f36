// StatusListModel: the rules of the requirement statuses page over its edit buffers, without
// widgets (the list pattern itself is RefListModel, reflistmodel.h).
#pragma once

#include "options/optiontypestatusdata.h"
#include "options/reflistmodel.h"

namespace tessaly {
struct _RequirementStatus;
}

namespace dorvane {

bool CompareStatusDataOrder(const COptionTypeStatusData& a, const COptionTypeStatusData& b);
bool CompareStatusObjectOrder(tessaly::_RequirementStatus& a, tessaly::_RequirementStatus& b);

class StatusListModel : public RefListModel<COptionTypeStatusData> {
 public:
  static constexpr size_t kNameLimit = 50;
  static constexpr int32_t kKind = 2;  // RefTypeRequirementStatus

  StatusListModel();

  // Reads the statuses, sorted by the order rule; clears the changed flag.
  void Load(valdo::com::ComPtr<tessaly::_RefInfo> refInfo);
  // A new status: checked, appended with order = rows + 1 and saved into the reference data.
  // The new row's index, or -1 with the refusal in `check`.
  int SaveNew(const std::string& name, const std::string& description, uint32_t color, NameCheck& check);
  void SaveRow(int index, const std::string& description, uint32_t color);
};

}  // namespace dorvane
