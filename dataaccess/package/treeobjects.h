// The identity-map builders of the tree: the one object per handle for a package or a
// requirement, taken from the identity map or made from the tool's object, filled and
// registered. Errors reach the caller.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {
struct IElement;
struct IPackage;
}  // namespace valdo::modeltool

namespace tessaly {

class ElementList;
struct _ElementList;
class Package;

// The registered Package of a package ID, or a new one filled from known (fetched by the ID
// when none) and registered; missLine, when given, is logged with the ID and "]" on a miss.
valdo::com::ComPtr<Package> RegisteredPackage(int32_t packageId, const valdo::com::ComPtr<valdo::modeltool::IPackage>& known,
                                              const char* missLine = nullptr);

// Appends the registered Requirement of an element ID to list, or a new one made by the list's
// AddNew, filled from element (fetched by the ID when none) and registered (raising the list's
// MaxTpos to its position when raiseMaxTpos); then completes its missing defaults.
void ListRequirement(ElementList& list, int32_t elementId, valdo::com::ComPtr<valdo::modeltool::IElement> element,
                     const char* missLine, bool raiseMaxTpos);

class Requirement;

// Calls onRequirement or onPackage for each entry of the list, in order.
void ForEachChild(_ElementList& list, const std::function<void(Requirement&)>& onRequirement,
                  const std::function<void(Package&)>& onPackage);

}  // namespace tessaly
