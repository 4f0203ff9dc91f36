// COptionTypeData: the options' edit buffer of one requirement type.
//
// A buffer holds the fields the types page shows (name, stereotype, profile, description,
// note, position) and the data layer's type object once there is one. Update writes the
// buffer into that object, creating it first for a new type; this changes the reference
// data's objects in memory only: the project is written when the type list is stored
// (_RefInfo::Update(1)). Failed calls into the library raise its error. User-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/unknown.h"

namespace tessaly {
struct _RefInfo;
struct _RequirementType;
}  // namespace tessaly

namespace dorvane {

class COptionTypeData {
 public:
  // A new type: texts empty, position 0, no type object.
  explicit COptionTypeData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo);
  // The fields of an existing type (the stereotype stays empty: the object offers no reading
  // of it); without a type object the same as a new type.
  COptionTypeData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo, valdo::com::ComPtr<tessaly::_RequirementType> type);
  virtual ~COptionTypeData();

  // False only when the reference data gives no new type object. The stereotype is written
  // only when the buffer holds one (new and extended types).
  bool Update();
  std::string GetLastError() const;

  std::string m_strName;
  std::string m_strStereotype;
  std::string m_strProfile;
  std::string m_strDescription;
  std::string m_strNote;
  int32_t m_nOrder = 0;
  bool m_bDeleted = false;
  valdo::com::ComPtr<tessaly::_RequirementType> m_pReqType;

 private:
  valdo::com::ComPtr<tessaly::_RefInfo> refInfo_;
};

}  // namespace dorvane
