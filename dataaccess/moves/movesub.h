// MoveSub: the walks after a move of a requirement or a package, over the child lists below
// the moved object, depth first. No failure handling of their own: errors reach the member
// that moved.
#pragma once

#include <cstdint>

namespace tessaly {

class Package;
class Requirement;

namespace MoveSub {

// Every requirement below takes the ID its new place gives (AutoIDCounter::GetRenumberedID)
// and is saved when that ID is not empty; packages with their own ID counter are passed over
// with everything below them.
void RenumberChildRequirementIDs(Package& item, int32_t oldParentTLAID);
void RenumberChildRequirementIDs(Requirement& item, int32_t oldParentTLAID);
// Clears the tool's locked flag of every package element below.
void UnlockChildPackages(Requirement& item);
// Every requirement below re-reads the package that holds its element.
void RefreshChildParentPackageTLIDs(Package& item);
void RefreshChildParentPackageTLIDs(Requirement& item);

}  // namespace MoveSub
}  // namespace tessaly
