/*
 * Adds a member to a requirement's list in a given role, after a scan for an entry that already
 * holds that pair. The outcome tells apart a requirement without a list, a duplicate, a failed
 * addition and a new entry.
 */
#include "data/memberassign.h"

#include "tessaly/attached.h"
#include "tessaly/requirement.h"

namespace dorvane {

MemberAssignment AssignMember(tessaly::_Requirement& requirement, const std::string& name, const std::string& role) {
  MemberAssignment result;
  auto list = requirement.GetMemberItemList();
  if (!list) return result;
  const int32_t count = list->Count();
  for (int32_t i = 0; i < count; ++i) {
    auto entry = list->GetAt(i);
    if (entry && entry->get_Name() == name && entry->get_Role() == role) {
      result.outcome = MemberAssignment::Outcome::Already;
      result.entry = entry->get_TLAID();
      return result;
    }
  }
  auto entry = list->AddNew(name);
  if (!entry) {
    result.outcome = MemberAssignment::Outcome::Failed;
    return result;
  }
  entry->put_Role(role);
  // The handle is read only after Update succeeds, so a failure leaves entry at 0.
  if (!entry->Update()) {
    result.outcome = MemberAssignment::Outcome::Failed;
    return result;
  }
  result.outcome = MemberAssignment::Outcome::Assigned;
  result.entry = entry->get_TLAID();
  return result;
}

}  // namespace dorvane
