/*
 * Builds the rows of a list by a depth-first walk from the provider's top object, so rows come out
 * in tree order with a parent's before its children's. The set of shown handles serves both as a
 * result and as the guard against listing an object again.
 */
#include "lists/listfiller.h"

#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane {

ListFill ListFiller::Fill() {
  fill_ = ListFill{};
  requirementList_ = provider_.IsRequirementList();
  provider_.LoadOptions();
  DispatchPtr top = provider_.GetTopObject();
  if (!top)
    fill_.requirementMissing = true;
  else
    Walk(top.Get());
  // The move is explicit because a member, unlike a local, would otherwise be copied.
  return std::move(fill_);
}

bool ListFiller::AddRows(RecordsOrNone rows) {
  if (!rows) {
    fill_.requirementMissing = true;
    return false;
  }
  // An empty array still lets the walk go on below: an item list walks past requirements
  // without items.
  for (auto& row : *rows) {
    const int32_t element = row->GetElementId();
    fill_.shown.insert(element);
    // The type bits of the handle mark a reference row, whose requirement is recorded beside its
    // element.
    if ((element & tessaly::kObjectTypeMask) == tessaly::TypeReference) fill_.shown.insert(row->GetRequirementId());
    fill_.rows.push_back(std::move(row));
  }
  return true;
}

void ListFiller::Walk(valdo::com::IDispatch* object) {
  valdo::com::ComPtr<valdo::com::IDispatch> holder(object);
  if (auto requirement = holder.As<tessaly::_Requirement>()) {
    if (!provider_.AcceptRequirement(*requirement)) {
      // A requirement passed over this way is not recorded as shown.
      WalkList(provider_.GetRequirementChildren(*requirement).Get());
      return;
    }
    const int32_t handle = requirement->get_TLAID();
    if (requirementList_ && fill_.shown.count(handle)) return;
    // Recorded before the children are walked, so a trace A to B to A stops at the second A
    // instead of recursing without end.
    if (requirementList_) fill_.shown.insert(handle);
    if (AddRows(provider_.CreateRequirementRecords(*requirement)))
      WalkList(provider_.GetRequirementChildren(*requirement).Get());
    return;
  }
  if (auto package = holder.As<tessaly::_Package>()) {
    if (!provider_.AcceptPackage(*package)) {
      WalkList(provider_.GetPackageChildren(*package).Get());
      return;
    }
    // In a requirement list an accepted package ends the walk on this branch, with neither rows
    // nor children.
    if (requirementList_ || fill_.shown.count(package->get_TLAID())) return;
    if (AddRows(provider_.CreatePackageRecords(*package))) WalkList(provider_.GetPackageChildren(*package).Get());
    return;
  }
  if (auto list = holder.As<tessaly::_ElementList>()) WalkList(list.Get());
}

void ListFiller::WalkList(tessaly::_ElementList* list) {
  if (!list) return;
  for (int32_t i = 0, n = list->Count(); i < n; ++i) {
    DispatchPtr element = list->GetAt(i);
    if (element) Walk(element.Get());
  }
}

}  // namespace dorvane
