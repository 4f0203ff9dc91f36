// GetPackageCollectionModule: every element of one tool package, nested elements included,
// depth first: each top-level element in collection order, followed by the elements nested
// in it; elements of child packages are not included. Errors reach the caller.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {
struct ICollection;
struct IPackage;
}  // namespace valdo::modeltool

namespace tessaly {

class TLACollection;

namespace GetPackageCollectionModule {

valdo::com::ComPtr<TLACollection> GetPackageCollection(valdo::modeltool::IPackage& package);
void CollectChildElements(TLACollection& collection, valdo::modeltool::ICollection& elements, int32_t parentElementId);

}  // namespace GetPackageCollectionModule
}  // namespace tessaly
