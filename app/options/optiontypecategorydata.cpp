/*
 * Holds one category between the moment it is read and the moment it is written back. Init fills
 * both the public fields and written_, a second copy of what the object held. The page's model
 * changes the public fields, and Update compares the two, calls a setter where they differ and
 * then brings written_ up to date. A buffer without an object gets one from the reference data on
 * its first Update.
 */
#include "options/optiontypecategorydata.h"

#include "controls/nametables.h"
#include "shell/tracelog.h"
#include "tessaly/refinfo.h"

namespace dorvane {

namespace {
constexpr int32_t kRefTypeRequirementCategory = 7;
}  // namespace

COptionTypeCategoryData::COptionTypeCategoryData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo) {
  Init(std::move(refInfo), {});
}

COptionTypeCategoryData::COptionTypeCategoryData(valdo::com::ComPtr<tessaly::_RefInfo> refInfo,
                                                 valdo::com::ComPtr<tessaly::_RequirementCategory> category) {
  Init(std::move(refInfo), std::move(category));
}

COptionTypeCategoryData::~COptionTypeCategoryData() = default;

void COptionTypeCategoryData::Init(valdo::com::ComPtr<tessaly::_RefInfo> refInfo,
                                   valdo::com::ComPtr<tessaly::_RequirementCategory> category) {
  refInfo_ = std::move(refInfo);
  m_pReqCategory = std::move(category);
  // Emptied first, so that nothing read from an earlier object takes part in the comparisons of
  // Update.
  written_ = {};
  if (!m_pReqCategory) {
    m_strName.clear();
    m_strDescription.clear();
    m_nElementKind = 0;
    m_nIcon = 0;
    m_strPrefix = "REQ";
    m_strCounter = "001";
    m_nOrder = 0;
    return;
  }
  m_strName = m_pReqCategory->get_Name();
  // The type name is kept as read, beside the position derived from it: a name the program does
  // not know could not be recovered from position 0.
  written_.objectType = m_pReqCategory->get_ObjectType();
  m_nElementKind = ElementKindPosition(written_.objectType);
  m_nIcon = written_.icon = m_pReqCategory->get_IconID();
  m_strDescription = written_.description = m_pReqCategory->get_Description();
  m_strPrefix = written_.prefix = m_pReqCategory->get_Prefix();
  m_strCounter = written_.counter = m_pReqCategory->get_IDCounter();
  m_nOrder = m_pReqCategory->get_Tpos();
}

bool COptionTypeCategoryData::Update() {
  bool created = false;
  if (!m_pReqCategory) {
    // The object is kept in the member, so a second Update writes to it and creates no other. When
    // the cast yields null, the buffer stays without an object and a later call tries again.
    m_pReqCategory =
        refInfo_->AddNewObject(kRefTypeRequirementCategory, m_strName).As<tessaly::_RequirementCategory>();
    if (!m_pReqCategory) return false;
    created = true;
  }
  // The last entry of ElementKindNames only marks the end, hence size() - 1: with seven kinds and
  // the end entry, positions 0 to 6 are used, and -1 or 7 falls back to position 0.
  const std::string objectType = ElementKindNames[static_cast<size_t>(
      m_nElementKind >= 0 && m_nElementKind < static_cast<int32_t>(ElementKindNames.size()) - 1 ? m_nElementKind : 0)];
  if (created) m_pReqCategory->put_Name(m_strName);
  // Without the flag, changing just the description of a category with an unknown kind would
  // replace that kind by the name at position 0.
  if (created || (m_bElementKindSaved && objectType != written_.objectType)) {
    m_pReqCategory->put_ObjectType(objectType);
    written_.objectType = objectType;
  }
  if (created || m_nIcon != written_.icon) {
    m_pReqCategory->put_IconID(m_nIcon);
    written_.icon = m_nIcon;
  }
  if (created || m_strDescription != written_.description) {
    m_pReqCategory->put_Description(m_strDescription);
    written_.description = m_strDescription;
  }
  if (created || m_strPrefix != written_.prefix) {
    m_pReqCategory->put_Prefix(m_strPrefix);
    written_.prefix = m_strPrefix;
  }
  // Example: the buffer read "005" and the object has since moved on to "008". The field still
  // equals written_.counter, so nothing is written and "008" stays.
  if (created || m_strCounter != written_.counter) {
    m_pReqCategory->put_IDCounter(m_strCounter);
    written_.counter = m_strCounter;
  }
  m_pReqCategory->put_Tpos(m_nOrder);
  if (m_bDeleted) {
    TraceLog("COptionTypeCategoryData::Update DELETE process [%s]\n", m_strName.c_str());
    m_pReqCategory->Delete();
  }
  return true;
}

std::string COptionTypeCategoryData::GetLastError() const {
  // Also usable after a failed creation, when there is no object to ask.
  return m_pReqCategory ? m_pReqCategory->GetLastError()
                        : std::string("COptionTypeCategoryData m_pReqCategory is NULL");
}

}  // namespace dorvane
