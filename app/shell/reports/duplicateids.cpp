/*
 * Counts how often each requirement ID occurs in a subtree, then turns the counts into one
 * message. The walk only adds to the caller's map, so a fresh check starts with an empty one.
 */
#include "shell/reports/duplicateids.h"

#include <algorithm>
#include <vector>

#include "resources/stringtable.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace com = valdo::com;

namespace {

constexpr uint32_t kDuplicateIds = 325;
constexpr uint32_t kNoDuplicateId = 326;
constexpr size_t kListLimit = 30;

void CountList(const com::ComPtr<tessaly::_ElementList>& list, RequirementIdCounts& counts) {
  if (!list) return;
  for (int32_t i = 0, n = list->Count(); i < n; ++i) CountRequirementIDs(list->GetAt(i).Get(), counts);
}

}  // namespace

void CountRequirementIDs(com::IDispatch* element, RequirementIdCounts& counts) {
  if (!element) return;
  com::ComPtr<com::IDispatch> held(element);
  if (auto requirement = held.As<tessaly::_Requirement>()) {
    // A new ID starts at 0; an empty ID is counted like any other.
    ++counts[requirement->GetRequirementID()];
    CountList(requirement->GetChildList(), counts);
  } else if (auto package = held.As<tessaly::_Package>()) {
    CountList(package->GetChildList(), counts);
  }
}

std::string DuplicateIdMessage(const RequirementIdCounts& counts) {
  // Points at the map's own keys, which stay valid because the map is not changed here.
  std::vector<const std::string*> duplicated;
  for (const auto& [id, n] : counts)
    if (n >= 2) duplicated.push_back(&id);
  if (duplicated.empty()) return ResourceString(kNoDuplicateId);
  // The unordered map has no fixed order, so sorting keeps the message stable.
  std::sort(duplicated.begin(), duplicated.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  std::string list = *duplicated.front();
  for (size_t i = 1; i < duplicated.size(); ++i) {
    list += "," + *duplicated[i];
    // Tested after appending, so IDs stay whole: with ten-character IDs the length goes 10, 21, 32
    // and the list stops after the third.
    if (list.size() > kListLimit) {
      list += ",..";
      break;
    }
  }
  return FormatText(ResourceString(kDuplicateIds).c_str(), list.c_str());
}

}  // namespace dorvane
