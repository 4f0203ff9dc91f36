/*
 * Builds the requirement rows of a relationship trace and answers whether a requirement belongs to
 * one. The base class makes the rows and searches the tree; the trace class supplies what the
 * search walks over, namely the top list for m_nTargetId and the related requirements of one
 * requirement, both read with the same relatedFlag_. A membership question goes from GetTopObject
 * through IsRequirementInTree to SearchTree, which calls back into GetRequirementChildren for the
 * next level.
 */
#include "lists/relationshipdatas.h"

#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "lists/listrequirementrecord.h"
#include "resources/stringtable.h"
#include "tessaly/elementlist.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_Requirement;

CListRelationshipRecordDatas::CListRelationshipRecordDatas(const ListServices& services)
    : CListRecordDatas(services) {
  m_pFactory = &RequirementColumnSet(Data());
  // Inside a constructor a virtual call stops at this class, so an override in a derived class
  // would not run here.
  MakeAttributeList();
}

bool CListRelationshipRecordDatas::AcceptRequirement(_Requirement&) { return true; }

bool CListRelationshipRecordDatas::IsRequirementInTarget(_Requirement& requirement) {
  const int32_t handle = requirement.get_TLAID();
  // The target is not part of its own trace, even when a cycle of relations leads back to it.
  if (handle == m_nTargetId) return false;
  DispatchPtr top = GetTopObject();
  return IsRequirementInTree(top.As<tessaly::_ElementList>().Get(), handle);
}

RecordsOrNone CListRelationshipRecordDatas::CreateRequirementRecords(_Requirement& requirement) {
  RecordArray rows;
  rows.push_back(std::make_unique<CListRequirementRecord>(services_, com::ComPtr<_Requirement>(&requirement),
                                                          m_pAttributeList.get(), m_pStatusCache));
  return rows;
}

std::unique_ptr<CListDorvaneRecord> CListRelationshipRecordDatas::CreateRecordById(int32_t handle) {
  auto requirement = ElementOf(handle).As<_Requirement>();
  if (!requirement) return nullptr;
  return std::make_unique<CListRequirementRecord>(services_, requirement, m_pAttributeList.get(), m_pStatusCache);
}

bool CListRelationshipRecordDatas::IsRequirementInTree(tessaly::_ElementList* list, int32_t handle) {
  // A new set for each question, so requirements passed in an earlier search are not skipped in
  // this one.
  std::set<int32_t> searched;
  return SearchTree(list, handle, searched);
}

bool CListRelationshipRecordDatas::SearchTree(tessaly::_ElementList* list, int32_t handle, std::set<int32_t>& searched) {
  // This check holds at every depth: a requirement whose children come back as a null list ends
  // the whole search with the error, not with false.
  if (!list) throw DataCallError(com::E_POINTER, "no related requirements", tessaly::_ElementList::kIID);
  for (int32_t i = 0, n = list->Count(); i < n; ++i) {
    auto requirement = list->GetAt(i).As<_Requirement>();
    if (!requirement) continue;
    const int32_t id = requirement->get_TLAID();
    // Compared before the visited check. With A related to B and B back to A, a search for C
    // enters A, then B, meets A again, skips it and ends with false.
    if (id == handle) return true;
    // A cycle leads back to a requirement already searched: its subtree holds nothing new.
    if (!searched.insert(id).second) continue;
    ElementListPtr children = GetRequirementChildren(*requirement);
    if (SearchTree(children.Get(), handle, searched)) return true;
  }
  return false;
}

CListTraceRecordDatas::CListTraceRecordDatas(const ListServices& services, int32_t relatedFlag, uint32_t titleId)
    : CListRelationshipRecordDatas(services), relatedFlag_(relatedFlag) {
  m_strTitle = ResourceString(titleId);
}

DispatchPtr CListTraceRecordDatas::GetTopObject() {
  if ((m_nTargetId & tessaly::kObjectTypeMask) != tessaly::TypeRequirement) return {};
  auto requirement = ElementOf(m_nTargetId).As<_Requirement>();
  if (!requirement) throw DataCallError(com::E_POINTER, "no requirement for the trace", _Requirement::kIID);
  // A change has its parent's trace. A parent handle of another type, or one that yields no
  // requirement, gives an empty result, whereas a missing target raises an error.
  if (requirement->get_IsChange()) {
    const int32_t parent = requirement->get_ParentTLAID();
    if ((parent & tessaly::kObjectTypeMask) != tessaly::TypeRequirement) return {};
    requirement = ElementOf(parent).As<_Requirement>();
    if (!requirement) return {};
  }
  return requirement->GetRelatedRequirements(relatedFlag_);
}

ElementListPtr CListTraceRecordDatas::GetRequirementChildren(_Requirement& requirement) {
  return requirement.GetRelatedRequirements(relatedFlag_);
}

}  // namespace dorvane
