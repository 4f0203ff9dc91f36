// The link between a requirement and its use case as this system draws it, shared by the
// link members and the synchronisation of the two trees.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"
#include "tessaly/types.h"

namespace valdo::modeltool {
struct IConnector;
struct ICollection;
struct IElement;
}  // namespace valdo::modeltool

namespace tessaly::usecaselink {

// The reason of a run that needs the use-case package while the project names none: message
// 139, "Specify package for Use Cases", in the program's string table.
inline constexpr const char* kMsgNoUseCasePackage = "MSG:139";

// The element of a handle; none when the handle names no element of the tool.
valdo::com::ComPtr<valdo::modeltool::IElement> ElementOf(TLAID handle);
// The connector joins the two elements, in either direction.
bool Joins(valdo::modeltool::IConnector& c, int32_t a, int32_t b);
// A connector of the kind this system draws (Realisation; Dependency "refine" in SysML).
bool IsLinkConnector(valdo::modeltool::IConnector& c);
// The use case's realisation read from its end: type, direction and supplier.
bool IsRealisationOf(valdo::modeltool::IConnector& c, int32_t useCaseId);
// Adds and saves a link connector to the requirement's connectors; raises when it fails.
void AddLink(valdo::modeltool::ICollection& requirementConnectors, int32_t useCaseId);

}  // namespace tessaly::usecaselink
