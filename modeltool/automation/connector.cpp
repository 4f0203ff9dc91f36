/*
 * Presents one connector row as an automation object. LoadConnector wraps a row that is already
 * stored, while NewConnector prepares one in memory with starting values. The caller then edits
 * fields through the properties and calls Update, which checks the type and passes the row to
 * store. The private overrides supply the guid, the creation date and the element whose guid
 * guards the change. Tagged values hang on the row id, so they can be reached only after a new
 * connector has been stored.
 */
#include "modeltool/storage/values.h"
#include "objects.h"
#include "project_rows.h"
#include "row_object.h"
#include "tables.h"

namespace valdo::modeltool {
namespace {

namespace conn = storage::conn;

class Connector final : public ToolObject<Connector, IConnector>, private RowObject {
 public:
  Connector(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}
  static const com::DispatchTable<Connector>& Table();

  // Reads 0 while the row is unstored, which is the state TaggedValues refuses.
  int32_t get_ConnectorID() override { return static_cast<int32_t>(row_.id); }
  std::string get_ConnectorGUID() override { return text(conn::tl_guid); }
  MODELTOOL_TEXT_PROPERTY(Type, conn::Connector_Type)
  MODELTOOL_TEXT_PROPERTY(Stereotype, conn::Stereotype)
  std::string get_StereotypeEx() override { return text(conn::StereotypeEx); }
  // Keeps two columns in step: StereotypeEx gets the list rebuilt from the parsed entries, and
  // Stereotype gets the name of the first entry. A text that yields no entries clears Stereotype.
  void put_StereotypeEx(const std::string& v) override {
    auto entries = storage::ParseStereotypeList(v);
    std::string list = storage::StereotypeListText(entries);
    setText(conn::StereotypeEx, list);
    setText(conn::Stereotype, entries.empty() ? std::string() : entries.front().name);
  }
  MODELTOOL_TEXT_PROPERTY(Direction, conn::Direction)
  MODELTOOL_INT_PROPERTY(ClientID, conn::Start_Object_ID)
  MODELTOOL_INT_PROPERTY(SupplierID, conn::End_Object_ID)
  MODELTOOL_TEXT_PROPERTY(Name, conn::Name)
  MODELTOOL_TEXT_PROPERTY(Notes, conn::Notes)
  ComPtr<ICollection> get_TaggedValues() override {
    return ToolCall(lastError_, "Connector::TaggedValues", [&] {
      if (row_.id == 0) throw com::Error(kToolError, "The connector is not stored yet; call Update first.");
      return MakeCollection(project_, CollectionKind::ConnectorTags, row_.id);
    });
  }
  int32_t get_ObjectType() override { return otConnector; }
  bool Update() override {
    // Tested ahead of store, so a missing type is reported before a write is tried.
    if (text(conn::Connector_Type).empty())
      RaiseToolError(lastError_, "Connector::Update", "A connector needs a type.");
    return store("Connector::Update");
  }
  std::string GetLastError() override { return lastError_; }

 private:
  void onInsert(storage::Database&) override {
    // A guid already in the row is kept; only an empty one is replaced.
    if (text(conn::tl_guid).empty()) setText(conn::tl_guid, storage::NewGuidText());
    setText(conn::CreatedDate, storage::NowText());
  }
  // A connector belongs to the element it starts at.
  std::vector<std::string> guardGuids(storage::Database& db, bool) override {
    // The bool is ignored, so new and stored connectors are both guarded by the start element; the
    // end element plays no part.
    return {storage::ElementGuid(db, int32(conn::Start_Object_ID))};
  }
};

const com::DispatchTable<Connector>& Connector::Table() {
  using C = Connector;
  // Built once, on the first call, and shared by all connectors. An entry with no put pointer,
  // such as ConnectorGUID, offers no way to write it.
  static const com::DispatchTable<Connector> table{
      com::Property("ConnectorID", idConnectorID, &C::get_ConnectorID),
      com::Property("ConnectorGUID", idConnectorGUID, &C::get_ConnectorGUID),
      com::Property("Type", idType, &C::get_Type, &C::put_Type),
      com::Property("Stereotype", idStereotype, &C::get_Stereotype, &C::put_Stereotype),
      com::Property("StereotypeEx", idStereotypeEx, &C::get_StereotypeEx, &C::put_StereotypeEx),
      com::Property("Direction", idDirection, &C::get_Direction, &C::put_Direction),
      com::Property("ClientID", idClientID, &C::get_ClientID, &C::put_ClientID),
      com::Property("SupplierID", idSupplierID, &C::get_SupplierID, &C::put_SupplierID),
      com::Property("Name", idName, &C::get_Name, &C::put_Name),
      com::Property("Notes", idNotes, &C::get_Notes, &C::put_Notes),
      com::Property("TaggedValues", idTaggedValues, &C::get_TaggedValues),
      com::Property("ObjectType", idObjectType, &C::get_ObjectType),
      com::Method("Update", idUpdate, &C::Update),
      com::Method("GetLastError", idGetLastError, &C::GetLastError),
  };
  return table;
}

}  // namespace

ComPtr<IConnector> LoadConnector(const ProjectRef& p, int64_t id) {
  return LoadRowObject<Connector, IConnector>(p, storage::ConnectorTable(), id);
}

// Nothing is written here. The end element starts as 0, so the caller sets SupplierID before
// calling Update.
ComPtr<IConnector> NewConnector(const ProjectRef& p, int64_t start, const std::string& name,
                                const std::string& type) {
  p->database();
  storage::Record row(storage::ConnectorTable());
  row.setText(conn::Name, name);
  row.setText(conn::Connector_Type, type);
  row.setText(conn::Direction, "Source -> Destination");
  row.setText(conn::SourceAccess, "Public");
  row.setText(conn::DestAccess, "Public");
  row.setInteger(conn::Start_Object_ID, start);
  row.setInteger(conn::End_Object_ID, 0);
  return ComPtr<IConnector>(new Connector(p, std::move(row)));
}

}  // namespace valdo::modeltool
