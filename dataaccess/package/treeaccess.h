// Small reads shared by the tree objects (packages, requirements, their lists): tool keys of
// handles, columns of pre-read rows, a lookup of an element by GUID that answers none for an
// unknown GUID, the target-type test and the climb to the nearest requirement above.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"

namespace pugi {
class xml_node;
}

namespace tessaly {
class PreReadRow;
}

namespace valdo::modeltool {
struct IElement;
}

namespace tessaly {

// A parent walk deeper than this meets a damaged tree (a package that is its own ancestor).
inline constexpr int kMaxTreeDepth = 10000;

// The numeric tool key of a handle (0 for a handle that is not mapped).
int32_t ToolKeyOf(int32_t tlaid);

// Column index of a pre-read row; a missing column raises "Subscript out of range", a text
// that is not a 32-bit decimal number "Type mismatch".
std::string ColumnText(const pugi::xml_node& row, int index);
int32_t ColumnInt(const pugi::xml_node& row, int index);
std::string ColumnText(const PreReadRow& row, int index);
int32_t ColumnInt(const PreReadRow& row, int index);
// A column's text as a 32-bit decimal number; anything else raises "Type mismatch".
int32_t ColumnInt(std::string_view text);

// The repository's element with that GUID, or none.
valdo::com::ComPtr<valdo::modeltool::IElement> FindElementByGuid(const std::string& guid);

// Whether the element type, escaped and in apostrophes, occurs in the project's target object
// types (Globals().TargetObjectTypes, a list that can enter SQL as it is).
bool IsTargetObjectType(const std::string& elementType);

// Whether tlaid is self or a handle up the chain of ParentTLAID from parent; a chain that
// meets itself again (a damaged tree) ends with false.
bool IsSelfOrAncestor(int32_t self, int32_t parent, int32_t tlaid);

// From a parent handle, replaces package handles by their packages' parent handles until the
// handle is 0 or not a package. A package of the chain without an object raises.
int32_t NearestRequirementAbove(int32_t parentTLAID);

}  // namespace tessaly
