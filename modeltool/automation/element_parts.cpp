// Constraints and resource assignments of an element.
#include "objects.h"
#include "project_rows.h"
#include "row_object.h"
#include "tables.h"

namespace valdo::modeltool {
namespace {

namespace con = storage::con;
namespace res = storage::res;

// Wraps one row of the constraint table. Update goes straight to store, with no name check and no
// afterStore of its own, so this class itself turns away neither an empty name nor a repeated one.
class Constraint final : public ToolObject<Constraint, IConstraint>, private RowObject {
 public:
  Constraint(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}
  static const com::DispatchTable<Constraint>& Table();

  // The ID is asked from key() and not read from row_.id as in Resource, because storeReadsNewKey
  // answers false here. The two belong together: reading row_.id directly would count on a key
  // that the store was told not to read.
  int32_t get_ConstraintID() override { return static_cast<int32_t>(key("Constraint::ConstraintID")); }
  int32_t get_ParentID() override { return int32(con::Object_ID); }
  MODELTOOL_TEXT_PROPERTY(Name, con::Constraint)
  MODELTOOL_TEXT_PROPERTY(Type, con::ConstraintType)
  MODELTOOL_TEXT_PROPERTY(Notes, con::Notes)
  MODELTOOL_TEXT_PROPERTY(Status, con::Status)
  MODELTOOL_TEXT_PROPERTY(HistoryUser, con::HistoryUser)
  MODELTOOL_INT_PROPERTY(Revision, con::Revision)
  MODELTOOL_TEXT_PROPERTY(DateText, con::DateText)
  int32_t get_ObjectType() override { return otConstraint; }
  bool Update() override { return store("Constraint::Update"); }
  std::string GetLastError() override { return lastError_; }

 private:
  // Tells the store not to read back the key of a new row. Whoever needs it gets it through
  // get_ConstraintID, which passes its own name to key().
  bool storeReadsNewKey() const override { return false; }
  // The constraint is guarded by the GUID of the element that owns it, whatever the flag says, so
  // saving one depends on the element and not on the constraint itself.
  std::vector<std::string> guardGuids(storage::Database& db, bool) override {
    return {storage::ElementGuid(db, int32(con::Object_ID))};
  }
};

const com::DispatchTable<Constraint>& Constraint::Table() {
  using C = Constraint;
  // ConstraintID, ParentID and ObjectType have no setter, which keeps the key and the owner out of
  // a caller's reach. The owner is the one NewConstraint wrote or the row was loaded with.
  static const com::DispatchTable<Constraint> table{
      com::Property("ConstraintID", idConstraintID, &C::get_ConstraintID),
      com::Property("ParentID", idParentID, &C::get_ParentID),
      com::Property("Name", idName, &C::get_Name, &C::put_Name),
      com::Property("Type", idType, &C::get_Type, &C::put_Type),
      com::Property("Notes", idNotes, &C::get_Notes, &C::put_Notes),
      com::Property("Status", idStatus, &C::get_Status, &C::put_Status),
      com::Property("HistoryUser", idHistoryUser, &C::get_HistoryUser, &C::put_HistoryUser),
      com::Property("Revision", idRevision, &C::get_Revision, &C::put_Revision),
      com::Property("DateText", idDateText, &C::get_DateText, &C::put_DateText),
      com::Property("ObjectType", idObjectType, &C::get_ObjectType),
      com::Method("Update", idUpdate, &C::Update),
      com::Method("GetLastError", idGetLastError, &C::GetLastError),
  };
  return table;
}

// Wraps one row of the resource table: the assignment of a named resource to an element in a role.
// The start and end dates pass through dateOf and setDate, while hours, time and percentage are
// integers.
class Resource final : public ToolObject<Resource, IResource>, private RowObject {
 public:
  Resource(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}
  static const com::DispatchTable<Resource>& Table();

  int32_t get_ResourceID() override { return static_cast<int32_t>(row_.id); }
  int32_t get_ParentID() override { return int32(res::Object_ID); }
  MODELTOOL_TEXT_PROPERTY(Resource, res::Resource)
  MODELTOOL_TEXT_PROPERTY(Role, res::Role)
  MODELTOOL_TEXT_PROPERTY(Notes, res::Notes)
  MODELTOOL_INT_PROPERTY(Time, res::Time)
  MODELTOOL_INT_PROPERTY(PercentComplete, res::PercentComplete)
  com::Variant get_DateStart() override { return dateOf(res::DateStart); }
  void put_DateStart(const com::Variant& v) override { setDate(res::DateStart, v); }
  com::Variant get_DateEnd() override { return dateOf(res::DateEnd); }
  void put_DateEnd(const com::Variant& v) override { setDate(res::DateEnd, v); }
  MODELTOOL_INT_PROPERTY(ExpectedHours, res::ExpectedHours)
  MODELTOOL_INT_PROPERTY(ActualHours, res::ActualHours)
  int32_t get_ObjectType() override { return otResource; }
  bool Update() override { return store("Resource::Update"); }
  std::string GetLastError() override { return lastError_; }

 private:
  // Owner, resource and role together make the key. "Team A" may be on element 7 both as "Author"
  // and as "Tester", but a second "Team A" as "Author" there is refused, even with other dates or
  // hours.
  void afterStore(storage::Database& db, bool) override {
    refuseDuplicate(db, {res::Object_ID, res::Resource, res::Role},
                    "An assignment of \"" + text(res::Resource) + "\" as \"" + text(res::Role) + "\"");
  }
  std::vector<std::string> guardGuids(storage::Database& db, bool) override {
    return {storage::ElementGuid(db, int32(res::Object_ID))};
  }
};

const com::DispatchTable<Resource>& Resource::Table() {
  using R = Resource;
  static const com::DispatchTable<Resource> table{
      com::Property("ResourceID", idResourceID, &R::get_ResourceID),
      com::Property("ParentID", idParentID, &R::get_ParentID),
      com::Property("Resource", idResource, &R::get_Resource, &R::put_Resource),
      com::Property("Role", idRole, &R::get_Role, &R::put_Role),
      com::Property("Notes", idNotes, &R::get_Notes, &R::put_Notes),
      com::Property("Time", idTime, &R::get_Time, &R::put_Time),
      com::Property("PercentComplete", idPercentComplete, &R::get_PercentComplete, &R::put_PercentComplete),
      com::Property("DateStart", idDateStart, &R::get_DateStart, &R::put_DateStart),
      com::Property("DateEnd", idDateEnd, &R::get_DateEnd, &R::put_DateEnd),
      com::Property("ExpectedHours", idExpectedHours, &R::get_ExpectedHours, &R::put_ExpectedHours),
      com::Property("ActualHours", idActualHours, &R::get_ActualHours, &R::put_ActualHours),
      com::Property("ObjectType", idObjectType, &R::get_ObjectType),
      com::Method("Update", idUpdate, &R::Update),
      com::Method("GetLastError", idGetLastError, &R::GetLastError),
  };
  return table;
}

}  // namespace

ComPtr<IConstraint> LoadConstraint(const ProjectRef& p, int64_t id) {
  return LoadRowObject<Constraint, IConstraint>(p, storage::ConstraintTable(), id);
}

// Wraps each row the query returned without loading it again by its ID. An owner with no
// constraints gives an empty vector, and no entry holds a null object.
std::vector<std::pair<int64_t, ComPtr<IConstraint>>> LoadConstraintsOf(const ProjectRef& p, int64_t owner) {
  std::vector<std::pair<int64_t, ComPtr<IConstraint>>> all;
  // The rows are taken by non-const reference so that each can be moved into its object. The list
  // belongs to this loop and is not used afterwards.
  for (storage::Record& row : storage::Record::loadAll(p->database(), storage::ConstraintTable(), "Object_ID = ?", owner)) {
    // The ID is copied out before the row is moved. emplace_back takes its arguments by reference,
    // so passing row.id itself would read it from a record already moved from.
    int64_t id = row.id;
    all.emplace_back(id, ComPtr<IConstraint>(new Constraint(p, std::move(row))));
  }
  return all;
}

ComPtr<IConstraint> NewConstraint(const ProjectRef& p, int64_t owner, const std::string& name,
                                  const std::string& type) {
  // Called before the record is built, and only for its effect. If it throws, nothing has been
  // made.
  p->database();
  storage::Record row(storage::ConstraintTable());
  row.setInteger(con::Object_ID, owner);
  row.setText(con::Constraint, name);
  row.setText(con::ConstraintType, type);
  // Gives a new constraint a definite revision of 0. Status, notes, user and date text are left
  // for the caller.
  row.setInteger(con::Revision, 0);
  return ComPtr<IConstraint>(new Constraint(p, std::move(row)));
}

ComPtr<IResource> LoadResource(const ProjectRef& p, int64_t id) {
  return LoadRowObject<Resource, IResource>(p, storage::ResourceTable(), id);
}

// The second text is the role and not a type, as it is for the other makers. Owner, resource and
// role, the three fields afterStore compares, are set here, so a repeated assignment is refused at
// Update and not at this call.
ComPtr<IResource> NewResource(const ProjectRef& p, int64_t owner, const std::string& name,
                              const std::string& role) {
  p->database();
  storage::Record row(storage::ResourceTable());
  row.setInteger(res::Object_ID, owner);
  row.setText(res::Resource, name);
  row.setText(res::Role, role);
  return ComPtr<IResource>(new Resource(p, std::move(row)));
}

}  // namespace valdo::modeltool
