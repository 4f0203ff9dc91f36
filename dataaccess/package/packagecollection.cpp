/*
 * Flattens the element tree of a package into one collection by recursion. Both entry points start
 * the same walk at depth 0, one from the package's top level and the other below a given element.
 */
#include "package/packagecollection.h"

#include "manager/errorhandler.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "package/treeaccess.h"
#include "refdata/tlacollection.h"

namespace tessaly::GetPackageCollectionModule {

namespace tool = valdo::modeltool;

namespace {

void Collect(TLACollection& collection, tool::ICollection& elements, int32_t parentElementId, int depth) {
  // Elements nested in a loop, or too deep, end in an overflow error instead of exhausting the
  // stack.
  if (depth > kMaxTreeDepth) Raise(kErrOverflow);
  elements.Refresh();
  for (int32_t i = 0, n = elements.get_Count(); i < n; ++i) {
    auto element = elements.GetAt(i).As<tool::IElement>();
    // Only direct children of the current parent are taken; parent ID 0 selects the top level.
    if (!element || element->get_ParentID() != parentElementId) continue;
    collection.Add(element.As<valdo::com::IDispatch>());
    Collect(collection, *element->get_Elements(), element->get_ElementID(), depth + 1);
  }
}

}  // namespace

valdo::com::ComPtr<TLACollection> GetPackageCollection(tool::IPackage& package) {
  auto collection = valdo::com::MakeCom<TLACollection>();
  CollectChildElements(*collection, *package.get_Elements(), 0);
  return collection;
}

void CollectChildElements(TLACollection& collection, tool::ICollection& elements, int32_t parentElementId) {
  Collect(collection, elements, parentElementId, 0);
}

}  // namespace tessaly::GetPackageCollectionModule
