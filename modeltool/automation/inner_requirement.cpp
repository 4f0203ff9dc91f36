// The inner requirements of an element (t_objectrequires).
#include "inner_requirement_rows.h"
#include "modeltool/inner_requirement.h"
#include "objects.h"
#include "project_rows.h"
#include "row_object.h"

namespace valdo::modeltool {
namespace {

namespace req {
// Positions in the field list of InnerRequirementTable, from Object_ID at 0 to LastUpdate at 8.
// Both lists must change together, since the properties find their columns by these numbers alone.
enum Field { Object_ID, Requirement, ReqType, Status, Notes, Stability, Difficulty, Priority, LastUpdate };
}

// Built once, at the first call, and shared by loaded and new rows. ReqID is the key and stands
// outside the field list, so it is reached as row_.id. LastUpdate is stored as text.
const storage::TableDef& InnerRequirementTable() {
  constexpr storage::FieldKind T = storage::FieldKind::Text;
  constexpr storage::FieldKind I = storage::FieldKind::Integer;
  static const storage::TableDef def("t_objectrequires", "ReqID",
                                     {{"Object_ID", I}, {"Requirement", T}, {"ReqType", T}, {"Status", T},
                                      {"Notes", T}, {"Stability", T}, {"Difficulty", T}, {"Priority", T},
                                      {"LastUpdate", T}});
  return def;
}

// Wraps one row of t_objectrequires. It has no afterStore of its own, so this class does not check
// whether the element already has a requirement of the same name.
class InnerRequirement final : public ToolObject<InnerRequirement, IInnerRequirement>, private RowObject {
 public:
  InnerRequirement(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}
  static const com::DispatchTable<InnerRequirement>& Table();

  int32_t get_RequirementID() override { return static_cast<int32_t>(row_.id); }
  int32_t get_ParentID() override { return int32(req::Object_ID); }
  MODELTOOL_TEXT_PROPERTY(Name, req::Requirement)
  MODELTOOL_TEXT_PROPERTY(Type, req::ReqType)
  MODELTOOL_TEXT_PROPERTY(Status, req::Status)
  MODELTOOL_TEXT_PROPERTY(Notes, req::Notes)
  MODELTOOL_TEXT_PROPERTY(Stability, req::Stability)
  MODELTOOL_TEXT_PROPERTY(Difficulty, req::Difficulty)
  MODELTOOL_TEXT_PROPERTY(Priority, req::Priority)
  com::Variant get_LastUpdate() override { return dateOf(req::LastUpdate); }
  // This setter is the one place in the class that changes LastUpdate. Update does not stamp the
  // date, so a caller who wants it current must set it before saving.
  void put_LastUpdate(const com::Variant& v) override { setDate(req::LastUpdate, v); }
  int32_t get_ObjectType() override { return otRequirement; }
  // The name is tested before store, so a new object may be nameless until it is saved. The error
  // is raised under "Requirement", the name callers know from the published ID and object type,
  // and not under the class name.
  bool Update() override {
    if (text(req::Requirement).empty())
      RaiseToolError(lastError_, "Requirement::Update", "A requirement needs a name.");
    return store("Requirement::Update");
  }
  std::string GetLastError() override { return lastError_; }

 private:
  // A requirement has no GUID field, so the owning element's GUID guards its save, for a new row
  // and an existing one alike.
  std::vector<std::string> guardGuids(storage::Database& db, bool) override {
    return {storage::ElementGuid(db, int32(req::Object_ID))};
  }
};

const com::DispatchTable<InnerRequirement>& InnerRequirement::Table() {
  using X = InnerRequirement;
  // RequirementID, ParentID and ObjectType are given a getter alone, so a requirement cannot be
  // moved to another element through this table.
  static const com::DispatchTable<InnerRequirement> table{
      com::Property("RequirementID", idRequirementID, &X::get_RequirementID),
      com::Property("ParentID", idParentID, &X::get_ParentID),
      com::Property("Name", idName, &X::get_Name, &X::put_Name),
      com::Property("Type", idType, &X::get_Type, &X::put_Type),
      com::Property("Status", idStatus, &X::get_Status, &X::put_Status),
      com::Property("Notes", idNotes, &X::get_Notes, &X::put_Notes),
      com::Property("Stability", idStability, &X::get_Stability, &X::put_Stability),
      com::Property("Difficulty", idDifficulty, &X::get_Difficulty, &X::put_Difficulty),
      com::Property("Priority", idPriority, &X::get_Priority, &X::put_Priority),
      com::Property("LastUpdate", idLastUpdate, &X::get_LastUpdate, &X::put_LastUpdate),
      com::Property("ObjectType", idObjectType, &X::get_ObjectType),
      com::Method("Update", idUpdate, &X::Update),
      com::Method("GetLastError", idGetLastError, &X::GetLastError),
  };
  return table;
}

}  // namespace

ComPtr<com::IDispatch> LoadInnerRequirement(const ProjectRef& p, int64_t id) {
  return LoadRowObject<InnerRequirement, IInnerRequirement>(p, InnerRequirementTable(), id);
}

// Sets the owner, name and type, and nothing else: status, priority and the other ratings are left
// for the caller. The owner is taken as given, with no check here that such an element exists.
ComPtr<com::IDispatch> NewInnerRequirement(const ProjectRef& p, int64_t owner, const std::string& name,
                                           const std::string& type) {
  // Made for its effect, before the record exists, so that a failure leaves nothing half built.
  p->database();
  storage::Record row(InnerRequirementTable());
  row.setInteger(req::Object_ID, owner);
  row.setText(req::Requirement, name);
  row.setText(req::ReqType, type);
  // Held first as its own interface, then converted to the IDispatch that the collection takes.
  return ComPtr<IInnerRequirement>(new InnerRequirement(p, std::move(row)));
}

}  // namespace valdo::modeltool
