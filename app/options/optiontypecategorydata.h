// COptionTypeCategoryData: the options' edit buffer of one requirement category (name, element
// kind, icon, description, ID prefix and counter, position) and the data layer's category
// object once there is one.
//
// Update writes into that object only what differs from the values the buffer last read or
// wrote: a category's counter advances with every requirement other users create while the
// sheet is open, so writing back the counter read at load would hand out IDs again. Only the
// reference data's objects in memory change until the list is stored (_RefInfo::Update(7)).
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/unknown.h"

namespace tessaly {
struct _RefInfo;
struct _RequirementCategory;
}  // namespace tessaly

namespace dorvane {

class COptionTypeCategoryData {
 public:
  // A new category: "Requirement", icon 0, prefix "REQ", counter "001", position 0.
  explicit COptionTypeCategoryData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo);
  COptionTypeCategoryData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo,
                          valdo::com::ComPtr<tessaly::_RequirementCategory> category);
  virtual ~COptionTypeCategoryData();

  void Init(valdo::com::ComPtr<tessaly::_RefInfo> refInfo, valdo::com::ComPtr<tessaly::_RequirementCategory> category);
  // False only when the reference data gives no new category object.
  bool Update();
  std::string GetLastError() const;

  std::string m_strName;
  int32_t m_nElementKind = 0;  // position in ElementKindNames
  // The user saved the row with its element kind: written even when the stored kind is one the
  // program does not know (which reads as position 0).
  bool m_bElementKindSaved = false;
  int32_t m_nIcon = 0;
  std::string m_strPrefix;
  std::string m_strCounter;
  std::string m_strDescription;
  int32_t m_nOrder = 0;
  bool m_bDeleted = false;
  valdo::com::ComPtr<tessaly::_RequirementCategory> m_pReqCategory;

 private:
  // What the object holds as far as this buffer knows (read or last written).
  struct Written {
    std::string objectType, description, prefix, counter;
    int32_t icon = 0;
  };
  valdo::com::ComPtr<tessaly::_RefInfo> refInfo_;
  Written written_;
};

}  // namespace dorvane
