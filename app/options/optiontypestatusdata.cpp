/*
 * Copies one requirement status out of the reference data and writes it back on Update. The object
 * pointer tells new from existing: a null pointer makes Update create the object before the
 * setters run. Every field is written each time, changed or not.
 */
#include "options/optiontypestatusdata.h"

#include "tessaly/refinfo.h"

namespace dorvane {

namespace {
constexpr int32_t kRefTypeRequirementStatus = 2;
}  // namespace

COptionTypeStatusData::COptionTypeStatusData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo)
    : refInfo_(std::move(refInfo)) {}

COptionTypeStatusData::COptionTypeStatusData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo,
                                             valdo::com::ComPtr<tessaly::_RequirementStatus> status)
    : m_pReqStatus(std::move(status)), refInfo_(std::move(refInfo)) {
  // Without an object the defaults stay: empty texts, colour 0, position 0.
  if (!m_pReqStatus) return;
  m_strName = m_pReqStatus->get_Name();
  m_strDescription = m_pReqStatus->get_Description();
  // The library keeps the colour signed, the buffer unsigned; the cast here and the one in Update
  // undo each other, so all 32 bits survive.
  m_nColor = static_cast<uint32_t>(m_pReqStatus->get_Color());
  m_nOrder = m_pReqStatus->get_Tpos();
}

COptionTypeStatusData::~COptionTypeStatusData() = default;

bool COptionTypeStatusData::Update() {
  if (!m_pReqStatus) {
    m_pReqStatus = refInfo_->AddNewObject(kRefTypeRequirementStatus, m_strName).As<tessaly::_RequirementStatus>();
    if (!m_pReqStatus) return false;
  }
  m_pReqStatus->put_Name(m_strName);
  m_pReqStatus->put_Description(m_strDescription);
  m_pReqStatus->put_Color(static_cast<int32_t>(m_nColor));
  m_pReqStatus->put_Tpos(m_nOrder);
  // Must follow the setters, which still use the object.
  if (m_bDeleted) m_pReqStatus->Delete();
  return true;
}

std::string COptionTypeStatusData::GetLastError() const {
  return m_pReqStatus ? m_pReqStatus->GetLastError() : std::string("COptionTypeStatusData m_pReqStatus is NULL");
}

}  // namespace dorvane
