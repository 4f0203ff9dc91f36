/*
 * Turns what hangs on a requirement (members, comments, files, tests, model references, related
 * requirements, log entries) into list rows. Each provider's constructor passes its two titles and
 * its column factory to the shared base. Rows then come about in two ways:
 * CreateRequirementRecords makes all rows of one requirement, and CreateRecordById makes a single
 * row from an item's handle. ContainsElement decides whether a changed element concerns the list's
 * target. In the row results, no value means that the requirement gave no list or failed, while an
 * empty array means a list without entries.
 */
#include "lists/itemlistdatas.h"

#include "data/columns/attributelistfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "lists/otherrecords.h"
#include "tessaly/attached.h"
#include "tessaly/item.h"
#include "tessaly/elementlist.h"
#include "tessaly/requirement.h"
#include "tessaly/requirementlog.h"
#include "tessaly/types.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_Requirement;

namespace {


// The RequirementTlaid of an attached item of one of the four kinds; 0 for anything else.
int32_t RequirementTlaidOf(const DispatchPtr& element) {
  // The kinds are tried in turn and the first that fits decides. A _Reference is accepted too,
  // which lets model references find their requirement the same way.
  if (auto m = element.As<tessaly::_MemberItem>()) return m->get_RequirementTlaid();
  if (auto c = element.As<tessaly::_CommentItem>()) return c->get_RequirementTlaid();
  if (auto f = element.As<tessaly::_FileItem>()) return f->get_RequirementTlaid();
  if (auto t = element.As<tessaly::_TestItem>()) return t->get_RequirementTlaid();
  if (auto r = element.As<tessaly::_Reference>()) return r->get_RequirementTlaid();
  return 0;
}

// Hands out the session's own map, not a copy. The constructors below call this while preparing
// the base's arguments, so the session must be set before a provider is made.
const ColumnOptionMap& Options(const ListServices& s) { return s.session->OptionMap; }

// One row per item of a list the requirement hands out; none when it hands out none.
template <class Row, class List>
RecordsOrNone RowsOfItems(const com::ComPtr<List>& list, const ListServices& s, CAttributeList* columns) {
  // A missing list and an empty one stay distinct: null gives no value, a list with Count 0 gives
  // an empty array.
  if (!list) return std::nullopt;
  RecordArray rows;
  // Count is read once, so the list must not shrink during the loop. The columns are passed as a
  // plain pointer; the provider goes on owning them.
  for (int32_t i = 0, n = list->Count(); i < n; ++i) rows.push_back(std::make_unique<Row>(s, list->GetAt(i), columns));
  return rows;
}

}  // namespace

CListReferenceItemRecordDatas::CListReferenceItemRecordDatas(const ListServices& services, uint32_t titleId,
                                                             uint32_t allDataTitleId,
                                                             std::unique_ptr<CAttributeListFactory> factory)
    : CListChildRecordDatas(services) {
  SetTitles(titleId, allDataTitleId);
  UseFactory(std::move(factory));
}

// Goes in two steps: from the item's handle to the requirement handle stored in it, then to that
// requirement. The result is null if the item names no requirement, or if the second handle does
// not lead to one.
com::ComPtr<_Requirement> CListReferenceItemRecordDatas::RequirementOfItem(int32_t handle) {
  const int32_t requirement = RequirementTlaidOf(ElementOf(handle));
  return requirement ? ElementOf(requirement).As<_Requirement>() : com::ComPtr<_Requirement>();
}

// Brings both accepted kinds of handle down to a requirement: a requirement's handle is used
// directly, an item's through its owner. For a comment on requirement R in package P, with P as
// target, the comment leads to R, and R has P above it, so the answer is true. Another item kind
// leaves the requirement null and gives false.
bool CListReferenceItemRecordDatas::ItemInTarget(int32_t handle, int32_t itemType) {
  com::ComPtr<_Requirement> requirement;
  if (tessaly::ObjectTypeOf(handle) == tessaly::TypeRequirement)
    requirement = ElementOf(handle).As<_Requirement>();
  else if (tessaly::ObjectTypeOf(handle) == itemType)
    requirement = RequirementOfItem(handle);
  // True when the target is the requirement itself or one of its parents. The null test must come
  // first, as an element may not be found.
  return requirement && requirement->IsSelfOrParentTLAID(m_nTargetId);
}

// ---- The four item lists and the model items ---------------------------------------------

CListReferenceAssignedMemberRecordDatas::CListReferenceAssignedMemberRecordDatas(const ListServices& s)
    : CListReferenceItemRecordDatas(s, 512, 513, std::make_unique<CAttributeListAssignedMemberFactory>(Options(s))) {}
RecordsOrNone CListReferenceAssignedMemberRecordDatas::CreateRequirementRecords(_Requirement& r) {
  return RowsOfItems<CListMemberRecord>(r.GetMemberItemList(), services_, m_pAttributeList.get());
}
bool CListReferenceAssignedMemberRecordDatas::ContainsElement(int32_t h) { return ItemInTarget(h, tessaly::TypeMember); }
// Checks the kind from the handle alone before fetching the element, so foreign handles cost no
// lookup. The target is not checked here: a member outside it gets a row as well, so a caller that
// cares must ask ContainsElement first. The other item providers work the same way.
std::unique_ptr<CListDorvaneRecord> CListReferenceAssignedMemberRecordDatas::CreateRecordById(int32_t h) {
  if (tessaly::ObjectTypeOf(h) != tessaly::TypeMember) return nullptr;
  auto item = ElementOf(h).As<tessaly::_MemberItem>();
  return item ? std::make_unique<CListMemberRecord>(services_, item, m_pAttributeList.get()) : nullptr;
}
ListFilterKind CListReferenceAssignedMemberRecordDatas::GetSearchDialogKind() const { return ListFilterKind::AssignedMember; }
RecordClass CListReferenceAssignedMemberRecordDatas::GetRecordClass() const { return RecordClass::Member; }

CListReferenceCommentRecordDatas::CListReferenceCommentRecordDatas(const ListServices& s)
    : CListReferenceItemRecordDatas(s, 247, 153, std::make_unique<CAttributeListCommentFactory>(Options(s))) {}
RecordsOrNone CListReferenceCommentRecordDatas::CreateRequirementRecords(_Requirement& r) {
  return RowsOfItems<CListCommentRecord>(r.GetCommentItemList(), services_, m_pAttributeList.get());
}
// Accepts requirement handles besides comment handles, since a change to a requirement can concern
// its comments' rows.
bool CListReferenceCommentRecordDatas::ContainsElement(int32_t h) { return ItemInTarget(h, tessaly::TypeComment); }
std::unique_ptr<CListDorvaneRecord> CListReferenceCommentRecordDatas::CreateRecordById(int32_t h) {
  if (tessaly::ObjectTypeOf(h) != tessaly::TypeComment) return nullptr;
  auto item = ElementOf(h).As<tessaly::_CommentItem>();
  // The handle's kind alone is not enough: the element may still not be available as a comment,
  // and then the caller gets nullptr.
  return item ? std::make_unique<CListCommentRecord>(services_, item, m_pAttributeList.get()) : nullptr;
}
ListFilterKind CListReferenceCommentRecordDatas::GetSearchDialogKind() const { return ListFilterKind::Comment; }
RecordClass CListReferenceCommentRecordDatas::GetRecordClass() const { return RecordClass::Comment; }

CListReferenceFileRecordDatas::CListReferenceFileRecordDatas(const ListServices& s)
    : CListReferenceItemRecordDatas(s, 248, 235, std::make_unique<CAttributeListFileFactory>(Options(s))) {}
RecordsOrNone CListReferenceFileRecordDatas::CreateRequirementRecords(_Requirement& r) {
  return RowsOfItems<CListFileRecord>(r.GetFileItemList(), services_, m_pAttributeList.get());
}
// TypeFile is the one item kind let through, so the handle of a comment or a test gives false even
// when its requirement lies under the target.
bool CListReferenceFileRecordDatas::ContainsElement(int32_t h) { return ItemInTarget(h, tessaly::TypeFile); }
std::unique_ptr<CListDorvaneRecord> CListReferenceFileRecordDatas::CreateRecordById(int32_t h) {
  if (tessaly::ObjectTypeOf(h) != tessaly::TypeFile) return nullptr;
  auto item = ElementOf(h).As<tessaly::_FileItem>();
  return item ? std::make_unique<CListFileRecord>(services_, item, m_pAttributeList.get()) : nullptr;
}
ListFilterKind CListReferenceFileRecordDatas::GetSearchDialogKind() const { return ListFilterKind::File; }
RecordClass CListReferenceFileRecordDatas::GetRecordClass() const { return RecordClass::File; }

CListReferenceTestItemRecordDatas::CListReferenceTestItemRecordDatas(const ListServices& s)
    : CListReferenceItemRecordDatas(s, 553, 552, std::make_unique<CAttributeListTestItemFactory>(Options(s))) {}
RecordsOrNone CListReferenceTestItemRecordDatas::CreateRequirementRecords(_Requirement& r) {
  // The row type given here must fit the items of the list, because RowsOfItems passes each entry
  // straight to that row's constructor.
  return RowsOfItems<CListTestItemRecord>(r.GetTestItemList(), services_, m_pAttributeList.get());
}
bool CListReferenceTestItemRecordDatas::ContainsElement(int32_t h) { return ItemInTarget(h, tessaly::TypeTest); }
std::unique_ptr<CListDorvaneRecord> CListReferenceTestItemRecordDatas::CreateRecordById(int32_t h) {
  if (tessaly::ObjectTypeOf(h) != tessaly::TypeTest) return nullptr;
  auto item = ElementOf(h).As<tessaly::_TestItem>();
  return item ? std::make_unique<CListTestItemRecord>(services_, item, m_pAttributeList.get()) : nullptr;
}
ListFilterKind CListReferenceTestItemRecordDatas::GetSearchDialogKind() const { return ListFilterKind::TestItem; }
RecordClass CListReferenceTestItemRecordDatas::GetRecordClass() const { return RecordClass::TestItem; }

CListReferenceUMLItemRecordDatas::CListReferenceUMLItemRecordDatas(const ListServices& s)
    : CListReferenceItemRecordDatas(s, 483, 484, std::make_unique<CAttributeListUMLItemFactory>(Options(s))) {}
// Builds all rows first and inspects them afterwards, because the row object is what resolves the
// requirement and the model element.
RecordsOrNone CListReferenceUMLItemRecordDatas::CreateRequirementRecords(_Requirement& r) {
  RecordsOrNone rows = RowsOfItems<CListUMLItemRecord>(r.GetReferenceList(), services_, m_pAttributeList.get());
  // Must come before the loop, which dereferences the optional.
  if (!rows) return rows;
  // A reference that reaches no requirement or model element makes the whole requirement fail.
  for (const auto& row : *rows) {
    // The cast holds because RowsOfItems made every entry as a CListUMLItemRecord just above.
    auto* uml = static_cast<CListUMLItemRecord*>(row.get());
    // One bad reference discards the good rows too: of three references with one lacking its model
    // element, none is returned.
    if (!uml->GetRequirement() || !uml->GetItem()) return std::nullopt;
  }
  return rows;
}
// Differs from ItemInTarget in two ways. The target's own handle is accepted at once, whatever its
// kind and without fetching it. A reference's handle is not followed to its requirement, so it
// gives false unless it is the target.
bool CListReferenceUMLItemRecordDatas::ContainsElement(int32_t h) {
  if (h == m_nTargetId) return true;
  if (tessaly::ObjectTypeOf(h) != tessaly::TypeRequirement) return false;
  auto requirement = ElementOf(h).As<_Requirement>();
  return requirement && requirement->IsSelfOrParentTLAID(m_nTargetId);
}
std::unique_ptr<CListDorvaneRecord> CListReferenceUMLItemRecordDatas::CreateRecordById(int32_t h) {
  if (tessaly::ObjectTypeOf(h) != tessaly::TypeReference) return nullptr;
  auto item = ElementOf(h).As<tessaly::_Reference>();
  // The row is returned without the requirement and model element test that
  // CreateRequirementRecords applies, so a caller may receive one where either is null.
  return item ? std::make_unique<CListUMLItemRecord>(services_, item, m_pAttributeList.get()) : nullptr;
}
ListFilterKind CListReferenceUMLItemRecordDatas::GetSearchDialogKind() const { return ListFilterKind::Item; }
RecordClass CListReferenceUMLItemRecordDatas::GetRecordClass() const { return RecordClass::UMLItem; }

// ---- Relations and update logs -----------------------------------------------------------

CListReferenceRelationRecordDatas::CListReferenceRelationRecordDatas(const ListServices& s)
    : CListReferenceItemRecordDatas(s, 281, 280, std::make_unique<CAttributeListRelationFactory>(Options(s))) {}

// Each row pairs two requirements: the one asked about comes first, the related one second.
RecordsOrNone CListReferenceRelationRecordDatas::CreateRequirementRecords(_Requirement& r) {
  auto related = r.GetRelatedRequirements(1);
  if (!related) return std::nullopt;
  RecordArray rows;
  for (int32_t i = 0, n = related->Count(); i < n; ++i) {
    auto other = related->GetAt(i).As<_Requirement>();
    // Entries that are not requirements are left out, so there can be fewer rows than Count says:
    // five entries with one of another kind give four rows.
    if (other)
      rows.push_back(std::make_unique<CListRelationRecord>(services_, com::ComPtr<_Requirement>(&r), other,
                                                           m_pAttributeList.get()));
  }
  return rows;
}

CListReferenceRequirementLogRecordDatas::CListReferenceRequirementLogRecordDatas(const ListServices& s)
    : CListReferenceItemRecordDatas(s, 510, 511, std::make_unique<CAttributeListRequirementLogFactory>(Options(s))) {}

// A log row receives its requirement along with the entry. No entry is skipped, so the number of
// rows equals Count, and an empty log gives an empty array.
RecordsOrNone CListReferenceRequirementLogRecordDatas::CreateRequirementRecords(_Requirement& r) {
  auto logs = r.GetRequirementLogList();
  if (!logs) return std::nullopt;
  RecordArray rows;
  for (int32_t i = 0, n = logs->Count(); i < n; ++i)
    rows.push_back(std::make_unique<CListRequirementLogRecord>(services_, com::ComPtr<_Requirement>(&r), logs->GetAt(i),
                                                               m_pAttributeList.get()));
  return rows;
}

}  // namespace dorvane
