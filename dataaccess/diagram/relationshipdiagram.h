// The relationship map of a requirement: the searches and the placement of boxes behind
// Requirement::GenerateDiagram.
//
// Every call reaches the repository through the tool's automation objects and its SQL calls;
// nothing uses the direct connection.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "manager/errorhandler.h"
#include "platform/com/dispatch.h"

namespace valdo::modeltool {
struct IDiagram;
struct IDiagramObject;
struct IElement;
}  // namespace valdo::modeltool

namespace tessaly::RelationshipDiagram {

// Option bits of GenerateDiagram.
inline constexpr int32_t kDirectionMask = 0x0003;
inline constexpr int32_t kColourReconsider = 0x0004;
inline constexpr int32_t kLayoutMask = 0x00F0;
inline constexpr int32_t kPackageNames = 0x0F00;
inline constexpr int32_t kModelItems = 0x1000;
inline constexpr int32_t kSysML = 0x2000;
inline constexpr int32_t kFollowTrash = 0x4000;

// Element IDs reached over Dependency, Aggregation and Nesting connectors, in the order found
// (kind 0 against the connectors' direction, 1 along it). Failures are logged; the search
// ends with what it found; a result that does not parse sets last to "XML parse Error".
std::vector<int32_t> GetRelationSet(int32_t elementId, int32_t kind, bool includeTrash, LastError& last);
// Element ID to element type of the items that realise, depend on or trace to the listed
// elements; the first row of an element wins.
std::vector<std::pair<int32_t, std::string>> GetRelationUMLItemSet(const std::string& idList, LastError& last);
// A requirement box on the diagram with the style; none when the element is no requirement.
valdo::com::ComPtr<valdo::modeltool::IDiagramObject> AddDiagramObject(int32_t elementId,
                                                                    valdo::modeltool::IDiagram& diagram,
                                                                    std::string style, int32_t options);
// A plain object (no style) at the given box, or the tool's default size when box is null.
void AddPlainObject(int32_t elementId, valdo::modeltool::IDiagram& diagram, const int32_t* box);
bool IsSysMLRequirement(valdo::modeltool::IElement& element);
// The box file lines of the diagram's requirement boxes (handle,top,bottom,left,right CR LF).
std::string BoxFileText(valdo::modeltool::IDiagram& diagram, int32_t rootTLAID);

}  // namespace tessaly::RelationshipDiagram
