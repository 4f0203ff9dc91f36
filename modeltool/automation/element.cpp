/*
 * Offers one row of the element table to automation callers as an object. Setters such as those
 * for stereotypes change the row in memory, and Update stores it; the lock of a stored element,
 * the translations and the linked document go to the database at once. An id of 0 marks an element
 * not stored yet, and writes to other tables that use the id as key refuse it. Loading inside a
 * server transaction can read the element's parts along with it, which the collections then use
 * until they are out of date.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "modeltool/inner_requirement.h"
#include "modeltool/storage/values.h"
#include "objects.h"
#include "project_rows.h"
#include "row_object.h"
#include "tables.h"

namespace valdo::modeltool {
namespace {

namespace obj = storage::obj;
using storage::Database;

// The row, the project and the last error come from RowObject, which is a private base, so they
// are not part of what callers see. The private overrides further down are its hooks around
// storing the row.
class Element final : public ToolObject<Element, IElement>, private RowObject {
 public:
  Element(ProjectRef p, storage::Record row, ElementParts parts = {})
      : RowObject(std::move(p), std::move(row)), parts_(std::move(parts)) {}

  static const com::DispatchTable<Element>& Table();

  // The row id is cut to the 32 bits of the interface. An element not stored yet gives 0.
  int32_t get_ElementID() override { return static_cast<int32_t>(row_.id); }
  std::string get_ElementGUID() override { return text(obj::tl_guid); }
  // The names differ from the columns in places: Priority, Difficulty and Keywords are kept in
  // pdata2, pdata3 and pdata5, and Type in Object_Type. SQL on the table has to use the column
  // names.
  MODELTOOL_TEXT_PROPERTY(Name, obj::Name)
  MODELTOOL_TEXT_PROPERTY(Notes, obj::Note)
  MODELTOOL_TEXT_PROPERTY(Alias, obj::Alias)
  MODELTOOL_TEXT_PROPERTY(Status, obj::Status)
  MODELTOOL_TEXT_PROPERTY(Phase, obj::Phase)
  MODELTOOL_TEXT_PROPERTY(Version, obj::Version)
  MODELTOOL_TEXT_PROPERTY(Type, obj::Object_Type)
  MODELTOOL_TEXT_PROPERTY(Author, obj::Author)
  MODELTOOL_TEXT_PROPERTY(Priority, obj::pdata2)
  MODELTOOL_TEXT_PROPERTY(Difficulty, obj::pdata3)
  MODELTOOL_TEXT_PROPERTY(Keywords, obj::pdata5)
  MODELTOOL_INT_PROPERTY(TreePos, obj::TPos)
  MODELTOOL_INT_PROPERTY(PackageID, obj::Package_ID)
  MODELTOOL_INT_PROPERTY(ParentID, obj::ParentID)
  MODELTOOL_INT_PROPERTY(ClassifierID, obj::Classifier)

  std::string get_Stereotype() override { return text(obj::Stereotype); }
  // Replaces the whole list, so further stereotypes set before through StereotypeEx are gone
  // afterwards.
  void put_Stereotype(const std::string& v) override { put_StereotypeEx(v); }
  std::string get_StereotypeEx() override { return text(obj::StereotypeEx); }
  // Keeps two columns in step: StereotypeEx gets the list rewritten from its parsed entries, and
  // Stereotype the plain name of the first. The order of the entries therefore matters, and an
  // empty list clears Stereotype.
  void put_StereotypeEx(const std::string& v) override {
    auto entries = storage::ParseStereotypeList(v);
    std::string list = storage::StereotypeListText(entries);
    setText(obj::StereotypeEx, list);
    setText(obj::Stereotype, entries.empty() ? std::string() : entries.front().name);
  }
  // Looks at the first entry alone and falls back to its plain name. An element without
  // stereotypes gives an empty text.
  std::string get_FQStereotype() override {
    auto entries = storage::ParseStereotypeList(text(obj::StereotypeEx));
    if (entries.empty()) return {};
    return entries.front().qualified.empty() ? entries.front().name : entries.front().qualified;
  }
  // Unlike FQStereotype, this takes the first entry that has a qualified name, wherever it stands.
  // With a plain entry first and a qualified one second, FQStereotype gives the plain name and
  // this the qualified one. Without any, the element's type is the answer.
  std::string get_MetaType() override {
    for (const auto& entry : storage::ParseStereotypeList(text(obj::StereotypeEx)))
      if (!entry.qualified.empty()) return entry.qualified;
    return text(obj::Object_Type);
  }

  bool get_Locked() override { return storage::StyleHasLock(text(obj::Style)); }
  // A stored element is changed in the database at once, without Update. The statement sets the
  // Style column alone, so other changes waiting in the row stay unsaved. For a new element just
  // the row changes, and the first Update stores it.
  void put_Locked(bool locked) override {
    // The lock is one part of the Style text, so the new text is made from the present one instead
    // of replacing it.
    std::string style = storage::StyleWithLock(text(obj::Style), locked);
    if (row_.id != 0) {
      GuardedWrite(*project_, lastError_, "Element::Locked", {text(obj::tl_guid)}, [&](Database& db) {
        db.prepare("update t_object set Style = ? where Object_ID = ?")
            .bind(1, style)
            .bind(2, row_.id)
            .runChanging("The element no longer exists in the project.");
      });
    }
    // Comes after the write, so that an error thrown there leaves the row in memory with its old
    // style.
    row_.setText(obj::Style, style);
  }

  com::Variant get_Created() override { return dateOf(obj::CreatedDate); }
  com::Variant get_Modified() override { return dateOf(obj::ModifiedDate); }
  int32_t get_ObjectType() override { return otElement; }

  ComPtr<ICollection> get_TaggedValues() override { return Owned(CollectionKind::ElementTags); }
  ComPtr<ICollection> get_Constraints() override { return Owned(CollectionKind::ElementConstraints); }
  ComPtr<ICollection> get_Connectors() override { return Owned(CollectionKind::ElementConnectors); }
  ComPtr<ICollection> get_Elements() override { return Owned(CollectionKind::ChildElements); }
  ComPtr<ICollection> get_Diagrams() override { return Owned(CollectionKind::ElementDiagrams); }
  ComPtr<ICollection> get_Resources() override { return Owned(CollectionKind::ElementResources); }
  ComPtr<ICollection> get_Attributes() override { return Owned(CollectionKind::ElementAttributes); }
  ComPtr<ICollection> get_Methods() override { return Owned(CollectionKind::ElementMethods); }
  ComPtr<ICollection> get_Tests() override { return Owned(CollectionKind::ElementTests); }
  ComPtr<ICollection> get_Files() override { return Owned(CollectionKind::ElementFiles); }
  // Does not override an interface method as its neighbours do; callers reach it by name or id
  // through the dispatch table.
  ComPtr<ICollection> get_Requirements() { return Owned(CollectionKind::ElementRequirements); }
  ComPtr<ICollection> get_Issues() override { return Owned(CollectionKind::ElementIssues); }

  bool Update() override {
    // Tested before the modification date is set, so a refused element keeps its old date.
    if (text(obj::Object_Type).empty()) {
      RaiseToolError(lastError_, "Element::Update", "An element needs a type.");
    }
    setText(obj::ModifiedDate, storage::NowText());
    // The store writes the element's row and its stereotypes' alone: the tagged values and
    // constraints read with it stay what a read gives, while it goes without an exchange.
    Database& db = project_->database();
    // Has to be asked before the store, which is itself a write and would make the parts look out
    // of date.
    const bool partsCurrent = PartsCurrent(project_, parts_);
    const uint64_t exchanges = db.exchanges();
    const bool stored = store("Element::Update");
    // The parts survive only if the store succeeded, they were current before it, and the exchange
    // count did not move meanwhile. Otherwise they are dropped, and the collections read from the
    // database again.
    if (stored && partsCurrent && db.exchanges() == exchanges) {
      // Moves the mark past this object's own write, so that a later check does not take that
      // write for a foreign change.
      parts_.writes = db.writeCount();
      parts_.afterOwnStore = true;
    } else {
      parts_ = {};
    }
    return stored;
  }
  void Refresh() override {
    // Parts read earlier belong to the old state of the row. Without this, a collection asked for
    // after the refresh could still be built from them.
    parts_ = {};
    reload("Element::Refresh");
  }
  std::string GetLastError() override { return lastError_; }

  // Reads the whole file into memory and stores it under the element's id, at once and without
  // Update. The element must be stored already, since a new one has no id to file the document
  // under.
  bool LoadLinkedDocument(const std::string& file) override {
    return ToolCall(lastError_, "Element::LoadLinkedDocument", [&] {
      RequireStored();
      // Binary mode keeps the bytes as they are; text mode would change line ends on Windows.
      std::ifstream in(file, std::ios::binary);
      if (!in) throw com::Error(kToolError, "The file \"" + file + "\" cannot be read.");
      std::ostringstream content;
      // An empty file puts the string stream into a failed state, but str() still gives an empty
      // text, so an empty document is stored.
      content << in.rdbuf();
      GuardedWrite(*project_, lastError_, "Element::LoadLinkedDocument", {text(obj::tl_guid)},
                   [&](Database& db) {
        // An element has at most one linked document: the first load inserts the row, a later one
        // replaces its content and date. The conflict clause needs Object_ID to be unique in the
        // table.
        db.prepare(
              "insert into t_objectdocument(Object_ID, Content, ModifiedDate) values(?, ?, ?) "
              "on conflict(Object_ID) do update set Content = excluded.Content, "
              "ModifiedDate = excluded.ModifiedDate")
            .bind(1, row_.id)
            .bind(2, content.str())
            .bind(3, storage::NowText())
            .run();
      });
      return true;
    });
  }

  bool SaveLinkedDocument(const std::string& file) override {
    return ToolCall(lastError_, "Element::SaveLinkedDocument", [&] {
      // Fetched before the file is opened, because opening truncates it: if the database read
      // throws, an existing file keeps its content. An element without a linked document gives an
      // empty file.
      std::string content = GetLinkedDocument();
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << content;
      // Closing flushes what is still buffered, so the test below sees a late write error, such as
      // a full disk, as well as a file that could not be opened.
      out.close();
      if (!out) throw com::Error(kToolError, "The file \"" + file + "\" cannot be written.");
      return true;
    });
  }

  std::string GetLinkedDocument() override {
    return ToolCall(lastError_, "Element::GetLinkedDocument", [&]() -> std::string {
      // A new element and a stored one without a document both give an empty text rather than an
      // error.
      if (row_.id == 0) return {};
      auto st = project_->database().prepare(
          "select Content from t_objectdocument where Object_ID = ?");
      st.bind(1, row_.id);
      return st.step() ? st.text(0) : std::string();
    });
  }

  bool ApplyUserLock() override {
    return ApplyUserLockOf(*project_, lastError_, text(obj::tl_guid), "Element");
  }
  bool ReleaseUserLock() override {
    return ReleaseUserLockOf(*project_, lastError_, text(obj::tl_guid));
  }

  // A text with "::" is compared with the qualified names alone, any other with the plain names
  // alone. Both comparisons are exact, case included.
  bool HasStereotype(const std::string& stereotype) override {
    bool qualified = stereotype.find("::") != std::string::npos;
    for (const auto& e : storage::ParseStereotypeList(text(obj::StereotypeEx)))
      if (qualified ? e.qualified == stereotype : e.name == stereotype) return true;
    return false;
  }

  // The field to fall back on is passed as its index, and -1 stands for none; a missing
  // translation then gives an empty text. GetTXAlias and GetTXNote work the same way.
  std::string GetTXName(const std::string& lang, bool fallback) override {
    return Translation("Name", lang, fallback ? obj::Name : -1);
  }
  std::string GetTXAlias(const std::string& lang, bool fallback) override {
    return Translation("Alias", lang, fallback ? obj::Alias : -1);
  }
  std::string GetTXNote(const std::string& lang, bool fallback) override {
    return Translation("Note", lang, fallback ? obj::Note : -1);
  }
  bool SetTXName(const std::string& lang, const std::string& t) override {
    return SetTranslation("Name", lang, t);
  }
  bool SetTXAlias(const std::string& lang, const std::string& t) override {
    return SetTranslation("Alias", lang, t);
  }
  bool SetTXNote(const std::string& lang, const std::string& t) override {
    return SetTranslation("Note", lang, t);
  }

 private:
  // Fills in what a new row needs. A GUID that is already set is kept, so it can be chosen before
  // the first Update; NewElement leaves it empty and gets a new one here.
  void onInsert(Database&) override {
    std::string now = storage::NowText();
    if (text(obj::tl_guid).empty()) setText(obj::tl_guid, storage::NewGuidText());
    setText(obj::CreatedDate, now);
    // Turns a null style into an empty text and leaves an existing one alone, such as a lock set
    // before the first Update.
    if (row_.isNull(obj::Style)) setText(obj::Style, "");
  }

  // An inserted element cannot be locked by anyone yet, so there is nothing to check. A changed
  // one is checked under its own GUID.
  std::vector<std::string> guardGuids(Database&, bool inserted) override {
    if (inserted) return {};
    return {text(obj::tl_guid)};
  }

  // The stereotypes are also kept in a row of their own, filed under the GUID. It is written after
  // the element's row, when onInsert has given a new element its GUID, and is made from
  // StereotypeEx, the column with the full list.
  void afterStore(Database& db, bool) override {
    storage::WriteStereotypeRow(db, text(obj::tl_guid),
                                storage::ParseStereotypeList(text(obj::StereotypeEx)));
  }

  // Called before writes to tables keyed by Object_ID. Without it they would be filed under id 0,
  // which belongs to no element.
  void RequireStored() const {
    if (row_.id == 0)
      throw com::Error(kToolError, "The element is not stored yet; call Update first.");
  }

  ComPtr<ICollection> Owned(CollectionKind kind) {
    return ToolCall(lastError_, "Element::Collection", [&] {
      // Parts read along with the element are tried first. A null result means they cannot serve
      // this kind, and the collection is then made from the project and the element's id.
      if (ComPtr<ICollection> read = CollectionOfParts(project_, kind, row_.id, parts_)) return read;
      return MakeCollection(project_, kind, row_.id);
    });
  }

  // column: "Name", "Alias" or "Note" of t_objecttranslation.
  std::string Translation(const char* column, const std::string& lang, int fallbackField) {
    return ToolCall(lastError_, "Element::GetTX", [&]() -> std::string {
      if (row_.id != 0) {
        // A column name cannot be bound as a parameter, so it is put into the text. That is why
        // column must be one of the fixed names passed by the methods above and not text from a
        // caller; the language is bound.
        auto st = project_->database().prepare(std::string("select ") + column +
                                               " from t_objecttranslation where Object_ID = ? "
                                               "and LanguageCode = ?");
        st.bind(1, row_.id).bind(2, lang);
        // A row can exist for the language with this column null, when just another text was
        // translated; that counts as no translation. An empty text that was stored is returned as
        // it is, without falling back.
        if (st.step() && !st.isNull(0)) return st.text(0);
      }
      return fallbackField >= 0 ? text(fallbackField) : std::string();
    });
  }

  // Writes at once, without Update. The three texts of a language share one row: after SetTXName
  // for "de", SetTXNote for "de" finds that row and changes its Note alone. This needs Object_ID
  // and LanguageCode to be unique together.
  bool SetTranslation(const char* column, const std::string& lang, const std::string& value) {
    return ToolCall(lastError_, "Element::SetTX", [&] {
      RequireStored();
      GuardedWrite(*project_, lastError_, "Element::SetTX", {text(obj::tl_guid)}, [&](Database& db) {
        db.prepare(std::string("insert into t_objecttranslation(Object_ID, LanguageCode, ") +
                   column + ") values(?, ?, ?) on conflict(Object_ID, LanguageCode) do update "
                   "set " + column + " = excluded." + column)
            .bind(1, row_.id)
            .bind(2, lang)
            .bind(3, value)
            .run();
      });
      return true;
    });
  }

  // Read with the element inside a write, until its collections take them.
  ElementParts parts_;
};

// Ties the names and ids seen by late-bound callers to the methods. The table is built on the
// first call and shared by all elements. A new property or method needs an entry here to be
// reachable by name, and one without a setter in its entry is read-only.
const com::DispatchTable<Element>& Element::Table() {
  using E = Element;
  static const com::DispatchTable<Element> table{
      com::Property("ElementID", idElementID, &E::get_ElementID),
      com::Property("ElementGUID", idElementGUID, &E::get_ElementGUID),
      com::Property("Name", idName, &E::get_Name, &E::put_Name),
      com::Property("Notes", idNotes, &E::get_Notes, &E::put_Notes),
      com::Property("Alias", idAlias, &E::get_Alias, &E::put_Alias),
      com::Property("Status", idStatus, &E::get_Status, &E::put_Status),
      com::Property("Phase", idPhase, &E::get_Phase, &E::put_Phase),
      com::Property("Version", idVersion, &E::get_Version, &E::put_Version),
      com::Property("Stereotype", idStereotype, &E::get_Stereotype, &E::put_Stereotype),
      com::Property("StereotypeEx", idStereotypeEx, &E::get_StereotypeEx, &E::put_StereotypeEx),
      com::Property("FQStereotype", idFQStereotype, &E::get_FQStereotype),
      com::Property("MetaType", idMetaType, &E::get_MetaType),
      com::Property("Type", idType, &E::get_Type, &E::put_Type),
      com::Property("Author", idAuthor, &E::get_Author, &E::put_Author),
      com::Property("Priority", idPriority, &E::get_Priority, &E::put_Priority),
      com::Property("Difficulty", idDifficulty, &E::get_Difficulty, &E::put_Difficulty),
      com::Property("Keywords", idKeywords, &E::get_Keywords, &E::put_Keywords),
      com::Property("TreePos", idTreePos, &E::get_TreePos, &E::put_TreePos),
      com::Property("PackageID", idPackageID, &E::get_PackageID, &E::put_PackageID),
      com::Property("ParentID", idParentID, &E::get_ParentID, &E::put_ParentID),
      com::Property("ClassifierID", idClassifierID, &E::get_ClassifierID, &E::put_ClassifierID),
      com::Property("Locked", idLocked, &E::get_Locked, &E::put_Locked),
      com::Property("Created", idCreated, &E::get_Created),
      com::Property("Modified", idModified, &E::get_Modified),
      com::Property("ObjectType", idObjectType, &E::get_ObjectType),
      com::Property("TaggedValues", idTaggedValues, &E::get_TaggedValues),
      com::Property("Constraints", idConstraints, &E::get_Constraints),
      com::Property("Connectors", idConnectors, &E::get_Connectors),
      com::Property("Elements", idElements, &E::get_Elements),
      com::Property("Diagrams", idDiagrams, &E::get_Diagrams),
      com::Property("Resources", idResources, &E::get_Resources),
      com::Property("Attributes", idAttributes, &E::get_Attributes),
      com::Property("Methods", idMethods, &E::get_Methods),
      com::Property("Tests", idTests, &E::get_Tests),
      com::Property("Files", idFiles, &E::get_Files),
      com::Property("Issues", idIssues, &E::get_Issues),
      com::Property("Requirements", kElementRequirementsDispId, &E::get_Requirements),
      com::Method("Update", idUpdate, &E::Update),
      com::Method("Refresh", idRefresh, &E::Refresh),
      com::Method("GetLastError", idGetLastError, &E::GetLastError),
      com::Method("LoadLinkedDocument", idLoadLinkedDocument, &E::LoadLinkedDocument),
      com::Method("SaveLinkedDocument", idSaveLinkedDocument, &E::SaveLinkedDocument),
      com::Method("GetLinkedDocument", idGetLinkedDocument, &E::GetLinkedDocument),
      com::Method("HasStereotype", idHasStereotype, &E::HasStereotype),
      com::Method("ApplyUserLock", idApplyUserLock, &E::ApplyUserLock),
      com::Method("ReleaseUserLock", idReleaseUserLock, &E::ReleaseUserLock),
      com::Method("GetTXName", idGetTXName, &E::GetTXName),
      com::Method("GetTXAlias", idGetTXAlias, &E::GetTXAlias),
      com::Method("GetTXNote", idGetTXNote, &E::GetTXNote),
      com::Method("SetTXName", idSetTXName, &E::SetTXName),
      com::Method("SetTXAlias", idSetTXAlias, &E::SetTXAlias),
      com::Method("SetTXNote", idSetTXNote, &E::SetTXNote),
  };
  return table;
}

}  // namespace

// An id without a row gives an empty pointer, not an error, so callers must test the result.
ComPtr<IElement> LoadElement(const ProjectRef& p, int64_t id) {
  storage::Record row(storage::ObjectTable());
  if (!row.load(p->database(), id)) return {};
  return ComPtr<IElement>(new Element(p, std::move(row)));
}

// Fetches the row and the data of its collections together, which spares later reads while a write
// is running. The result differs from LoadElement's in those parts alone.
ComPtr<IElement> LoadElementWithParts(const ProjectRef& p, int64_t id) {
  storage::Database& db = p->database();
  // Reading ahead is limited to a server database inside a transaction; in other cases the plain
  // load does the work.
  if (!db.onServer() || !db.inTransaction()) return LoadElement(p, id);
  storage::Statement read = storage::Record::loadStatement(db, storage::ObjectTable(), id);
  // The prepared statement for the row is handed over and read together with the parts. It has to
  // happen before takeLoaded, which takes the row from that same statement.
  ElementParts parts = ReadWithElementParts(p, id, read);
  storage::Record row(storage::ObjectTable());
  // Without a row the parts just read are dropped, and the result is empty as in LoadElement.
  if (!row.takeLoaded(read)) return {};
  return ComPtr<IElement>(new Element(p, std::move(row), std::move(parts)));
}

// Fills a row in memory and inserts nothing. The element has the id 0 and no GUID until its first
// Update, so linked documents and translations cannot be set before that.
ComPtr<IElement> NewElement(const ProjectRef& p, int64_t packageId, int64_t parentId,
                            const std::string& name, const std::string& type) {
  // Update refuses an element without a type as well; testing here reports it where the element is
  // made.
  if (type.empty()) throw com::Error(kToolError, "A new element needs a type (such as \"Requirement\").");
  p->database();
  storage::Record row(storage::ObjectTable());
  row.setText(obj::Object_Type, type);
  row.setText(obj::Name, name);
  row.setInteger(obj::Package_ID, packageId);
  row.setInteger(obj::ParentID, parentId);
  // Starting values, which the caller can change through the properties before the first Update.
  row.setText(obj::Version, "1.0");
  row.setText(obj::Phase, "1.0");
  return ComPtr<IElement>(new Element(p, std::move(row)));
}

}  // namespace valdo::modeltool
