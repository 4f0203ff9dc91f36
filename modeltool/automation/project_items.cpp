// Project-wide rows handed out by the repository: tagged-value definitions and members.
#include "objects.h"
#include "row_object.h"
#include "tables.h"

namespace valdo::modeltool {
namespace {

namespace ptype = storage::ptype;
namespace member = storage::member;
namespace term = storage::term;

// One tagged-value definition, seen through a database row held by RowObject. The base is private,
// so callers reach the row only through the properties and Update below.
class PropertyType final : public ToolObject<PropertyType, IPropertyType>,
                           private RowObject {
 public:
  PropertyType(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}
  static const com::DispatchTable<PropertyType>& Table();

  // The row key is 64 bits wide, while the interface hands out 32.
  int32_t get_PropertyTypeID() override { return static_cast<int32_t>(row_.id); }
  // Two properties are named differently from their columns: Tag is the Property column and Detail
  // is the Notes column.
  MODELTOOL_TEXT_PROPERTY(Tag, ptype::Property)
  MODELTOOL_TEXT_PROPERTY(Description, ptype::Description)
  MODELTOOL_TEXT_PROPERTY(Detail, ptype::Notes)
  int32_t get_ObjectType() override { return otPropertyType; }
  // The check reads the row's present text, so it covers a tag set at creation as well as one
  // changed later. It comes before store, so a definition without a tag is refused and not
  // written.
  bool Update() override {
    if (text(ptype::Property).empty())
      RaiseToolError(lastError_, "PropertyType::Update", "A tagged-value definition needs a tag name.");
    return store("PropertyType::Update");
  }
  std::string GetLastError() override { return lastError_; }
};

// ID and ObjectType have a getter only and are therefore read-only to script callers; the three
// text properties can be written.
const com::DispatchTable<PropertyType>& PropertyType::Table() {
  using T = PropertyType;
  static const com::DispatchTable<PropertyType> table{
      com::Property("PropertyTypeID", idPropertyTypeID, &T::get_PropertyTypeID),
      com::Property("Tag", idTag, &T::get_Tag, &T::put_Tag),
      com::Property("Description", idDescription, &T::get_Description, &T::put_Description),
      com::Property("Detail", idDetail, &T::get_Detail, &T::put_Detail),
      com::Property("ObjectType", idObjectType, &T::get_ObjectType),
      com::Method("Update", idUpdate, &T::Update),
      com::Method("GetLastError", idGetLastError, &T::GetLastError),
  };
  return table;
}

// One project member over its row, built like PropertyType: text properties bound to columns, and
// an Update that checks before it stores.
class ProjectMember final : public ToolObject<ProjectMember, IProjectMember>,
                            private RowObject {
 public:
  ProjectMember(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}
  static const com::DispatchTable<ProjectMember>& Table();

  int32_t get_MemberID() override { return static_cast<int32_t>(row_.id); }
  // Name is the only one of these that Update insists on; the others may stay empty and are not
  // checked for form.
  MODELTOOL_TEXT_PROPERTY(Name, member::Name)
  MODELTOOL_TEXT_PROPERTY(Role, member::Role)
  MODELTOOL_TEXT_PROPERTY(Organisation, member::Organisation)
  MODELTOOL_TEXT_PROPERTY(Email, member::Email)
  MODELTOOL_TEXT_PROPERTY(Phone1, member::Phone1)
  MODELTOOL_TEXT_PROPERTY(Phone2, member::Phone2)
  MODELTOOL_TEXT_PROPERTY(Mobile, member::Mobile)
  MODELTOOL_TEXT_PROPERTY(Fax, member::Fax)
  MODELTOOL_TEXT_PROPERTY(Notes, member::Notes)
  int32_t get_ObjectType() override { return otProjectMember; }
  // Tests for an empty text only, so a name made of blanks passes.
  bool Update() override {
    if (text(member::Name).empty())
      RaiseToolError(lastError_, "ProjectMember::Update", "A project member needs a name.");
    return store("ProjectMember::Update");
  }
  std::string GetLastError() override { return lastError_; }
};

// Each entry ties a name and an ID to the member functions; leaving out the second function makes
// the property read-only.
const com::DispatchTable<ProjectMember>& ProjectMember::Table() {
  using M = ProjectMember;
  static const com::DispatchTable<ProjectMember> table{
      com::Property("MemberID", idMemberID, &M::get_MemberID),
      com::Property("Name", idName, &M::get_Name, &M::put_Name),
      com::Property("Role", idRole, &M::get_Role, &M::put_Role),
      com::Property("Organisation", idOrganisation, &M::get_Organisation, &M::put_Organisation),
      com::Property("Email", idEmail, &M::get_Email, &M::put_Email),
      com::Property("Phone1", idPhone1, &M::get_Phone1, &M::put_Phone1),
      com::Property("Phone2", idPhone2, &M::get_Phone2, &M::put_Phone2),
      com::Property("Mobile", idMobile, &M::get_Mobile, &M::put_Mobile),
      com::Property("Fax", idFax, &M::get_Fax, &M::put_Fax),
      com::Property("Notes", idNotes, &M::get_Notes, &M::put_Notes),
      com::Property("ObjectType", idObjectType, &M::get_ObjectType),
      com::Method("Update", idUpdate, &M::Update),
      com::Method("GetLastError", idGetLastError, &M::GetLastError),
  };
  return table;
}

// One glossary entry. The class, one of its properties and a column share the name Term, so the
// column is always written with its namespace, term::Term.
class Term final : public ToolObject<Term, ITerm>, private RowObject {
 public:
  Term(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {}
  static const com::DispatchTable<Term>& Table();

  int32_t get_TermID() override { return static_cast<int32_t>(row_.id); }
  MODELTOOL_TEXT_PROPERTY(Term, term::Term)
  MODELTOOL_TEXT_PROPERTY(Type, term::Type)
  MODELTOOL_TEXT_PROPERTY(Meaning, term::Meaning)
  int32_t get_ObjectType() override { return otTerm; }
  // Type and Meaning may be empty; only the term itself is required.
  bool Update() override {
    if (text(term::Term).empty()) RaiseToolError(lastError_, "Term::Update", "A glossary term needs a name.");
    return store("Term::Update");
  }
  std::string GetLastError() override { return lastError_; }
};

// The alias differs from the T used for PropertyType, but the table is built in the same way,
// once, on the first call.
const com::DispatchTable<Term>& Term::Table() {
  using G = Term;
  static const com::DispatchTable<Term> table{
      com::Property("TermID", idTermID, &G::get_TermID),
      com::Property("Term", idTerm, &G::get_Term, &G::put_Term),
      com::Property("Type", idType, &G::get_Type, &G::put_Type),
      com::Property("Meaning", idMeaning, &G::get_Meaning, &G::put_Meaning),
      com::Property("ObjectType", idObjectType, &G::get_ObjectType),
      com::Method("Update", idUpdate, &G::Update),
      com::Method("GetLastError", idGetLastError, &G::GetLastError),
  };
  return table;
}

}  // namespace

// The loaders differ only in the object class, the interface handed out and the table; these must
// belong together, as the class reads its columns from that table's row.
ComPtr<ITerm> LoadTerm(const ProjectRef& p, int64_t id) {
  return LoadRowObject<Term, ITerm>(p, storage::GlossaryTable(), id);
}

// Builds the object in memory. Nothing is stored here; that happens when the caller runs Update,
// which is also where an empty name is refused.
ComPtr<ITerm> NewTerm(const ProjectRef& p, const std::string& name, const std::string& type) {
  // The returned database is not used. The call is there so that a project already closed is
  // reported now, not after the caller has filled in the object.
  p->database();
  storage::Record row(storage::GlossaryTable());
  // The row must be filled before it is moved into the object below, since it is not to be used
  // afterwards.
  row.setText(term::Term, name);
  row.setText(term::Type, type);
  return ComPtr<ITerm>(new Term(p, std::move(row)));
}

// Uses the definition table, whose columns are the ptype ones that PropertyType reads.
ComPtr<IPropertyType> LoadPropertyType(const ProjectRef& p, int64_t id) {
  return LoadRowObject<PropertyType, IPropertyType>(p, storage::PropertyTypeTable(), id);
}

// Only tag and description are preset; Detail is left for the caller to set before Update.
ComPtr<IPropertyType> NewPropertyType(const ProjectRef& p, const std::string& tag,
                                      const std::string& description) {
  // Asks for the database first, as NewTerm does, so that a closed project fails at once.
  p->database();
  storage::Record row(storage::PropertyTypeTable());
  row.setText(ptype::Property, tag);
  row.setText(ptype::Description, description);
  return ComPtr<IPropertyType>(new PropertyType(p, std::move(row)));
}

ComPtr<IProjectMember> LoadProjectMember(const ProjectRef& p, int64_t id) {
  return LoadRowObject<ProjectMember, IProjectMember>(p, storage::MemberTable(), id);
}

// Presets name and role; the contact fields start without a value from here. As with the other
// two, the row reaches the database through Update.
ComPtr<IProjectMember> NewProjectMember(const ProjectRef& p, const std::string& name,
                                        const std::string& role) {
  p->database();
  storage::Record row(storage::MemberTable());
  row.setText(member::Name, name);
  row.setText(member::Role, role);
  return ComPtr<IProjectMember>(new ProjectMember(p, std::move(row)));
}

}  // namespace valdo::modeltool
