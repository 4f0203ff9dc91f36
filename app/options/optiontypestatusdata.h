// COptionTypeStatusData: the options' edit buffer of one requirement status (name, description,
// colour, position) and the data layer's status object once there is one. Update writes the
// buffer into that object, creating it first for a new status; only the reference data's
// objects in memory change until the status list is stored (_RefInfo::Update(2)).
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/unknown.h"

namespace tessaly {
struct _RefInfo;
struct _RequirementStatus;
}  // namespace tessaly

namespace dorvane {

class COptionTypeStatusData {
 public:
  // A new status: texts empty, black, position 0, no status object.
  explicit COptionTypeStatusData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo);
  COptionTypeStatusData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo,
                        valdo::com::ComPtr<tessaly::_RequirementStatus> status);
  virtual ~COptionTypeStatusData();

  // False only when the reference data gives no new status object.
  bool Update();
  std::string GetLastError() const;

  std::string m_strName;
  std::string m_strDescription;
  uint32_t m_nColor = 0;  // 0x00BBGGRR
  int32_t m_nOrder = 0;
  bool m_bDeleted = false;
  valdo::com::ComPtr<tessaly::_RequirementStatus> m_pReqStatus;

 private:
  valdo::com::ComPtr<tessaly::_RefInfo> refInfo_;
};

}  // namespace dorvane
