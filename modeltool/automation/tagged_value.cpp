/*
 * Implements tagged values over rows of two tables, one for elements and one for connectors, and
 * provides the functions that load, list and create them. One class serves both; where they
 * differ, it compares the address of the row's table definition. A new tag lives only in memory
 * until Update passes it to RowObject::store, which calls back into onInsert and guardGuids.
 * Loading a single tag gives null when no row matches.
 */
#include "modeltool/storage/values.h"
#include "objects.h"
#include "project_rows.h"
#include "row_object.h"
#include "tables.h"

namespace valdo::modeltool {
namespace {

namespace tag = storage::tag;

// A tagged value of an element (t_objectproperties) or of a connector (t_connectortag).
class TaggedValue final : public ToolObject<TaggedValue, ITaggedValue>, private RowObject {
 public:
  TaggedValue(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}
  static const com::DispatchTable<TaggedValue>& Table();

  // Answers 0 before the first Update. After it, the insert may still be waiting, and reading the
  // key then makes the database settle it.
  int32_t get_PropertyID() override { return static_cast<int32_t>(key("TaggedValue::PropertyID")); }
  int32_t get_ElementID() override { return int32(tag::Owner); }
  MODELTOOL_TEXT_PROPERTY(Name, tag::Property)
  MODELTOOL_TEXT_PROPERTY(Value, tag::Value)
  MODELTOOL_TEXT_PROPERTY(Notes, tag::Notes)
  // Tags of an element with a profile stereotype are qualified with it, as the tool's
  // profiles (SysML) name theirs; every other tag's qualified name is its name.
  std::string get_FQName() override {
    std::string name = text(tag::Property);
    // A connector's tag leaves here with its plain name, before any query is made.
    if (&row_.def() != &storage::ObjectTagTable()) return name;
    auto& db = project_->database();
    auto st = db.prepare("select Description from t_xref where Name = 'Stereotypes' and Client = ?");
    st.bind(1, storage::ElementGuid(db, row_.integer(tag::Owner)));
    // Only the first matching row is read; without one the plain name stands.
    if (!st.step()) return name;
    std::string description = st.text(0);
    size_t at = description.find("FQName=");
    if (at == std::string::npos) return name;
    // The 7 is the length of "FQName=". With "Name=block;FQName=SysML::block;" at is 11, begin 18
    // and end 30, so a tag named "size" gives "SysML::block::size". Without a closing semicolon
    // the rest of the text is taken.
    size_t begin = at + 7, end = description.find(';', begin);
    return description.substr(begin, end == std::string::npos ? std::string::npos : end - begin) + "::" + name;
  }
  std::string get_PropertyGUID() override { return text(tag::tl_guid); }
  int32_t get_ObjectType() override { return otTaggedValue; }
  bool Update() override {
    // Checked before store, so a nameless tag never starts a transaction.
    if (text(tag::Property).empty())
      RaiseToolError(lastError_, "TaggedValue::Update", "A tagged value needs a name.");
    return store("TaggedValue::Update");
  }
  std::string GetLastError() override { return lastError_; }

 private:
  void onInsert(storage::Database&) override {
    // A GUID already present is kept. When a write is repeated, store has put back the record from
    // before this step, so an empty GUID is filled with a new one.
    if (text(tag::tl_guid).empty()) setText(tag::tl_guid, storage::NewGuidText());
  }
  // This class does not override afterStore, so the insert can go through insertKeyedLater and the
  // key is fetched when PropertyID asks for it.
  bool storeReadsNewKey() const override { return false; }
  // The owning element's lock, or for a connector's tag that of the element it starts at.
  std::vector<std::string> guardGuids(storage::Database& db, bool) override {
    int64_t owner = row_.integer(tag::Owner);
    if (&row_.def() == &storage::ConnectorTagTable()) return {storage::ConnectorClientGuid(db, owner)};
    return {storage::ElementGuid(db, owner)};
  }
};

const com::DispatchTable<TaggedValue>& TaggedValue::Table() {
  using T = TaggedValue;
  static const com::DispatchTable<TaggedValue> table{
      com::Property("PropertyID", idPropertyID, &T::get_PropertyID),
      com::Property("ElementID", idElementID, &T::get_ElementID),
      com::Property("Name", idName, &T::get_Name, &T::put_Name),
      com::Property("Value", idValue, &T::get_Value, &T::put_Value),
      com::Property("Notes", idNotes, &T::get_Notes, &T::put_Notes),
      com::Property("FQName", idFQName, &T::get_FQName),
      com::Property("PropertyGUID", idPropertyGUID, &T::get_PropertyGUID),
      com::Property("ObjectType", idObjectType, &T::get_ObjectType),
      com::Method("Update", idUpdate, &T::Update),
      com::Method("GetLastError", idGetLastError, &T::GetLastError),
  };
  return table;
}

// Writes no row: the caller gets an object holding just the owner and the name, and the insert
// comes with its Update.
ComPtr<ITaggedValue> NewTag(const ProjectRef& p, const storage::TableDef& def, int64_t owner,
                            const std::string& name) {
  p->database();
  storage::Record row(def);
  row.setInteger(tag::Owner, owner);
  row.setText(tag::Property, name);
  return ComPtr<ITaggedValue>(new TaggedValue(p, std::move(row)));
}

}  // namespace

ComPtr<ITaggedValue> LoadElementTag(const ProjectRef& p, int64_t id) {
  return LoadRowObject<TaggedValue, ITaggedValue>(p, storage::ObjectTagTable(), id);
}
storage::Statement ElementTagsStatement(const ProjectRef& p, int64_t owner) {
  return storage::Record::loadAllStatement(p->database(), storage::ObjectTagTable(), "Object_ID = ?", owner);
}
// Takes over the records and keeps their order, pairing each object with its row's key.
std::vector<std::pair<int64_t, ComPtr<com::IDispatch>>> ElementTagsOfRows(const ProjectRef& p,
                                                                           std::vector<storage::Record> rows) {
  std::vector<std::pair<int64_t, ComPtr<com::IDispatch>>> all;
  all.reserve(rows.size());
  for (storage::Record& row : rows) {
    // Copied out first, because the record is moved into the new object in the same call that
    // stores the id.
    int64_t id = row.id;
    all.emplace_back(id, ComPtr<ITaggedValue>(new TaggedValue(p, std::move(row))));
  }
  return all;
}
std::vector<std::pair<int64_t, ComPtr<com::IDispatch>>> LoadElementTagsOf(const ProjectRef& p, int64_t owner) {
  storage::Statement st = ElementTagsStatement(p, owner);
  return ElementTagsOfRows(p, storage::Record::takeAll(storage::ObjectTagTable(), st));
}
// When several tags of the element share the name, only one of them is returned.
ComPtr<ITaggedValue> LoadElementTagByName(const ProjectRef& p, int64_t owner, const std::string& name) {
  storage::Record row(storage::ObjectTagTable());
  if (!row.loadFirst(p->database(), "Object_ID = ?1 and Property = ?2", owner, name)) return {};
  return ComPtr<ITaggedValue>(new TaggedValue(p, std::move(row)));
}
ComPtr<ITaggedValue> NewElementTag(const ProjectRef& p, int64_t owner, const std::string& name) {
  return NewTag(p, storage::ObjectTagTable(), owner, name);
}
ComPtr<ITaggedValue> LoadConnectorTag(const ProjectRef& p, int64_t id) {
  return LoadRowObject<TaggedValue, ITaggedValue>(p, storage::ConnectorTagTable(), id);
}
ComPtr<ITaggedValue> NewConnectorTag(const ProjectRef& p, int64_t owner, const std::string& name) {
  return NewTag(p, storage::ConnectorTagTable(), owner, name);
}

}  // namespace valdo::modeltool
