// Attributes and operations: one implementation, published under each kind's names.
#include "modeltool/storage/values.h"
#include "objects.h"
#include "project_rows.h"
#include "row_object.h"
#include "tables.h"

namespace valdo::modeltool {
namespace {

namespace feat = storage::feat;

// What sets attributes apart from operations, given to Feature as a template argument: the
// interface, the published names of ID and GUID, the object type and the table. A new kind must
// supply all five.
struct AttributeKind {
  using Interface = IAttribute;
  static constexpr const char* kId = "AttributeID";
  static constexpr const char* kGuid = "AttributeGUID";
  static constexpr int32_t kObjectType = otAttribute;
  static const storage::TableDef& Table() { return storage::AttributeTable(); }
};

// The published word is Method, but the rows come from the operation table.
struct MethodKind {
  using Interface = IMethod;
  static constexpr const char* kId = "MethodID";
  static constexpr const char* kGuid = "MethodGUID";
  static constexpr int32_t kObjectType = otMethod;
  static const storage::TableDef& Table() { return storage::OperationTable(); }
};

// One class body serves both kinds, and each instantiation has its own dispatch table. Both tables
// are read through the same feat positions, so the attribute and operation tables must keep these
// fields at the same places. Changing the order in one alone would make that kind read wrong
// columns.
template <class Kind>
class Feature final : public ToolObject<Feature<Kind>, typename Kind::Interface>,
                      private RowObject {
 public:
  Feature(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}

  static const com::DispatchTable<Feature>& Table() {
    using F = Feature;
    using I = IFeature;
    // The name of the ID and GUID entries depends on the kind, but the ids come from IFeature. An
    // attribute's "AttributeID" and a method's "MethodID" are therefore both I::idID, and code
    // calling by id can treat the two alike. Neither entry has a setter.
    static const com::DispatchTable<Feature> table{
        com::Property(Kind::kId, I::idID, &F::get_ID),
        com::Property("ParentID", I::idParentID, &F::get_ParentID),
        com::Property(Kind::kGuid, I::idGUID, &F::get_GUID),
        com::Property("Name", I::idName, &F::get_Name, &F::put_Name),
        com::Property("Alias", I::idAlias, &F::get_Alias, &F::put_Alias),
        com::Property("Type", I::idType, &F::get_Type, &F::put_Type),
        com::Property("Stereotype", I::idStereotype, &F::get_Stereotype, &F::put_Stereotype),
        com::Property("Notes", I::idNotes, &F::get_Notes, &F::put_Notes),
        com::Property("Visibility", I::idVisibility, &F::get_Visibility, &F::put_Visibility),
        com::Property("Style", I::idStyle, &F::get_Style, &F::put_Style),
        com::Property("Pos", I::idPos, &F::get_Pos, &F::put_Pos),
        com::Property("ObjectType", I::idObjectType, &F::get_ObjectType),
        com::Method("Update", I::idUpdate, &F::Update),
        com::Method("GetLastError", I::idGetLastError, &F::GetLastError),
    };
    return table;
  }

  int32_t get_ID() override { return static_cast<int32_t>(row_.id); }
  int32_t get_ParentID() override { return int32(feat::Object_ID); }
  std::string get_GUID() override { return text(feat::tl_guid); }
  MODELTOOL_TEXT_PROPERTY(Name, feat::Name)
  MODELTOOL_TEXT_PROPERTY(Alias, feat::Alias)
  MODELTOOL_TEXT_PROPERTY(Type, feat::Type)
  MODELTOOL_TEXT_PROPERTY(Stereotype, feat::Stereotype)
  MODELTOOL_TEXT_PROPERTY(Notes, feat::Notes)
  MODELTOOL_TEXT_PROPERTY(Visibility, feat::Scope)
  MODELTOOL_TEXT_PROPERTY(Style, feat::Style)
  MODELTOOL_INT_PROPERTY(Pos, feat::Pos)
  int32_t get_ObjectType() override { return Kind::kObjectType; }
  // Errors name "Feature::Update" for both kinds, so the source text does not tell an attribute
  // from a method.
  bool Update() override { return store("Feature::Update"); }
  std::string GetLastError() override { return lastError_; }

 private:
  // NewFeature sets no GUID, so a new row gets one here. A row that already carries one keeps it,
  // so that references to it still hold.
  void onInsert(storage::Database&) override {
    if (text(feat::tl_guid).empty()) setText(feat::tl_guid, storage::NewGuidText());
  }
  // The guard is the owning element's GUID, not the feature's own tl_guid.
  std::vector<std::string> guardGuids(storage::Database& db, bool) override {
    return {storage::ElementGuid(db, int32(feat::Object_ID))};
  }
};

// Fills owner, name and type through the shared feat positions and leaves the rest, Pos included,
// to the caller. The kind cannot be deduced from the arguments, so each caller must name it.
template <class Kind>
ComPtr<typename Kind::Interface> NewFeature(const ProjectRef& p, int64_t owner,
                                            const std::string& name, const std::string& type) {
  // The result is dropped. The call stands first so that a failure in it leaves no record behind.
  p->database();
  storage::Record row(Kind::Table());
  row.setInteger(feat::Object_ID, owner);
  row.setText(feat::Name, name);
  row.setText(feat::Type, type);
  return ComPtr<typename Kind::Interface>(new Feature<Kind>(p, std::move(row)));
}

template <class Kind>
ComPtr<typename Kind::Interface> LoadFeature(const ProjectRef& p, int64_t id) {
  return LoadRowObject<Feature<Kind>, typename Kind::Interface>(p, Kind::Table(), id);
}

}  // namespace

// These plain functions are what objects.h declares. They fix the kind, so the templates and kind
// structs can stay private to this file.
ComPtr<IAttribute> LoadAttribute(const ProjectRef& p, int64_t id) {
  return LoadFeature<AttributeKind>(p, id);
}
ComPtr<IAttribute> NewAttribute(const ProjectRef& p, int64_t owner, const std::string& name,
                                const std::string& type) {
  return NewFeature<AttributeKind>(p, owner, name, type);
}
ComPtr<IMethod> LoadMethod(const ProjectRef& p, int64_t id) {
  return LoadFeature<MethodKind>(p, id);
}
ComPtr<IMethod> NewMethod(const ProjectRef& p, int64_t owner, const std::string& name,
                          const std::string& type) {
  return NewFeature<MethodKind>(p, owner, name, type);
}

}  // namespace valdo::modeltool
