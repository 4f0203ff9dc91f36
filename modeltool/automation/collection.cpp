/*
 * Implements the automation collections of the model: packages, elements, diagrams, tags and the
 * other kinds share one class, and a KindSpec per kind supplies the SQL and functions that differ.
 * A collection reads the keys of its positions when it is made and keeps them until Load runs
 * again; objects are read at that time, at the first item asked for, or one by one. Rows read
 * ahead are used only while the connection's write count stands where it was when they were read.
 * The functions at the end build collections from parts read along with an element.
 */
#include <unordered_map>
#include <utility>
#include <vector>

#include "element_entries_rows.h"
#include "inner_requirement_rows.h"
#include "objects.h"
#include "project_rows.h"
#include "tables.h"

namespace valdo::modeltool {
namespace {

using com::IDispatch;
using storage::Database;

// What sets one kind of collection apart. The last four members have defaults, so a kind that
// leaves them out loads its objects one at a time and answers GetByName with a query.
struct KindSpec {
  const char* idsSql;     // ?1 = the owner when hasOwner
  const char* byNameSql;  // ?1 = the owner, ?2 = the name; null: the kind has no names
  bool hasOwner;
  // Null means the row is gone; GetAt turns that into an error.
  ComPtr<IDispatch> (*load)(const ProjectRef&, int64_t id);
  // Kinds without an owner ignore the owner argument, and some kinds ignore the type.
  ComPtr<IDispatch> (*create)(const ProjectRef&, int64_t owner, const std::string& name,
                              const std::string& type);
  // Called by DeleteAt inside its atomic write, after the lock guards have passed.
  void (*remove)(Database&, int64_t id);
  // Every object of the owner in one query, keyed by id; null: GetAt loads one at a time.
  std::vector<std::pair<int64_t, ComPtr<IDispatch>>> (*loadAll)(const ProjectRef&, int64_t owner) = nullptr;
  // GetByName's lookup and load in one query; null: byNameSql, then load.
  ComPtr<IDispatch> (*loadByName)(const ProjectRef&, int64_t owner, const std::string& name) = nullptr;
  // The name GetByName compares, of an object loadAll read; null: every GetByName queries.
  std::string (*nameOf)(const ComPtr<IDispatch>&) = nullptr;
  // loadAll runs at the first item asked for rather than when the collection is made, which
  // reads the keys only: for rows with long texts that are often only counted or added to.
  bool rowsAtFirstItem = false;
};

// A child element or an element's diagram is created with both its parent and a package, and the
// collection knows only the parent, so the package is looked up here.
int64_t PackageOfElement(const ProjectRef& p, int64_t element) {
  auto st = p->database().prepare("select Package_ID from t_object where Object_ID = ?");
  st.bind(1, element);
  if (!st.step()) throw com::Error(kToolError, "The owning element no longer exists.");
  return st.int64(0);
}

// Finding no row to delete is not an error.
void DeleteById(Database& db, const char* sql, int64_t id) { db.prepare(sql).bind(1, id).run(); }

// SQL parameters can stand for values but not for table or column names, so those are joined into
// the text; the callers below pass literals.
void DeleteEntry(Database& db, const char* table, const char* idColumn, int64_t id) {
  db.prepare(std::string("delete from ") + table + " where " + idColumn + " = ?").bind(1, id).run();
}

// An element's tests, file entries and issues; null for the kinds of the table below.
const KindSpec* EntrySpec(CollectionKind kind) {
  static const KindSpec tests{
      "select TestID from t_objecttests where Object_ID = ?1 order by TestID",
      "select TestID from t_objecttests where Object_ID = ?1 and Test = ?2 order by TestID limit 1", true,
      &LoadTest, &NewTest, [](Database& db, int64_t id) { DeleteEntry(db, "t_objecttests", "TestID", id); }};
  static const KindSpec files{
      "select FileID from t_objectfiles where Object_ID = ?1 order by FileID",
      "select FileID from t_objectfiles where Object_ID = ?1 and FileName = ?2 order by FileID limit 1", true,
      &LoadFile, &NewFile, [](Database& db, int64_t id) { DeleteEntry(db, "t_objectfiles", "FileID", id); }};
  static const KindSpec issues{
      "select ProblemID from t_objectproblems where Object_ID = ?1 order by ProblemID",
      "select ProblemID from t_objectproblems where Object_ID = ?1 and Problem = ?2 order by ProblemID limit 1",
      true, &LoadIssue, &NewIssue,
      [](Database& db, int64_t id) { DeleteEntry(db, "t_objectproblems", "ProblemID", id); }};
  static const KindSpec requirements{
      "select ReqID from t_objectrequires where Object_ID = ?1 order by ReqID",
      "select ReqID from t_objectrequires where Object_ID = ?1 and Requirement = ?2 order by ReqID limit 1",
      true, &LoadInnerRequirement, &NewInnerRequirement,
      [](Database& db, int64_t id) { DeleteEntry(db, "t_objectrequires", "ReqID", id); }};
  // Null for any other kind sends Spec to its own table.
  switch (kind) {
    case CollectionKind::ElementTests: return &tests;
    case CollectionKind::ElementFiles: return &files;
    case CollectionKind::ElementIssues: return &issues;
    case CollectionKind::ElementRequirements: return &requirements;
    default: return nullptr;
  }
}

const KindSpec& Spec(CollectionKind kind) {
  // These four kinds have to be caught here, because the table below has no rows for them and is
  // indexed by the enumerator's value.
  if (const KindSpec* entries = EntrySpec(kind)) return *entries;
  static const KindSpec specs[] = {
      // Models
      {"select Package_ID from t_package where Parent_ID = 0 order by TPos, Package_ID",
       "select Package_ID from t_package where Parent_ID = 0 and Name = ?2 "
       "order by TPos, Package_ID limit 1",
       false, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadPackage(p, id); },
       [](const ProjectRef& p, int64_t, const std::string& n, const std::string&)
           -> ComPtr<IDispatch> { return NewPackage(p, 0, n); },
       &storage::DeletePackageTree},
      // ChildPackages
      {"select Package_ID from t_package where Parent_ID = ?1 order by TPos, Package_ID",
       "select Package_ID from t_package where Parent_ID = ?1 and Name = ?2 "
       "order by TPos, Package_ID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadPackage(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string&)
           -> ComPtr<IDispatch> { return NewPackage(p, o, n); },
       &storage::DeletePackageTree},
      // PackageElements
      {"select Object_ID from t_object where Package_ID = ?1 and ParentID = 0 and "
       "coalesce(Object_Type, '') <> 'Package' order by TPos, Object_ID",
       "select Object_ID from t_object where Package_ID = ?1 and ParentID = 0 and "
       "coalesce(Object_Type, '') <> 'Package' and Name = ?2 order by TPos, Object_ID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadElement(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewElement(p, o, 0, n, t); },
       &storage::DeleteElementTree},
      // PackageDiagrams
      {"select Diagram_ID from t_diagram where Package_ID = ?1 and ParentID = 0 "
       "order by TPos, Diagram_ID",
       "select Diagram_ID from t_diagram where Package_ID = ?1 and ParentID = 0 and Name = ?2 "
       "order by TPos, Diagram_ID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadDiagram(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewDiagram(p, o, 0, n, t); },
       &storage::DeleteDiagramRow},
      // ElementTags
      {"select PropertyID from t_objectproperties where Object_ID = ?1 order by PropertyID",
       "select PropertyID from t_objectproperties where Object_ID = ?1 and Property = ?2 "
       "order by PropertyID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadElementTag(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string&)
           -> ComPtr<IDispatch> { return NewElementTag(p, o, n); },
       [](Database& db, int64_t id) {
         DeleteById(db, "delete from t_objectproperties where PropertyID = ?", id);
       },
       &LoadElementTagsOf,
       [](const ProjectRef& p, int64_t o, const std::string& n) -> ComPtr<IDispatch> {
         // Tags have a lookup that finds and loads by name in one query, which spares GetByName
         // the second one.
         return LoadElementTagByName(p, o, n);
       },
       [](const ComPtr<IDispatch>& tag) { return tag.As<ITaggedValue>()->get_Name(); }},
      // ElementConstraints
      {"select ConstraintID from t_objectconstraint where Object_ID = ?1 order by ConstraintID",
       "select ConstraintID from t_objectconstraint where Object_ID = ?1 and \"Constraint\" = ?2 "
       "order by ConstraintID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadConstraint(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewConstraint(p, o, n, t); },
       [](Database& db, int64_t id) {
         DeleteById(db, "delete from t_objectconstraint where ConstraintID = ?", id);
       },
       [](const ProjectRef& p, int64_t owner) {
         // Repacks the constraints into the pairs that loadAll has to return, keeping their keys
         // and order.
         std::vector<std::pair<int64_t, ComPtr<IDispatch>>> all;
         for (auto& c : LoadConstraintsOf(p, owner)) all.emplace_back(c.first, std::move(c.second));
         return all;
       },
       nullptr, nullptr,
       // A requirement's history entries hold the old and new texts of each change; a save
       // counts them and adds one.
       true},
      // ElementConnectors
      {"select Connector_ID from t_connector where Start_Object_ID = ?1 or End_Object_ID = ?1 "
       "order by Connector_ID",
       "select Connector_ID from t_connector where (Start_Object_ID = ?1 or End_Object_ID = ?1) "
       "and Name = ?2 order by Connector_ID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadConnector(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewConnector(p, o, n, t); },
       &storage::DeleteConnectorRow},
      // ChildElements
      {"select Object_ID from t_object where ParentID = ?1 order by TPos, Object_ID",
       "select Object_ID from t_object where ParentID = ?1 and Name = ?2 "
       "order by TPos, Object_ID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadElement(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewElement(p, PackageOfElement(p, o), o, n, t); },
       &storage::DeleteElementTree},
      // ElementDiagrams
      {"select Diagram_ID from t_diagram where ParentID = ?1 order by TPos, Diagram_ID",
       "select Diagram_ID from t_diagram where ParentID = ?1 and Name = ?2 "
       "order by TPos, Diagram_ID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadDiagram(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewDiagram(p, PackageOfElement(p, o), o, n, t); },
       &storage::DeleteDiagramRow},
      // ElementResources
      {"select ResourceID from t_objectresource where Object_ID = ?1 order by ResourceID",
       "select ResourceID from t_objectresource where Object_ID = ?1 and Resource = ?2 "
       "order by ResourceID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadResource(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewResource(p, o, n, t); },
       [](Database& db, int64_t id) {
         DeleteById(db, "delete from t_objectresource where ResourceID = ?", id);
       }},
      // ElementAttributes
      {"select ID from t_attribute where Object_ID = ?1 order by Pos, ID",
       "select ID from t_attribute where Object_ID = ?1 and Name = ?2 order by Pos, ID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadAttribute(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewAttribute(p, o, n, t); },
       &storage::DeleteAttributeRow},
      // ElementMethods
      {"select OperationID from t_operation where Object_ID = ?1 order by Pos, OperationID",
       "select OperationID from t_operation where Object_ID = ?1 and Name = ?2 "
       "order by Pos, OperationID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadMethod(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewMethod(p, o, n, t); },
       &storage::DeleteOperationRow},
      // ConnectorTags
      {"select PropertyID from t_connectortag where ElementID = ?1 order by PropertyID",
       "select PropertyID from t_connectortag where ElementID = ?1 and Property = ?2 "
       "order by PropertyID limit 1",
       true, [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadConnectorTag(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string&)
           -> ComPtr<IDispatch> { return NewConnectorTag(p, o, n); },
       [](Database& db, int64_t id) {
         DeleteById(db, "delete from t_connectortag where PropertyID = ?", id);
       }},
      // DiagramObjects
      {"select Instance_ID from t_diagramobjects where Diagram_ID = ?1 "
       "order by Sequence, Instance_ID",
       nullptr, true,
       [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadDiagramObject(p, id); },
       [](const ProjectRef& p, int64_t o, const std::string& n, const std::string&)
           -> ComPtr<IDispatch> { return NewDiagramObject(p, o, n); },
       [](Database& db, int64_t id) {
         // Only the object's place on the diagram goes; no row of t_object is touched.
         DeleteById(db, "delete from t_diagramobjects where Instance_ID = ?", id);
       }},
      // PropertyTypes
      {"select id from t_propertytypes order by id",
       "select id from t_propertytypes where Property = ?2 order by id limit 1", false,
       [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadPropertyType(p, id); },
       [](const ProjectRef& p, int64_t, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewPropertyType(p, n, t); },
       [](Database& db, int64_t id) { DeleteById(db, "delete from t_propertytypes where id = ?", id); }},
      // ProjectMembers
      {"select MemberID from t_projectmembers order by MemberID",
       "select MemberID from t_projectmembers where Name = ?2 order by MemberID limit 1", false,
       [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadProjectMember(p, id); },
       [](const ProjectRef& p, int64_t, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewProjectMember(p, n, t); },
       [](Database& db, int64_t id) {
         DeleteById(db, "delete from t_projectmembers where MemberID = ?", id);
       }},
      // Terms
      {"select GlossaryID from t_glossary order by GlossaryID",
       "select GlossaryID from t_glossary where Term = ?2 order by GlossaryID limit 1", false,
       [](const ProjectRef& p, int64_t id) -> ComPtr<IDispatch> { return LoadTerm(p, id); },
       [](const ProjectRef& p, int64_t, const std::string& n, const std::string& t)
           -> ComPtr<IDispatch> { return NewTerm(p, n, t); },
       [](Database& db, int64_t id) { DeleteById(db, "delete from t_glossary where GlossaryID = ?", id); }},
  };
  // The rows have to stand in the order of the enumerators: Models at 0, ChildPackages at 1 and so
  // on. A kind inserted in the enumeration but not at the same place here would give the later
  // kinds the SQL of their neighbours.
  return specs[static_cast<int>(kind)];
}

// What a delete at a position must not touch while another user holds its lock.
std::vector<std::string> DeleteGuards(CollectionKind kind, Database& db, int64_t id, int64_t owner) {
  // The guard is whatever object carries the lock: packages and elements bring their whole tree,
  // diagrams guard themselves, and rows that merely belong to something are guarded through their
  // owner.
  switch (kind) {
    case CollectionKind::Models:
    case CollectionKind::ChildPackages:
      return storage::PackageTreeGuids(db, id);
    case CollectionKind::PackageElements:
    case CollectionKind::ChildElements:
      return storage::ElementTreeGuids(db, id);
    case CollectionKind::PackageDiagrams:
    case CollectionKind::ElementDiagrams:
      return {storage::DiagramGuid(db, id)};
    case CollectionKind::DiagramObjects:
      // The id names the place on the diagram, so the diagram comes from the owner.
      return {storage::DiagramGuid(db, owner)};
    case CollectionKind::ConnectorTags:
      return {storage::ConnectorClientGuid(db, owner)};
    case CollectionKind::ElementConnectors:
      // The collection lists connectors that start or end at the owner, so the owner and the
      // connector's client need not be the same element, and both are guarded.
      return {storage::ElementGuid(db, owner), storage::ConnectorClientGuid(db, id)};
    case CollectionKind::ElementTests:
    case CollectionKind::ElementFiles:
    case CollectionKind::ElementIssues:
    case CollectionKind::ElementTags:
    case CollectionKind::ElementRequirements:
    case CollectionKind::ElementConstraints:
    case CollectionKind::ElementResources:
    case CollectionKind::ElementAttributes:
    case CollectionKind::ElementMethods:
      return {storage::ElementGuid(db, owner)};
    case CollectionKind::PropertyTypes:
    case CollectionKind::ProjectMembers:
    case CollectionKind::Terms:
      // These lists belong to the whole project and have no owning object whose lock could apply,
      // so the result is empty.
      break;
  }
  return {};
}

// A list of positions fixed when it was read. AddNew does not append to it and DeleteAt does not
// shorten it, so a caller's indexes stay valid until Refresh, or a DeleteAt with refresh set,
// reads the positions again. The spec it points to is a static and outlives it.
class Collection final : public ToolObject<Collection, ICollection> {
 public:
  Collection(ProjectRef project, CollectionKind kind, int64_t owner)
      : project_(std::move(project)), kind_(kind), spec_(&Spec(kind)), owner_(owner) {
    Load();
  }
  // Made as Load makes it, from rows read before (with their objects where Load reads them, the
  // keys alone elsewhere).
  Collection(ProjectRef project, CollectionKind kind, int64_t owner,
             std::vector<std::pair<int64_t, ComPtr<IDispatch>>> rows, std::vector<int64_t> keys, uint64_t writes)
      : project_(std::move(project)), kind_(kind), spec_(&Spec(kind)), owner_(owner) {
    untouched_ = true;
    // The count at the time of reading, not the present one: if something was written in between,
    // Refresh will read again and the rows kept below will not be used.
    loadedAt_ = writes;
    if (ReadsRowsAtLoad()) {
      // The keys are copied into the slots first, because KeepRows takes the objects over.
      for (const auto& row : rows) slots_.push_back({row.first, {}, false});
      KeepRows(std::move(rows));
      prefetched_ = true;
      prefetchedAt_ = writes;
      return;
    }
    for (int64_t key : keys) slots_.push_back({key, {}, false});
  }
  // True for element tags. Constraints have loadAll too but wait for the first item, and kinds
  // without loadAll read their keys alone.
  bool ReadsRowsAtLoad() const { return spec_->loadAll && !spec_->rowsAtFirstItem; }

  static const com::DispatchTable<Collection>& Table() {
    static const com::DispatchTable<Collection> table{
        com::Method("GetAt", idGetAt, &Collection::GetAt),
        com::Property("Count", idCount, &Collection::get_Count),
        com::Method("GetByName", idGetByName, &Collection::GetByName),
        com::Method("Refresh", idRefresh, &Collection::Refresh),
        com::Method("AddNew", idAddNew, &Collection::AddNew),
        com::Method("DeleteAt", idDeleteAt, &Collection::DeleteAt),
        com::Property("ObjectType", idObjectType, &Collection::get_ObjectType),
    };
    return table;
  }

  ComPtr<IDispatch> GetAt(int32_t index) override {
    return ToolCall(lastError_, "Collection::GetAt", [&] {
      // Once an object is handed out the caller may have changed it, so Refresh can no longer skip
      // its reading.
      untouched_ = false;
      Slot& slot = At(index);
      // A deleted position answers with the object kept by DeleteAt, as its row can no longer be
      // loaded.
      if (slot.deleted) return slot.deleted;
      ComPtr<IDispatch> item = Prefetched(index);
      // Nothing read ahead for this position, or it was handed out before: load it on its own.
      if (!item) item = spec_->load(project_, slot.id);
      if (!item)
        throw com::Error(kToolError, "The object at position " + std::to_string(index) +
                                         " no longer exists in the project.");
      // A DeleteAt of the same position can then reuse this object instead of loading it again.
      KeepHandedOut(index, item);
      return item;
    });
  }

  // Counts positions, deleted ones included: after DeleteAt(1, false) on three items it is still
  // 3, and after a Refresh it is 2.
  int32_t get_Count() override { return static_cast<int32_t>(slots_.size()); }

  // An unknown name gives null rather than an error, as does a kind without names such as the
  // diagram objects. The object found is not tied to a position, so a DeleteAt cannot reuse it.
  ComPtr<IDispatch> GetByName(const std::string& name) override {
    return ToolCall(lastError_, "Collection::GetByName", [&]() -> ComPtr<IDispatch> {
      if (!spec_->byNameSql) return {};
      untouched_ = false;
      // True with an empty item is an answer too: the rows are current and none has this name, so
      // no query is needed.
      if (ComPtr<IDispatch> item; FromReadRows(name, item)) return item;
      if (spec_->loadByName) return spec_->loadByName(project_, owner_, name);
      int64_t id = 0;
      {
        // The inner block ends the statement before load runs a query of its own.
        auto st = project_->database().prepare(spec_->byNameSql);
        // The parameters are numbered, so the name is ?2 even in kinds without an owner, and the
        // same two binds serve every kind.
        st.bind(1, owner_).bind(2, name);
        if (!st.step()) return {};
        id = st.int64(0);
      }
      return spec_->load(project_, id);
    });
  }

  // Counting items keeps the shortcut below available; GetAt, AddNew and DeleteAt end it, and so
  // does a GetByName on a kind that has names.
  void Refresh() override {
    ToolCall(lastError_, "Collection::Refresh", [&] {
      // Called right after the rows were read, with nothing written nor handed out since, it
      // would read the same rows again: on a server a round trip for nothing.
      if (untouched_ && loadedAt_ == project_->database().writeCount()) return;
      Load();
    });
  }

  ComPtr<IDispatch> AddNew(const std::string& name, const std::string& type) override {
    // Cleared ahead of the call, so that the next Refresh reads again even when creating fails.
    // The new object gets a position only then.
    untouched_ = false;
    return ToolCall(lastError_, "Collection::AddNew",
                    [&] { return spec_->create(project_, owner_, name, type); });
  }

  void DeleteAt(int32_t index, bool refresh) override {
    untouched_ = false;
    ToolCall(lastError_, "Collection::DeleteAt", [&] {
      // A reference into slots_, which Load replaces, so it must not be used after the refresh at
      // the end.
      Slot& slot = At(index);
      if (!slot.deleted) {
        // Keep the object as it was, so that the position stays readable until Refresh: the
        // one just handed out for it where nothing was written since (find, then delete).
        ComPtr<IDispatch> item = HandedOut(index);
        // Has to come before the remove, since afterwards there is no row left to load the object
        // from.
        if (!item) item = spec_->load(project_, slot.id);
        WriteAtomically(*project_, lastError_, "Collection::DeleteAt",
                        [&](Database& db) {
                          // A tree's GUIDs cost a query of the whole tree: only security asks.
                          GuardWriteOf(*project_, db, [&] { return DeleteGuards(kind_, db, slot.id, owner_); });
                          // Runs after the guards in the same atomic write, so a lock held by
                          // another user stops the delete before any row goes.
                          spec_->remove(db, slot.id);
                        });
        slot.deleted = item ? item : ComPtr<IDispatch>();
        // If the object could not be loaded, deleted stays null, and this flag is what makes At
        // raise for the position instead of trying a load.
        slot.gone = true;
      }
      // Also done for a position deleted earlier, where nothing is written but the caller still
      // wants the list read again.
      if (refresh) Load();
    });
  }

  int32_t get_ObjectType() override { return otCollection; }

  void UpdateAll(const std::vector<ComPtr<IDispatch>>& items) override {
    ToolCall(lastError_, "Collection::UpdateAll", [&] {
      Database& db = project_->database();
      // On a server the group takes the policies as the previous write read them, so that its
      // begin goes with its writes: when they changed, it runs once more, reading them.
      for (bool mayRepeat = db.onServer();; mayRepeat = false) {
        storage::WriteGroup group(db, mayRepeat);
        try {
          // The updates share the group, and the first missing item or failed Update ends the loop
          // by raising.
          for (const ComPtr<IDispatch>& item : items) {
            if (!item) throw com::Error(kToolError, "An item to update is missing.");
            // Update reports failure by returning false, so its text has to be fetched from the
            // same object and raised here to reach the handler that ends the group.
            if (!com::CallMethod(item.Get(), "Update").ToBool())
              throw com::Error(kToolError, com::CallMethod(item.Get(), "GetLastError").ToString());
          }
        } catch (...) {
          // Asked first, because a group that has to run again is not a failure to report; the
          // items are then updated once more from the first.
          if (group.mustRepeat()) continue;
          group.endAfterFailure();
          throw;
        }
        // A separate handler, as the commit can also find that the group must repeat, while
        // endAfterFailure is meant for failures among the updates.
        try {
          group.commit();
        } catch (...) {
          if (group.mustRepeat()) continue;
          throw;
        }
        return;
      }
    });
  }

 private:
  // One position. It is live while gone is false; after a delete it is gone and deleted holds the
  // last object, or null when none could be loaded.
  struct Slot {
    int64_t id = 0;
    ComPtr<IDispatch> deleted;
    bool gone = false;
  };

  // Raises for an index outside the list and for a deleted position with no object kept; a deleted
  // position that kept its object passes, and the callers test for it.
  Slot& At(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= slots_.size())
      throw com::Error(com::DISP_E_BADINDEX,
                       "Index out of range: " + std::to_string(index) + " (the collection has " +
                           std::to_string(slots_.size()) + " items).");
    Slot& s = slots_[index];
    if (s.gone && !s.deleted)
      throw com::Error(kToolError, "The object at position " + std::to_string(index) +
                                       " was deleted.");
    return s;
  }

  // A query per position is a round trip each on a server, and on a file still a query each,
  // so the first GetAt reads the rows of every position at once. Each is handed out once, and
  // only while this connection wrote nothing since.
  ComPtr<IDispatch> Prefetched(int32_t index) {
    Database& db = project_->database();
    if (!spec_->loadAll) return {};
    // Rows read before a write of this connection may be out of date, so the counts have to agree.
    if (!prefetched_ || prefetchedAt_ != db.writeCount()) {
      // After a write the rows are read again only where a loop starts anew.
      if (prefetched_ && index != 0) return {};
      // In a loop that writes after each item, GetAt(0) reads the rows, GetAt(1) finds them
      // outdated and loads its item alone, and only the next GetAt(0) reads them all again.
      KeepRows(spec_->loadAll(project_, owner_));
      prefetchedAt_ = db.writeCount();
      prefetched_ = true;
    }
    auto it = rows_.find(slots_[index].id);
    // The row was handed out before, or loadAll did not find it; GetAt then loads it by id.
    if (it == rows_.end()) return {};
    ComPtr<IDispatch> item = std::move(it->second);
    // Erased so that a second GetAt of the position gives a newly loaded object and not the
    // instance the first caller may have changed.
    rows_.erase(it);
    return item;
  }

  // A lookup by name answered from the rows read ahead, while this connection wrote nothing
  // since: the first row of the name (in key order, as the query finds it) if it was not handed
  // out yet, or none when no row has the name. False when the rows cannot answer.
  bool FromReadRows(const std::string& name, ComPtr<IDispatch>& item) {
    // Needs a kind that can tell the name of a read object, and rows no older than the last write.
    if (!spec_->nameOf || !prefetched_ || prefetchedAt_ != project_->database().writeCount()) return false;
    auto first = firstByName_.find(name);
    if (first == firstByName_.end()) {
      item.Reset();
      return true;
    }
    auto row = rows_.find(first->second);
    // The name is known but its object was already given away; the caller has to query for a new
    // one.
    if (row == rows_.end()) return false;
    item = std::move(row->second);
    rows_.erase(row);
    return true;
  }

  void KeepHandedOut(int32_t index, const ComPtr<IDispatch>& item) {
    handedOutIndex_ = index;
    handedOut_ = item;
    // Taken after the item was loaded, so any later write by this connection makes the kept object
    // unusable for DeleteAt.
    handedOutAt_ = project_->database().writeCount();
  }

  ComPtr<IDispatch> HandedOut(int32_t index) {
    // Moved out whatever the outcome, so the kept object serves one DeleteAt at most and is let go
    // when the position or write count differs.
    ComPtr<IDispatch> item = std::move(handedOut_);
    handedOut_.Reset();
    if (index != handedOutIndex_ || handedOutAt_ != project_->database().writeCount()) return {};
    return item;
  }

  void KeepRows(std::vector<std::pair<int64_t, ComPtr<IDispatch>>> rows) {
    // The name index holds ids of these rows, so the two maps are cleared and filled together.
    rows_.clear();
    firstByName_.clear();
    for (auto& [id, item] : rows) {
      // Has to precede the move in the next statement, which empties item. emplace keeps the first
      // entry of a name: if ids 4 and 9 are both called "Status", the index holds 4, the one the
      // query by name would find.
      if (spec_->nameOf) firstByName_.emplace(spec_->nameOf(item), id);
      rows_.emplace(id, std::move(item));
    }
  }

  void Load() {
    // Objects read or handed out under the old positions must not answer for the new ones.
    rows_.clear();
    firstByName_.clear();
    handedOut_.Reset();
    prefetched_ = false;
    untouched_ = true;
    // Filled aside and moved in at the end, so a query that raises halfway does not leave a partly
    // filled list.
    std::vector<Slot> fresh;
    Database& db = project_->database();
    loadedAt_ = db.writeCount();
    if (ReadsRowsAtLoad()) {
      // The rows come with their positions (both in key order): a walk costs no query more.
      auto rows = spec_->loadAll(project_, owner_);
      // Done before KeepRows, which takes the rows over.
      for (const auto& row : rows) fresh.push_back({row.first, {}, false});
      KeepRows(std::move(rows));
      slots_ = std::move(fresh);
      prefetched_ = true;
      prefetchedAt_ = db.writeCount();
      return;
    }
    auto st = db.prepare(spec_->idsSql);
    // The queries of project-wide kinds have no parameter to bind.
    if (spec_->hasOwner) st.bind(1, owner_);
    while (st.step()) fresh.push_back({st.int64(0), {}, false});
    slots_ = std::move(fresh);
  }

  ProjectRef project_;
  CollectionKind kind_;
  // Set ahead of Load in both constructors, which rely on it to choose how to read.
  const KindSpec* spec_;
  int64_t owner_;
  // The order here is what indexes refer to.
  std::vector<Slot> slots_;
  std::unordered_map<int64_t, ComPtr<IDispatch>> rows_;  // read ahead, not handed out yet
  std::unordered_map<std::string, int64_t> firstByName_;  // of the rows read ahead
  bool prefetched_ = false;
  bool untouched_ = false;  // nothing called since the rows were read
  uint64_t prefetchedAt_ = 0;  // the connection's write count when they were read
  uint64_t loadedAt_ = 0;      // the same when the positions were read
  ComPtr<IDispatch> handedOut_;  // the last item GetAt gave, for a DeleteAt of its position
  // No valid index is -1, so nothing matches before the first GetAt.
  int32_t handedOutIndex_ = -1;
  uint64_t handedOutAt_ = 0;
  std::string lastError_;
};

}  // namespace

// The constructor already reads from the database, so errors of that query surface here and not at
// the first GetAt.
ComPtr<ICollection> MakeCollection(const ProjectRef& p, CollectionKind kind, int64_t owner) {
  return ComPtr<ICollection>(new Collection(p, kind, owner));
}

// Reads an element together with its tags and constraint keys in one go. The caller supplies
// elementRead ready to run and takes its row from it afterwards; the rest comes back for
// CollectionOfParts.
ElementParts ReadWithElementParts(const ProjectRef& p, int64_t owner, storage::Statement& elementRead) {
  Database& db = p->database();
  storage::Statement tags = ElementTagsStatement(p, owner);
  storage::Statement constraints = db.prepare(Spec(CollectionKind::ElementConstraints).idsSql);
  constraints.bind(1, owner);
  // The three statements are run together here, and the code below only takes their rows.
  db.readAll({&elementRead, &tags, &constraints});
  ElementParts parts;
  parts.tags = storage::Record::takeAll(storage::ObjectTagTable(), tags);
  // Engages the optional even when no row follows, so that an element without constraints differs
  // from one whose constraints were not read.
  parts.constraints.emplace();
  while (constraints.step()) parts.constraints->push_back(constraints.int64(0));
  // Both counts are taken after the reading, so the reading itself does not make the parts look
  // outdated.
  parts.writes = db.writeCount();
  parts.exchanges = db.exchanges();
  return parts;
}

// Stricter than the checks in Collection: besides an unchanged write count, it asks that the
// exchange count has not moved since the parts were read.
bool PartsCurrent(const ProjectRef& p, const ElementParts& parts) {
  const Database& db = p->database();
  return db.writeCount() == parts.writes && db.exchanges() == parts.exchanges;
}

// Makes the tags or constraints collection from parts read earlier, without running their query
// again. Null means that the parts cannot serve, because of another kind, a missing part or
// outdated ones, and the caller has to make the collection in the ordinary way.
ComPtr<ICollection> CollectionOfParts(const ProjectRef& p, CollectionKind kind, int64_t owner, ElementParts& parts) {
  const bool tags = kind == CollectionKind::ElementTags;
  if (!tags && kind != CollectionKind::ElementConstraints) return {};
  if (tags ? !parts.tags : !parts.constraints) return {};
  if (!PartsCurrent(p, parts)) {
    // Outdated parts are dropped together, so later calls stop at the test for a missing part.
    parts = {};
    return {};
  }
  std::vector<std::pair<int64_t, ComPtr<IDispatch>>> rows;
  std::vector<int64_t> keys;
  if (tags && parts.afterOwnStore) {
    // The rows are moved out and the part is reset, so in this case it serves a single collection
    // and the next call gets null.
    rows = ElementTagsOfRows(p, std::move(*parts.tags));
    parts.tags.reset();
  } else if (tags) {
    // The rows are copied here, so the parts can serve another collection while they stay current.
    rows = ElementTagsOfRows(p, *parts.tags);
  } else {
    // Keys alone are enough: the constraints kind reads its rows at the first item asked for.
    keys = *parts.constraints;
  }
  // Handing over the count from the reading lets an immediate Refresh of the new collection skip
  // its query.
  return ComPtr<ICollection>(new Collection(p, kind, owner, std::move(rows), std::move(keys), parts.writes));
}

}  // namespace valdo::modeltool
