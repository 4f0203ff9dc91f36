// Row operations that keep the project's rows consistent with one another: a package and its
// package element, an element and everything that hangs below it, the lock mark in Style and
// the stereotype rows of t_xref. Callers run them inside a Transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace valdo::modeltool::storage {

class Database;
class Record;

// A new package row; below a parent (not a model) also its package element: Object_Type
// 'Package', the same GUID, the package ID in pdata1, Package_ID = the parent.
int64_t InsertPackageRow(Database& db, std::string_view name, int64_t parentId, int64_t treePos);

// Writes the package's name, notes, parent, tree position and version to its package element.
void SyncPackageElement(Database& db, const Record& package, std::string_view alias);

// The package element's ID, 0 when the package has none (a model).
int64_t PackageElementId(Database& db, int64_t packageId);

// Delete a row and everything that belongs to it.
void DeleteElementTree(Database& db, int64_t elementId);
void DeletePackageTree(Database& db, int64_t packageId);
void DeleteConnectorRow(Database& db, int64_t connectorId);
void DeleteDiagramRow(Database& db, int64_t diagramId);
void DeleteAttributeRow(Database& db, int64_t attributeId);
void DeleteOperationRow(Database& db, int64_t operationId);

// The GUID of one row ("" when there is no such row) and the GUIDs that a delete removes with
// the row: a package with its packages, elements and diagrams below; an element with its
// child elements and their diagrams. These are what user locks guard.
std::string ElementGuid(Database& db, int64_t elementId);
std::string DiagramGuid(Database& db, int64_t diagramId);
std::string ConnectorClientGuid(Database& db, int64_t connectorId);
std::vector<std::string> PackageTreeGuids(Database& db, int64_t packageId);
std::vector<std::string> ElementTreeGuids(Database& db, int64_t elementId);

// The element's locked flag is the first item "Locked=true;" or "Locked=false;" of Style.
bool StyleHasLock(std::string_view style);
std::string StyleWithLock(std::string_view style, bool locked);

// One stereotype of an element: its short name and, for "Profile::Name", the qualified form.
struct StereotypeEntry {
  std::string name;
  std::string qualified;  // empty when the stereotype has no profile
};
// A comma-separated stereotype list ("a, P::b") as entries; blanks trimmed, empties skipped.
std::vector<StereotypeEntry> ParseStereotypeList(std::string_view list);
// The list as stored in StereotypeEx: the entries joined by ",", qualified ones as "P::b".
std::string StereotypeListText(const std::vector<StereotypeEntry>& entries);
// The stored description: "@STEREO;Name=a;Name=b;FQName=P::b;@ENDSTEREO;".
std::string StereotypeDescription(const std::vector<StereotypeEntry>& entries);
// Writes (or, for an empty list, removes) the element's t_xref stereotype row.
void WriteStereotypeRow(Database& db, std::string_view elementGuid,
                        const std::vector<StereotypeEntry>& entries);

}  // namespace valdo::modeltool::storage
