// The duplicate-ID check: the requirement IDs that more than one requirement of the project
// carries. Counting walks packages and requirements (with their child requirements) once;
// the message lists the duplicated IDs sorted by code units, cut after the text passes 30
// characters. User-interface thread (the walk calls the data-access library).
#pragma once

#include <string>
#include <unordered_map>

#include "platform/com/idispatch.h"

namespace dorvane {

using RequirementIdCounts = std::unordered_map<std::string, int>;

// Adds the IDs of the requirements of the element's subtree (a package or a requirement).
void CountRequirementIDs(valdo::com::IDispatch* element, RequirementIdCounts& counts);

// String 325 "Duplicate ID is %s" with the list, or 326 "No Duplicate ID".
std::string DuplicateIdMessage(const RequirementIdCounts& counts);

}  // namespace dorvane
