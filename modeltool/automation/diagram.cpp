/*
 * Presents diagrams, and the placements of elements on them, as automation objects that each work
 * on one row. A Diagram leads to its placements either as a collection or by looking up one
 * element. New rows are built in memory by the New functions, edited through properties and handed
 * to store by Update. A placement needs an element before it can be stored, and takes its guard
 * from the diagram it lies on. Two text helpers support this, one editing style items and the
 * other reading a position string into the four edges.
 */
#include <cstdlib>

#include "modeltool/storage/values.h"
#include "objects.h"
#include "project_rows.h"
#include "row_object.h"
#include "tables.h"

namespace valdo::modeltool {
namespace {

namespace dia = storage::dia;
namespace dobj = storage::dobj;

class Diagram final : public ToolObject<Diagram, IDiagram>, private RowObject {
 public:
  Diagram(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}
  static const com::DispatchTable<Diagram>& Table();

  int32_t get_DiagramID() override { return static_cast<int32_t>(row_.id); }
  std::string get_DiagramGUID() override { return text(dia::tl_guid); }
  MODELTOOL_TEXT_PROPERTY(Name, dia::Name)
  MODELTOOL_TEXT_PROPERTY(Notes, dia::Notes)
  MODELTOOL_TEXT_PROPERTY(Type, dia::Diagram_Type)
  MODELTOOL_INT_PROPERTY(PackageID, dia::Package_ID)
  MODELTOOL_INT_PROPERTY(ParentID, dia::ParentID)
  MODELTOOL_TEXT_PROPERTY(Version, dia::Version)
  MODELTOOL_TEXT_PROPERTY(Author, dia::Author)
  MODELTOOL_TEXT_PROPERTY(Stereotype, dia::Stereotype)
  MODELTOOL_TEXT_PROPERTY(MetaType, dia::MetaType)
  MODELTOOL_TEXT_PROPERTY(ExtendedStyle, dia::ExtendedStyle)
  MODELTOOL_TEXT_PROPERTY(StyleEx, dia::StyleEx)
  MODELTOOL_INT_PROPERTY(ShowDetails, dia::ShowDetails)
  bool get_ShowPackageName() override { return int32(dia::ShowPackageName) != 0; }
  // Written as 1 or 0, while the getter takes any nonzero number as true; a stored 5 therefore
  // reads as true and becomes 1 once true is put back.
  void put_ShowPackageName(bool v) override { setInt(dia::ShowPackageName, v ? 1 : 0); }
  // Created and Modified have no setter: onInsert fills the first and Update the second.
  com::Variant get_Created() override { return dateOf(dia::CreatedDate); }
  com::Variant get_Modified() override { return dateOf(dia::ModifiedDate); }
  int32_t get_ObjectType() override { return otDiagram; }

  ComPtr<ICollection> get_DiagramObjects() override {
    return ToolCall(lastError_, "Diagram::DiagramObjects", [&] {
      // The collection is selected by the diagram's row id, which a new diagram does not have yet.
      if (row_.id == 0) throw com::Error(kToolError, "The diagram is not stored yet; call Update first.");
      return MakeCollection(project_, CollectionKind::DiagramObjects, row_.id);
    });
  }

  // Finds an element's placement by query and loads it as its own object. The second argument is
  // unnamed and has no effect.
  ComPtr<IDiagramObject> GetDiagramObjectByID(int32_t elementId, const std::string&) override {
    return ToolCall(lastError_, "Diagram::GetDiagramObjectByID", [&]() -> ComPtr<IDiagramObject> {
      // An element may be placed more than once, so the order decides which one is returned:
      // lowest Sequence, then lowest Instance_ID. With placements 7 (Sequence 2), 9 (Sequence 1)
      // and 8 (Sequence 1), the result is 8.
      auto st = project_->database().prepare(
          "select Instance_ID from t_diagramobjects where Diagram_ID = ? and Object_ID = ? "
          "order by Sequence, Instance_ID limit 1");
      st.bind(1, row_.id).bind(2, elementId);
      // An element that is not on the diagram gives an empty pointer, not an error, so callers
      // must test the result.
      if (!st.step()) return {};
      int64_t id = st.int64(0);
      // The id is copied out before the reset, which ends this select before LoadDiagramObject
      // reads the database.
      st.reset();
      return LoadDiagramObject(project_, id);
    });
  }

  bool Update() override {
    // Stamped before store so that the new date goes out with the row, even when no other field
    // has changed.
    setText(dia::ModifiedDate, storage::NowText());
    return store("Diagram::Update");
  }
  std::string GetLastError() override { return lastError_; }
  bool ApplyUserLock() override {
    // The lock is keyed by the diagram's guid. A diagram from NewDiagram has none until onInsert
    // runs, so Update has to come first.
    return ApplyUserLockOf(*project_, lastError_, text(dia::tl_guid), "Diagram");
  }
  bool ReleaseUserLock() override {
    return ReleaseUserLockOf(*project_, lastError_, text(dia::tl_guid));
  }

 private:
  std::vector<std::string> guardGuids(storage::Database&, bool inserted) override {
    // A diagram being inserted is not yet known to other users, so there is no guid to guard; a
    // stored one is guarded by its own.
    if (inserted) return {};
    return {text(dia::tl_guid)};
  }
  void onInsert(storage::Database&) override {
    if (text(dia::tl_guid).empty()) setText(dia::tl_guid, storage::NewGuidText());
    setText(dia::CreatedDate, storage::NowText());
  }
};

const com::DispatchTable<Diagram>& Diagram::Table() {
  using D = Diagram;
  // Created, Modified, DiagramObjects, ObjectType and the two identifiers are registered without a
  // put pointer, so scripts can only read them.
  static const com::DispatchTable<Diagram> table{
      com::Property("DiagramID", idDiagramID, &D::get_DiagramID),
      com::Property("DiagramGUID", idDiagramGUID, &D::get_DiagramGUID),
      com::Property("Name", idName, &D::get_Name, &D::put_Name),
      com::Property("Notes", idNotes, &D::get_Notes, &D::put_Notes),
      com::Property("Type", idType, &D::get_Type, &D::put_Type),
      com::Property("PackageID", idPackageID, &D::get_PackageID, &D::put_PackageID),
      com::Property("ParentID", idParentID, &D::get_ParentID, &D::put_ParentID),
      com::Property("Version", idVersion, &D::get_Version, &D::put_Version),
      com::Property("Author", idAuthor, &D::get_Author, &D::put_Author),
      com::Property("Stereotype", idStereotype, &D::get_Stereotype, &D::put_Stereotype),
      com::Property("MetaType", idMetaType, &D::get_MetaType, &D::put_MetaType),
      com::Property("ExtendedStyle", idExtendedStyle, &D::get_ExtendedStyle, &D::put_ExtendedStyle),
      com::Property("StyleEx", idStyleEx, &D::get_StyleEx, &D::put_StyleEx),
      com::Property("ShowDetails", idShowDetails, &D::get_ShowDetails, &D::put_ShowDetails),
      com::Property("ShowPackageName", idShowPackageName, &D::get_ShowPackageName,
                    &D::put_ShowPackageName),
      com::Property("Created", idCreated, &D::get_Created),
      com::Property("Modified", idModified, &D::get_Modified),
      com::Property("ObjectType", idObjectType, &D::get_ObjectType),
      com::Property("DiagramObjects", idDiagramObjects, &D::get_DiagramObjects),
      com::Method("GetDiagramObjectByID", idGetDiagramObjectByID, &D::GetDiagramObjectByID),
      com::Method("Update", idUpdate, &D::Update),
      com::Method("GetLastError", idGetLastError, &D::GetLastError),
      com::Method("ApplyUserLock", idApplyUserLock, &D::ApplyUserLock),
      com::Method("ReleaseUserLock", idReleaseUserLock, &D::ReleaseUserLock),
  };
  return table;
}

// Sets one "name=value;" item of a style text, adding it at the end when absent.
std::string WithStyleItem(const std::string& style, const std::string& name,
                          const std::string& value) {
  // Rebuilds the text item by item, keeping the order. Setting B to 3 in "A=1;;B=2" gives
  // "A=1;B=3;": the empty item is dropped and the missing last semicolon is added. If the name
  // occurs twice, both items get the new value.
  std::string out;
  bool found = false;
  size_t pos = 0;
  while (pos < style.size()) {
    size_t end = style.find(';', pos);
    // An item without a closing semicolon runs to the end of the text, and next then ends the
    // loop.
    size_t next = end == std::string::npos ? style.size() : end + 1;
    std::string item = style.substr(pos, (end == std::string::npos ? style.size() : end) - pos);
    // The "=" is part of the comparison, so the name "Col" does not match an item "Color=1". Case
    // matters.
    if (item.compare(0, name.size() + 1, name + "=") == 0) {
      out += name + "=" + value + ";";
      found = true;
    } else if (!item.empty()) {
      out += item + ";";
    }
    pos = next;
  }
  if (!found) out += name + "=" + value + ";";
  return out;
}

// A placement of one element on one diagram. The diagram is fixed when the object is created, as
// DiagramID has no setter, while the element can be changed.
class DiagramObject final : public ToolObject<DiagramObject, IDiagramObject>,
                            private RowObject {
 public:
  DiagramObject(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}
  static const com::DispatchTable<DiagramObject>& Table();

  int32_t get_InstanceID() override { return static_cast<int32_t>(row_.id); }
  int32_t get_DiagramID() override { return int32(dobj::Diagram_ID); }
  MODELTOOL_INT_PROPERTY(ElementID, dobj::Object_ID)
  MODELTOOL_INT_PROPERTY(Left, dobj::RectLeft)
  MODELTOOL_INT_PROPERTY(Right, dobj::RectRight)
  MODELTOOL_INT_PROPERTY(Top, dobj::RectTop)
  MODELTOOL_INT_PROPERTY(Bottom, dobj::RectBottom)
  MODELTOOL_INT_PROPERTY(Sequence, dobj::Sequence)
  MODELTOOL_TEXT_PROPERTY(Style, dobj::ObjectStyle)
  void SetStyleEx(const std::string& name, const std::string& value) override {
    // Replaces one item and keeps the others, whereas putting Style replaces the whole text.
    // Update is still needed to store the result.
    setText(dobj::ObjectStyle, WithStyleItem(text(dobj::ObjectStyle), name, value));
  }
  int32_t get_ObjectType() override { return otDiagramObject; }
  bool Update() override {
    // NewDiagramObject leaves the element at 0, so ElementID must be set before the first Update.
    if (int32(dobj::Object_ID) == 0)
      RaiseToolError(lastError_, "DiagramObject::Update", "A diagram object needs an element.");
    return store("DiagramObject::Update");
  }
  std::string GetLastError() override { return lastError_; }

 private:
  std::vector<std::string> guardGuids(storage::Database& db, bool) override {
    // Moving or restyling a placement counts as a change to its diagram, so the diagram's guid is
    // the guard for inserts and updates alike.
    return {storage::DiagramGuid(db, int32(dobj::Diagram_ID))};
  }
  // A new object given no width or height gets the tool's default one; y runs downwards
  // (negative), so the bottom lies below the top.
  void onInsert(storage::Database&) override {
    // Equal edges are the sign that no size was given. With left and right both 10, right becomes
    // 100; with top and bottom both -10, bottom becomes -80. Edges that differ are left as they
    // are.
    if (int32(dobj::RectRight) == int32(dobj::RectLeft)) setInt(dobj::RectRight, int32(dobj::RectLeft) + kDefaultWidth);
    if (int32(dobj::RectBottom) == int32(dobj::RectTop)) setInt(dobj::RectBottom, int32(dobj::RectTop) - kDefaultHeight);
  }
  void afterStore(storage::Database& db, bool) override {
    // Catches a nonzero ID that has no row in t_object, which the test in Update cannot see. It
    // runs for updates too, since ElementID may have been changed.
    auto st = db.prepare("select 1 from t_object where Object_ID = ?");
    st.bind(1, int32(dobj::Object_ID));
    if (!st.step())
      throw com::Error(kToolError, "No element has the ID " + std::to_string(int32(dobj::Object_ID)) + ".",
                       "DiagramObject::Update");
  }

  static constexpr int32_t kDefaultWidth = 90;
  static constexpr int32_t kDefaultHeight = 70;
};

const com::DispatchTable<DiagramObject>& DiagramObject::Table() {
  using O = DiagramObject;
  // The four edges are registered in lower case, unlike the other names.
  static const com::DispatchTable<DiagramObject> table{
      com::Property("InstanceID", idInstanceID, &O::get_InstanceID),
      com::Property("ElementID", idElementID, &O::get_ElementID, &O::put_ElementID),
      com::Property("DiagramID", idDiagramID, &O::get_DiagramID),
      com::Property("left", idLeft, &O::get_Left, &O::put_Left),
      com::Property("right", idRight, &O::get_Right, &O::put_Right),
      com::Property("top", idTop, &O::get_Top, &O::put_Top),
      com::Property("bottom", idBottom, &O::get_Bottom, &O::put_Bottom),
      com::Property("Sequence", idSequence, &O::get_Sequence, &O::put_Sequence),
      com::Property("Style", idStyle, &O::get_Style, &O::put_Style),
      com::Method("SetStyleEx", idSetStyleEx, &O::SetStyleEx),
      com::Property("ObjectType", idObjectType, &O::get_ObjectType),
      com::Method("Update", idUpdate, &O::Update),
      com::Method("GetLastError", idGetLastError, &O::GetLastError),
  };
  return table;
}

// "l=10;r=120;t=-10;b=-80;" (any order, any subset) as the tool's position text.
void ApplyPosition(storage::Record& row, const std::string& position) {
  struct Key {
    const char* name;
    int field;
  } keys[] = {{"l=", dobj::RectLeft}, {"r=", dobj::RectRight}, {"t=", dobj::RectTop},
              {"b=", dobj::RectBottom}};
  // Each edge is searched for separately, which is why the order is free. A key that is not found
  // leaves its field untouched.
  for (const auto& k : keys) {
    size_t at = position.find(k.name);
    // A key counts only at the start or right after a semicolon, so "xl=5" does not set the left
    // edge. In "l=10;r=120;t=-10;", "t=" is found at offset 11 after a semicolon; reading starts
    // two characters on, at 13, and stops at the next semicolon with -10.
    if (at != std::string::npos && (at == 0 || position[at - 1] == ';'))
      row.setInteger(k.field, std::strtol(position.c_str() + at + 2, nullptr, 10));
  }
}

}  // namespace

ComPtr<IDiagram> LoadDiagram(const ProjectRef& p, int64_t id) {
  return LoadRowObject<Diagram, IDiagram>(p, storage::DiagramTable(), id);
}

// Prepares an unsaved diagram; the guid and creation date are added on insert. An empty type
// becomes "Logical", while the name is taken as given.
ComPtr<IDiagram> NewDiagram(const ProjectRef& p, int64_t packageId, int64_t parentId,
                            const std::string& name, const std::string& type) {
  p->database();
  storage::Record row(storage::DiagramTable());
  row.setInteger(dia::Package_ID, packageId);
  row.setInteger(dia::ParentID, parentId);
  row.setText(dia::Name, name);
  row.setText(dia::Diagram_Type, type.empty() ? "Logical" : type);
  return ComPtr<IDiagram>(new Diagram(p, std::move(row)));
}

ComPtr<IDiagramObject> LoadDiagramObject(const ProjectRef& p, int64_t id) {
  return LoadRowObject<DiagramObject, IDiagramObject>(p, storage::DiagramObjectTable(), id);
}

ComPtr<IDiagramObject> NewDiagramObject(const ProjectRef& p, int64_t diagramId,
                                        const std::string& position) {
  p->database();
  storage::Record row(storage::DiagramObjectTable());
  row.setInteger(dobj::Diagram_ID, diagramId);
  // Zero marks a placement that has no element yet, which Update refuses to store.
  row.setInteger(dobj::Object_ID, 0);
  // Sets the edges before the object exists, so onInsert later sees them when it decides on
  // default sizes.
  ApplyPosition(row, position);
  return ComPtr<IDiagramObject>(new DiagramObject(p, std::move(row)));
}

}  // namespace valdo::modeltool
