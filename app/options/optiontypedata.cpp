/*
 * Carries one requirement type from the reference data to the options and back. The constructor
 * reads the fields once, the model and page work on the copy, and Update writes them back with no
 * comparison, apart from the stereotype. The object pointer decides between new and existing:
 * while it is null, Update first asks the reference data for an object.
 */
#include "options/optiontypedata.h"

#include "shell/tracelog.h"
#include "tessaly/refinfo.h"

namespace dorvane {

namespace {
constexpr int32_t kRefTypeRequirementType = 1;
}  // namespace

COptionTypeData::COptionTypeData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo) : refInfo_(std::move(refInfo)) {}

COptionTypeData::COptionTypeData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo,
                                 valdo::com::ComPtr<tessaly::_RequirementType> type)
    : m_pReqType(std::move(type)), refInfo_(std::move(refInfo)) {
  // A null type leaves the fields at their defaults, and the first Update then creates the object.
  if (!m_pReqType) return;
  m_strName = m_pReqType->get_Name();
  m_strProfile = m_pReqType->GetProfile();
  m_strDescription = m_pReqType->get_Description();
  m_strNote = m_pReqType->get_Note();
  m_nOrder = m_pReqType->get_Tpos();
}

COptionTypeData::~COptionTypeData() = default;

bool COptionTypeData::Update() {
  if (!m_pReqType) {
    // Stored in the member, so that a repeated Update reuses the object. On failure it stays null
    // and GetLastError returns its fixed text.
    m_pReqType = refInfo_->AddNewObject(kRefTypeRequirementType, m_strName).As<tessaly::_RequirementType>();
    if (!m_pReqType) return false;
  }
  m_pReqType->put_Name(m_strName);
  // A buffer read from a type has no stereotype to give: writing it would blank the type's own.
  if (!m_strStereotype.empty()) m_pReqType->put_Stereotype(m_strStereotype);
  m_pReqType->put_Description(m_strDescription);
  m_pReqType->put_Note(m_strNote);
  m_pReqType->put_Tpos(m_nOrder);
  // Deletion comes last, because the setters above still need the object.
  if (m_bDeleted) {
    TraceLog("COptionTypeData::Update DELETE process [%s]\n", m_strName.c_str());
    m_pReqType->Delete();
  }
  return true;
}

std::string COptionTypeData::GetLastError() const {
  return m_pReqType ? m_pReqType->GetLastError() : std::string("COptionTypeData m_pReqType is NULL");
}

}  // namespace dorvane
