/*
 * Tells a list window what to show: where its walk of the project tree starts, which packages and
 * requirements count, and which columns and titles it has. The base class answers no or nothing to
 * the walk's questions, and the child family overrides some of these to cover the target's
 * subtree. Setting a target there runs a chain: store the handle and tab name, resolve a
 * column-set key from the packages above it, then build the columns from that key. A clone is
 * first built by its kind and then given the copied state.
 */
#include "lists/listrecorddatas.h"

#include <set>

#include "data/columns/attributelist.h"
#include "data/columns/attributelistfactory.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "lists/itemlistdatas.h"
#include "lists/packagelistdatas.h"
#include "lists/relationshipdatas.h"
#include "lists/requirementlistdatas.h"
#include "resources/stringtable.h"
#include "search/listfilterdialog.h"
#include "search/searchreqdialog.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane {

namespace com = valdo::com;

namespace {
constexpr const char* kListNameTag = "RequirementListName";


[[noreturn]] void NoObject(const char* what, const com::IID& iid) {
  throw DataCallError(com::E_POINTER, what, iid);
}
}  // namespace

CAttributeListFactory& RequirementColumnSet(CDorvaneData& data) {
  if (!data.m_pRequirementAttributeFactory) NoObject("no requirement column set", tessaly::_Package::kIID);
  return *data.m_pRequirementAttributeFactory;
}

// ---- CListRecordDatas --------------------------------------------------------------------

CListRecordDatas::CListRecordDatas(const ListServices& services) : services_(services) {}
CListRecordDatas::~CListRecordDatas() = default;

// The defaults from here on accept nothing and offer no top object and no rows. For rows, nullopt
// is not the same as an empty array: the window reports nullopt as a requirement that may be
// deleted, while an empty array adds nothing quietly.
bool CListRecordDatas::AcceptPackage(tessaly::_Package&) { return false; }
bool CListRecordDatas::AcceptRequirement(tessaly::_Requirement&) { return false; }
bool CListRecordDatas::ContainsElement(int32_t) { return false; }
bool CListRecordDatas::IsPackageInTarget(tessaly::_Package&) { return false; }
bool CListRecordDatas::IsRequirementInTarget(tessaly::_Requirement&) { return false; }
DispatchPtr CListRecordDatas::GetTopObject() { return {}; }
ElementListPtr CListRecordDatas::GetPackageChildren(tessaly::_Package&) { return {}; }
ElementListPtr CListRecordDatas::GetRequirementChildren(tessaly::_Requirement&) { return {}; }
RecordsOrNone CListRecordDatas::CreatePackageRecords(tessaly::_Package&) { return std::nullopt; }
RecordsOrNone CListRecordDatas::CreateRequirementRecords(tessaly::_Requirement&) { return std::nullopt; }
bool CListRecordDatas::IsRequirementList() const { return false; }
int32_t CListRecordDatas::GetSortAttribute() const { return 0; }
void CListRecordDatas::LoadOptions() {}
std::unique_ptr<CListDorvaneRecord> CListRecordDatas::CreateRecordById(int32_t) { return nullptr; }

std::unique_ptr<CSearchDialog> CListRecordDatas::CreateSearchDialog() const {
  DorvaneSession& session = *services_.session;
  switch (GetSearchDialogKind()) {
    case ListFilterKind::None: return nullptr;
    case ListFilterKind::Requirement: return std::make_unique<CSearchReqDialog>(kListFilterMode, session);
    case ListFilterKind::AssignedMember: return std::make_unique<CSearchAssignedMemberDialog>(session);
    case ListFilterKind::Comment: return std::make_unique<CSearchCommentDialog>(session);
    case ListFilterKind::File: return std::make_unique<CSearchFileDialog>(session);
    case ListFilterKind::UpdateLog: return std::make_unique<CSearchUpdatelogDialog>(session);
    case ListFilterKind::TestItem: return std::make_unique<CSearchTestItemDialog>(session);
    case ListFilterKind::Item: return std::make_unique<CSearchItemDialog>(session);
  }
  return nullptr;
}

int32_t CListRecordDatas::RootHandle() const {
  if (!Data().m_pRootPackage) NoObject("no requirements root package", tessaly::_Package::kIID);
  return Data().m_pRootPackage->get_TLAID();
}

DispatchPtr CListRecordDatas::ElementOf(int32_t handle) const { return Data().GetElementByTLAID(handle); }

// Handle 0 stands for no target and clears the tab name. A handle that is neither a requirement
// nor a package is still stored as the target but leaves the tab name as it was, and so does an
// element that gives neither interface.
void CListRecordDatas::SetTarget(int32_t handle) {
  m_nTargetId = handle;
  if (handle == 0) {
    m_strTabName.clear();
    return;
  }
  const int32_t type = tessaly::ObjectTypeOf(handle);
  if (type != tessaly::TypeRequirement && type != tessaly::TypePackage) return;
  DispatchPtr element = ElementOf(handle);
  if (auto r = element.As<tessaly::_Requirement>())
    m_strTabName = r->get_Name();
  else if (auto p = element.As<tessaly::_Package>())
    m_strTabName = p->get_Name();
}

// Copies into the existing list object instead of replacing it, because the window keeps the
// pointer it got from GetAttributeList. Without a factory the list is created but its content is
// left alone.
void CListRecordDatas::MakeAttributeList() {
  if (!m_pAttributeList) m_pAttributeList = std::make_unique<CAttributeList>();
  if (!m_pFactory) return;
  std::unique_ptr<CAttributeList> visible = m_pFactory->GetVisibleItems(ListName(m_strColumnSetKey));
  m_pAttributeList->CopyFrom(*visible);
}

// Turning the flag on empties the key, since MakeColumnSetKey then skips the package walk, and
// rebuilds the columns. Turning it off just stores the flag; the packages count again at the next
// MakeColumnSetKey, such as the one in SetTarget.
void CListRecordDatas::SetIgnorePackageSettings(bool flag) {
  m_bIgnorePackageSettings = flag;
  if (flag && UsesPackageSettings()) {
    MakeColumnSetKey();
    MakeAttributeList();
  }
}

// Finds the nearest package, from the target upwards, whose tag names a saved column set. Say a
// requirement lies in package B inside package A, B has no tag and A names "Plan", which is saved:
// B leaves the key empty, the walk goes on to A and the key becomes "Plan". If no package on the
// way has one, the key stays empty.
void CListRecordDatas::MakeColumnSetKey() {
  std::string key;
  if (!m_bIgnorePackageSettings && m_pFactory) {
    int32_t handle = m_nTargetId ? m_nTargetId : RootHandle();
    if (tessaly::ObjectTypeOf(handle) == tessaly::TypeRequirement) {
      auto requirement = ElementOf(handle).As<tessaly::_Requirement>();
      if (!requirement) NoObject("no requirement for the list's target", tessaly::_Requirement::kIID);
      handle = requirement->GetParentPackageTLAID();
    }
    // Packages form a tree, but a damaged file could loop; a package is asked once.
    std::set<int32_t> seen;
    while (tessaly::ObjectTypeOf(handle) == tessaly::TypePackage && seen.insert(handle).second) {
      auto package = ElementOf(handle).As<tessaly::_Package>();
      if (!package) NoObject("no package on the way to the root", tessaly::_Package::kIID);
      key = package->GetTagValue(kListNameTag);
      // A tag naming a set that is not saved counts as no tag, so a parent package can still
      // supply one.
      if (!m_pFactory->HasSavedItemList(ListName(key))) key.clear();
      handle = package->GetParentPackageTLAID();
      if (!key.empty() || handle == 0) break;
    }
  }
  m_strColumnSetKey = key;
}

// The status cache is borrowed, so the copy points to the same one until its window sets another.
// The column list is cloned, so the two providers can change their columns independently.
void CListRecordDatas::CopyInto(CListRecordDatas& copy) const {
  copy.m_nTargetId = m_nTargetId;
  copy.m_pStatusCache = m_pStatusCache;
  if (m_pAttributeList) copy.m_pAttributeList = m_pAttributeList->Clone();
  copy.m_strColumnSetKey = m_strColumnSetKey;
  copy.m_strAllDataTitle = m_strAllDataTitle;
  copy.m_strTabName = m_strTabName;
  copy.m_strTitle = m_strTitle;
}

// Goes through the factory so that the constructor of the same kind supplies the column factory,
// then overwrites the state. CopyInto is virtual, so a kind with more state can add its own.
std::unique_ptr<CListRecordDatas> CListRecordDatas::Clone() const {
  std::unique_ptr<CListRecordDatas> copy = CreateListRecordDatas(kind(), services_);
  CopyInto(*copy);
  return copy;
}

// ---- CListChildRecordDatas ---------------------------------------------------------------

CListChildRecordDatas::CListChildRecordDatas(const ListServices& services) : CListRecordDatas(services) {
  if (!services_.OptionIsTrue("NotAddRequirementStringToTitle")) m_strTitle = ResourceString(255);
  m_strAllDataTitle = ResourceString(152);
  m_strColumnSetKey.clear();
  // Raises while no project is open, so no half-made provider remains. No target is set yet, so
  // the key below is resolved from the root package.
  m_pFactory = &RequirementColumnSet(Data());
  MakeColumnSetKey();
  CListRecordDatas::MakeAttributeList();
}

void CListChildRecordDatas::SetTitles(uint32_t titleId, uint32_t allDataTitleId) {
  m_strTitle = titleId ? ResourceString(titleId) : std::string();
  m_strAllDataTitle = allDataTitleId ? ResourceString(allDataTitleId) : std::string();
}

void CListChildRecordDatas::UseFactory(std::unique_ptr<CAttributeListFactory> factory) {
  // ownedFactory_ keeps the object alive and m_pFactory is the pointer in use; both must change
  // together, or m_pFactory could point to a factory just destroyed.
  ownedFactory_ = std::move(factory);
  m_pFactory = ownedFactory_.get();
  CListRecordDatas::MakeAttributeList();
}

bool CListChildRecordDatas::AcceptRequirement(tessaly::_Requirement&) { return true; }

bool CListChildRecordDatas::IsRequirementInTarget(tessaly::_Requirement& requirement) {
  // Both tests must hold. AcceptRequirement is virtual, so a derived kind that narrows it narrows
  // this answer too.
  return requirement.IsSelfOrParentTLAID(m_nTargetId) && AcceptRequirement(requirement);
}

DispatchPtr CListChildRecordDatas::GetTopObject() {
  // With a target the walk starts at that element itself; without one it starts at the children of
  // the root package, so the root is not the top object.
  if (m_nTargetId) return ElementOf(m_nTargetId);
  if (!Data().m_pRootPackage) NoObject("no requirements root package", tessaly::_Package::kIID);
  return Data().m_pRootPackage->GetChildList();
}

ElementListPtr CListChildRecordDatas::GetPackageChildren(tessaly::_Package& package) { return package.GetChildList(); }

ElementListPtr CListChildRecordDatas::GetRequirementChildren(tessaly::_Requirement& requirement) {
  return requirement.GetChildList();
}

// The order matters: the key is resolved from the stored target, and the columns are built from
// the key.
void CListChildRecordDatas::SetTarget(int32_t handle) {
  CListRecordDatas::SetTarget(handle);
  MakeColumnSetKey();
  MakeAttributeList();
}

// ---- The factory -------------------------------------------------------------------------

std::unique_ptr<CListRecordDatas> CreateListRecordDatas(ListDataKind kind, const ListServices& s) {
  switch (kind) {
    case ListDataKind::Base: return std::make_unique<CListRecordDatas>(s);
    case ListDataKind::Child: return std::make_unique<CListChildRecordDatas>(s);
    case ListDataKind::Requirement: return std::make_unique<CListChildRequirementRecordDatas>(s);
    case ListDataKind::Change: return std::make_unique<CListChildChangeRecordDatas>(s);
    case ListDataKind::NoApproved: return std::make_unique<CListChildNoApprovedRecordDatas>(s);
    case ListDataKind::NoAssigned: return std::make_unique<CListChildNoAssignedRecordDatas>(s);
    case ListDataKind::Priority: return std::make_unique<CListChildPriorityRecordDatas>(s);
    case ListDataKind::ReviewRequired: return std::make_unique<CListChildReviewRequiredRecordDatas>(s);
    case ListDataKind::Search: return std::make_unique<CListChildSearchRecordDatas>(s);
    case ListDataKind::Todo: return std::make_unique<CListChildTodoRecordDatas>(s);
    case ListDataKind::MemberRequirements: return std::make_unique<CListMemberRequirementsRecordDatas>(s);
    case ListDataKind::AssignedMember: return std::make_unique<CListReferenceAssignedMemberRecordDatas>(s);
    case ListDataKind::Comment: return std::make_unique<CListReferenceCommentRecordDatas>(s);
    case ListDataKind::File: return std::make_unique<CListReferenceFileRecordDatas>(s);
    case ListDataKind::Relation: return std::make_unique<CListReferenceRelationRecordDatas>(s);
    case ListDataKind::RequirementLog: return std::make_unique<CListReferenceRequirementLogRecordDatas>(s);
    case ListDataKind::TestItem: return std::make_unique<CListReferenceTestItemRecordDatas>(s);
    case ListDataKind::UMLItem: return std::make_unique<CListReferenceUMLItemRecordDatas>(s);
    case ListDataKind::Relationship: return std::make_unique<CListRelationshipRecordDatas>(s);
    case ListDataKind::Depend: return std::make_unique<CListDependRecordDatas>(s);
    case ListDataKind::Related: return std::make_unique<CListRelatedRecordDatas>(s);
    case ListDataKind::Package: return std::make_unique<CListPackageRecordDatas>(s);
  }
  return nullptr;
}

}  // namespace dorvane
