// Makers of the automation objects, shared by the repository, the collections and the objects
// that hand out other objects. Load* answer null when there is no such row; New* answer an
// object that is stored at its Update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modeltool/collection.h"
#include "modeltool/connector.h"
#include "modeltool/diagram.h"
#include "modeltool/element.h"
#include "modeltool/feature.h"
#include "modeltool/package.h"
#include "modeltool/project_interface.h"
#include "modeltool/repository.h"
#include "modeltool/security.h"
#include "project.h"
#include "record.h"

namespace valdo::modeltool {

using com::ComPtr;

ComPtr<IElement> LoadElement(const ProjectRef& p, int64_t id);
// LoadElement inside a write transaction on a server, with the element's tagged values and the
// keys of its constraints read in the same exchange: the element's collections of each are made
// from those rows while the connection has written nothing but the element's own store and not
// exchanged since, which is what reading them then would give while no other connection writes.
// Elsewhere LoadElement.
ComPtr<IElement> LoadElementWithParts(const ProjectRef& p, int64_t id);
ComPtr<IElement> NewElement(const ProjectRef& p, int64_t packageId, int64_t parentId,
                            const std::string& name, const std::string& type);
ComPtr<IPackage> LoadPackage(const ProjectRef& p, int64_t id);
ComPtr<IPackage> NewPackage(const ProjectRef& p, int64_t parentId, const std::string& name);
ComPtr<ITaggedValue> LoadElementTag(const ProjectRef& p, int64_t id);
ComPtr<ITaggedValue> NewElementTag(const ProjectRef& p, int64_t owner, const std::string& name);
// The element's tagged values in key order, with their IDs, in one query.
std::vector<std::pair<int64_t, ComPtr<com::IDispatch>>> LoadElementTagsOf(const ProjectRef& p, int64_t owner);
// Its query, bound, and the tagged values of rows read.
storage::Statement ElementTagsStatement(const ProjectRef& p, int64_t owner);
std::vector<std::pair<int64_t, ComPtr<com::IDispatch>>> ElementTagsOfRows(const ProjectRef& p,
                                                                           std::vector<storage::Record> rows);
// The first of the element's tagged values of that name (exact), in one query; null when none.
ComPtr<ITaggedValue> LoadElementTagByName(const ProjectRef& p, int64_t owner, const std::string& name);
ComPtr<ITaggedValue> LoadConnectorTag(const ProjectRef& p, int64_t id);
ComPtr<ITaggedValue> NewConnectorTag(const ProjectRef& p, int64_t owner, const std::string& name);
ComPtr<IConstraint> LoadConstraint(const ProjectRef& p, int64_t id);
// The element's constraints in key order, with their IDs, in one query.
std::vector<std::pair<int64_t, ComPtr<IConstraint>>> LoadConstraintsOf(const ProjectRef& p, int64_t owner);
ComPtr<IConstraint> NewConstraint(const ProjectRef& p, int64_t owner, const std::string& name,
                                  const std::string& type);
ComPtr<IResource> LoadResource(const ProjectRef& p, int64_t id);
ComPtr<IResource> NewResource(const ProjectRef& p, int64_t owner, const std::string& name,
                              const std::string& role);
ComPtr<IConnector> LoadConnector(const ProjectRef& p, int64_t id);
ComPtr<IConnector> NewConnector(const ProjectRef& p, int64_t start, const std::string& name,
                                const std::string& type);
ComPtr<IDiagram> LoadDiagram(const ProjectRef& p, int64_t id);
ComPtr<IDiagram> NewDiagram(const ProjectRef& p, int64_t packageId, int64_t parentId,
                            const std::string& name, const std::string& type);
ComPtr<IDiagramObject> LoadDiagramObject(const ProjectRef& p, int64_t id);
ComPtr<IDiagramObject> NewDiagramObject(const ProjectRef& p, int64_t diagramId,
                                        const std::string& position);
ComPtr<IAttribute> LoadAttribute(const ProjectRef& p, int64_t id);
ComPtr<IAttribute> NewAttribute(const ProjectRef& p, int64_t owner, const std::string& name,
                                const std::string& type);
ComPtr<IMethod> LoadMethod(const ProjectRef& p, int64_t id);
ComPtr<IMethod> NewMethod(const ProjectRef& p, int64_t owner, const std::string& name,
                          const std::string& type);
ComPtr<IPropertyType> LoadPropertyType(const ProjectRef& p, int64_t id);
ComPtr<IPropertyType> NewPropertyType(const ProjectRef& p, const std::string& tag,
                                      const std::string& description);
ComPtr<IProjectMember> LoadProjectMember(const ProjectRef& p, int64_t id);
ComPtr<IProjectMember> NewProjectMember(const ProjectRef& p, const std::string& name,
                                        const std::string& role);

ComPtr<ITerm> LoadTerm(const ProjectRef& p, int64_t id);
ComPtr<ITerm> NewTerm(const ProjectRef& p, const std::string& term, const std::string& type);

ComPtr<ISecurity> MakeSecurity(const ProjectRef& p);
// Works on whatever project *current holds when it is called.
ComPtr<IProjectInterface> MakeProjectInterface(std::shared_ptr<ProjectRef> current);

// The collections, by owner.
// The entry kinds of an element are numbered apart from the kinds of the table in
// collection.cpp, which follows the declaration order from Models on.
enum class CollectionKind {
  ElementTests = 100, ElementFiles, ElementIssues, ElementRequirements,
  Models = 0, ChildPackages, PackageElements, PackageDiagrams, ElementTags, ElementConstraints,
  ElementConnectors, ChildElements, ElementDiagrams, ElementResources, ElementAttributes,
  ElementMethods, ConnectorTags, DiagramObjects, PropertyTypes, ProjectMembers, Terms,
};
ComPtr<ICollection> MakeCollection(const ProjectRef& p, CollectionKind kind, int64_t owner);

// What an element read with its parts keeps of them while they are what a read would give.
struct ElementParts {
  std::optional<std::vector<storage::Record>> tags;
  std::optional<std::vector<int64_t>> constraints;
  // The connection's write count and exchanges when they were read (or last known unchanged).
  uint64_t writes = 0, exchanges = 0;
  // Set by the element's own store: the next collection of the tagged values takes their rows,
  // as what follows such a store writes them, so that no element keeps rows that serve no more.
  bool afterOwnStore = false;
};
// Sends the element's read (bound, not yet run) with the reads of its parts, in one exchange.
ElementParts ReadWithElementParts(const ProjectRef& p, int64_t owner, storage::Statement& elementRead);
// A collection of that kind made from the parts, each time with objects of its own (after the
// element's own store, the tagged values' collection takes their rows); null when they do not
// serve (then they are dropped).
ComPtr<ICollection> CollectionOfParts(const ProjectRef& p, CollectionKind kind, int64_t owner, ElementParts& parts);
// Whether the parts are still what a read would give.
bool PartsCurrent(const ProjectRef& p, const ElementParts& parts);

}  // namespace valdo::modeltool
