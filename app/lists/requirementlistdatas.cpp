/*
 * Decides which requirements become rows in each requirement list and builds those rows. The plain
 * list supplies row creation for all the kinds here, and each kind answers AcceptRequirement for
 * itself, so the m_bHideWithChanges option read by LoadOptions affects the plain list's test
 * alone. The priority list also reshapes its attribute list, and the search list takes both its
 * test and its descent into packages from the find dialog. Without that dialog it accepts nothing.
 */
#include "lists/requirementlistdatas.h"

#include <algorithm>

#include "data/columns/attributelist.h"
#include "data/columns/attributelistfactory.h"
#include "data/dorvanedata.h"
#include "lists/listrequirementrecord.h"
#include "resources/stringtable.h"
#include "search/searchdialog.h"
#include "tessaly/attached.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane {

namespace com = valdo::com;

namespace {

// One of the direct children is a requirement flagged as a change of it. The library's
// interface offers no member for this, so the child list answers it.
bool HaveChange(tessaly::_Requirement& requirement) {
  // A null child list counts as having no children, so the loop does not run.
  auto children = requirement.GetChildList();
  for (int32_t i = 0, n = children ? children->Count() : 0; i < n; ++i)
    if (auto child = children->GetAt(i).As<tessaly::_Requirement>(); child && child->get_IsChange()) return true;
  return false;
}

}  // namespace

// ---- The plain list ----------------------------------------------------------------------

CListChildRequirementRecordDatas::CListChildRequirementRecordDatas(const ListServices& services)
    : CListChildRecordDatas(services) {}

bool CListChildRequirementRecordDatas::AcceptRequirement(tessaly::_Requirement& requirement) {
  // With the option off the child list is not read at all. The flag starts as false, so until
  // LoadOptions has run every requirement is accepted.
  return !m_bHideWithChanges || !HaveChange(requirement);
}

RecordsOrNone CListChildRequirementRecordDatas::CreateRequirementRecords(tessaly::_Requirement& requirement) {
  RecordArray rows;
  // The row gets the attribute list as a plain pointer; ownership stays with this object.
  rows.push_back(std::make_unique<CListRequirementRecord>(services_, com::ComPtr<tessaly::_Requirement>(&requirement),
                                                          m_pAttributeList.get(), m_pStatusCache));
  return rows;
}

void CListChildRequirementRecordDatas::LoadOptions() { m_bHideWithChanges = services_.OptionIsTrue("ListNotViewHaveChild"); }

std::unique_ptr<CListDorvaneRecord> CListChildRequirementRecordDatas::CreateRecordById(int32_t handle) {
  auto requirement = ElementOf(handle).As<tessaly::_Requirement>();
  // A handle that does not lead to a requirement gives no record, so callers must expect null.
  if (!requirement) return nullptr;
  return std::make_unique<CListRequirementRecord>(services_, requirement, m_pAttributeList.get(), m_pStatusCache);
}

// ---- The filtered kinds ------------------------------------------------------------------

CListChildChangeRecordDatas::CListChildChangeRecordDatas(const ListServices& s) : CListChildRequirementRecordDatas(s) {
  SetTitles(330, 350);
}
bool CListChildChangeRecordDatas::AcceptRequirement(tessaly::_Requirement& r) { return r.get_IsChange(); }

CListChildNoApprovedRecordDatas::CListChildNoApprovedRecordDatas(const ListServices& s)
    : CListChildRequirementRecordDatas(s) {
  SetTitles(213, 236);
}
bool CListChildNoApprovedRecordDatas::AcceptRequirement(tessaly::_Requirement& r) {
  // Finished work still waiting for approval. A requirement that is neither finished nor approved
  // belongs to the to-do list instead.
  return !r.get_IsApproved() && r.get_IsFinished();
}

CListChildNoAssignedRecordDatas::CListChildNoAssignedRecordDatas(const ListServices& s)
    : CListChildRequirementRecordDatas(s) {
  SetTitles(212, 214);
}
bool CListChildNoAssignedRecordDatas::AcceptRequirement(tessaly::_Requirement& r) {
  auto members = r.GetMemberItemList();
  // Only an existing, empty member list counts as unassigned; a null list rejects the requirement.
  return members && members->Count() == 0;
}

CListChildReviewRequiredRecordDatas::CListChildReviewRequiredRecordDatas(const ListServices& s)
    : CListChildRequirementRecordDatas(s) {
  SetTitles(612, 613);
}
bool CListChildReviewRequiredRecordDatas::AcceptRequirement(tessaly::_Requirement& r) { return r.get_IsReconsider(); }

CListChildTodoRecordDatas::CListChildTodoRecordDatas(const ListServices& s) : CListChildRequirementRecordDatas(s) {
  SetTitles(250, 249);
}
bool CListChildTodoRecordDatas::AcceptRequirement(tessaly::_Requirement& r) {
  // An approved but unfinished requirement is accepted neither here nor by the not-approved list.
  return !r.get_IsApproved() && !r.get_IsFinished();
}

// ---- The priority list -------------------------------------------------------------------

CListChildPriorityRecordDatas::CListChildPriorityRecordDatas(const ListServices& s)
    : CListChildRequirementRecordDatas(s) {
  SetTitles(563, 237);
  // A base constructor cannot reach the override below, so this constructor has to call it itself.
  MakeAttributeList();
}

bool CListChildPriorityRecordDatas::AcceptRequirement(tessaly::_Requirement& r) {
  return !r.get_IsFinished() && !r.get_IsApproved();
}

void CListChildPriorityRecordDatas::MakeAttributeList() {
  // The inherited list has to exist before the priority item can be put in front of it.
  CListRecordDatas::MakeAttributeList();
  CAttributeItem* priority = RequirementColumnSet(Data()).AllItems().GetAttrByID(kPriorityValueAttribute);
  // Attribute 244 is looked up in the full requirement column set; if it is not there, the list
  // keeps its inherited order.
  if (priority) m_pAttributeList->InsertAt(0, priority);
  // Everything is switched off first and the priority column switched on afterwards; the reverse
  // order would leave it disabled too.
  m_pAttributeList->SetAllColumnsEnabled(false);
  m_pAttributeList->EnableColumn(kPriorityValueAttribute);
}

// ---- The search results ------------------------------------------------------------------

CListChildSearchRecordDatas::CListChildSearchRecordDatas(const ListServices& s) : CListChildRequirementRecordDatas(s) {
  SetTitles(348, 347);
}

bool CListChildSearchRecordDatas::AcceptRequirement(tessaly::_Requirement& r) {
  // The null test comes first, so a list without a dialog refuses every requirement and does not
  // call through the pointer.
  return m_pSearchDialog && m_pSearchDialog->MatchRequirement(com::ComPtr<tessaly::_Requirement>(&r));
}

DispatchPtr CListChildSearchRecordDatas::GetTopObject() {
  // Target 0 means no particular element, so the inherited starting point is used. Otherwise the
  // type bits of the handle are checked before the element is fetched, and anything but a package
  // or a requirement gives an empty top object.
  if (m_nTargetId == 0) return CListChildRecordDatas::GetTopObject();
  const int32_t type = m_nTargetId & tessaly::kObjectTypeMask;
  if (type != tessaly::TypePackage && type != tessaly::TypeRequirement) return {};
  DispatchPtr element = ElementOf(m_nTargetId);
  if (auto p = element.As<tessaly::_Package>()) return p->GetChildList();
  if (auto r = element.As<tessaly::_Requirement>()) return r->GetChildList();
  return {};
}

ElementListPtr CListChildSearchRecordDatas::GetPackageChildren(tessaly::_Package& package) {
  // An empty result keeps the walk out of a package's contents when subpackages are excluded. The
  // target package's own children are unaffected, since GetTopObject reads them directly.
  if (!m_pSearchDialog || !m_pSearchDialog->IsIncludeSubPackages()) return {};
  return package.GetChildList();
}

// ---- The member requirements -------------------------------------------------------------

CListMemberRequirementsRecordDatas::CListMemberRequirementsRecordDatas(const ListServices& s)
    : CListChildRequirementRecordDatas(s) {}

bool CListMemberRequirementsRecordDatas::AcceptRequirement(tessaly::_Requirement& r) {
  auto members = r.GetMemberItemList();
  if (!members) return false;
  // The selection is asked for again on each call, so a changed selection counts from the next
  // test on. Without the callback it is empty and no requirement is accepted.
  const std::vector<std::string> selected =
      services_.selectedMemberNames ? services_.selectedMemberNames() : std::vector<std::string>();
  for (int32_t i = 0, n = members->Count(); i < n; ++i) {
    auto member = members->GetAt(i);
    // Members are matched by name, not by handle, so two members with the same name count as the
    // same one. One match is enough.
    if (member && std::find(selected.begin(), selected.end(), member->get_Name()) != selected.end()) return true;
  }
  return false;
}

// Membership depends on the selected members alone; the position in the tree plays no part.
bool CListMemberRequirementsRecordDatas::IsRequirementInTarget(tessaly::_Requirement& r) { return AcceptRequirement(r); }

}  // namespace dorvane
