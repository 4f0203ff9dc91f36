// Tests, file entries and issues of an element.
#include "element_entries_rows.h"
#include "modeltool/element_entries.h"
#include "objects.h"
#include "project_rows.h"
#include "row_object.h"

namespace valdo::modeltool {
namespace {

// Shorthand for the field lists below. Dates are declared as text too: a test's DateRun and an
// issue's two dates go through dateOf and setDate, while a file entry's date and size are offered
// as plain text properties.
constexpr storage::FieldKind T = storage::FieldKind::Text;
constexpr storage::FieldKind I = storage::FieldKind::Integer;

namespace test {
// The enumerators are positions in the field list of TestTable: Object_ID is 0, Test is 1 and
// CheckBy is 11. A field added to one must go in at the same place in the other, or the properties
// after it read and write a neighbour's column. Each table's enum has a namespace of its own
// because names such as Object_ID occur in all three.
enum Field { Object_ID, Test, TestClass, TestType, Notes, InputData, AcceptanceCriteria, Status,
             DateRun, Results, RunBy, CheckBy };
}
namespace file {
enum Field { Object_ID, FileName, Type, Note, FileSize, FileDate };
}
namespace issue {
enum Field { Object_ID, Problem, ProblemType, ReportedBy, DateReported, DateResolved,
             ProblemNotes };
}

// TestID is given apart from the field list, so it has no position in the enum and is read as
// row_.id. The static is built at the first call and kept until the program ends, so the returned
// reference stays good for the records made from it.
const storage::TableDef& TestTable() {
  static const storage::TableDef def(
      "t_objecttests", "TestID",
      {{"Object_ID", I}, {"Test", T}, {"TestClass", I}, {"TestType", T}, {"Notes", T},
       {"InputData", T}, {"AcceptanceCriteria", T}, {"Status", T}, {"DateRun", T},
       {"Results", T}, {"RunBy", T}, {"CheckBy", T}});
  return def;
}

const storage::TableDef& FileTable() {
  static const storage::TableDef def("t_objectfiles", "FileID",
                                     {{"Object_ID", I}, {"FileName", T}, {"Type", T},
                                      {"Note", T}, {"FileSize", T}, {"FileDate", T}});
  return def;
}

const storage::TableDef& IssueTable() {
  static const storage::TableDef def("t_objectproblems", "ProblemID",
                                     {{"Object_ID", I}, {"Problem", T}, {"ProblemType", T},
                                      {"ReportedBy", T}, {"DateReported", T},
                                      {"DateResolved", T}, {"ProblemNotes", T}});
  return def;
}

// What every entry of an element shares: its owner, its save behind the owner's user lock.
class EntryRow : protected RowObject {
 protected:
  using RowObject::RowObject;
  int32_t owner() const { return int32(0); }  // Object_ID is the first field of every entry
  // The unnamed flag is not looked at: either way the guard is one GUID, looked up from the
  // Object_ID in the row. The entry tables have no GUID field of their own that could serve.
  std::vector<std::string> guardGuids(storage::Database& db, bool) override {
    return {storage::ElementGuid(db, owner())};
  }
};

// Wraps one row of t_objecttests as an ITest object. EntryRow is inherited privately, so callers
// see the interface and not the row helpers behind the property macros. Changed properties reach
// the table through Update.
class Test final : public ToolObject<Test, ITest>, private EntryRow {
 public:
  Test(ProjectRef p, storage::Record row) : EntryRow(std::move(p), std::move(row)) {}
  static const com::DispatchTable<Test>& Table();

  // The key is 64 bits wide in the row and 32 in the interface, so it reads back unchanged only up
  // to 2147483647. The same holds for FileID and IssueID.
  int32_t get_TestID() override { return static_cast<int32_t>(row_.id); }
  int32_t get_ParentID() override { return owner(); }
  MODELTOOL_TEXT_PROPERTY(Name, test::Test)
  MODELTOOL_INT_PROPERTY(Class, test::TestClass)
  MODELTOOL_TEXT_PROPERTY(Type, test::TestType)
  MODELTOOL_TEXT_PROPERTY(Notes, test::Notes)
  MODELTOOL_TEXT_PROPERTY(Input, test::InputData)
  MODELTOOL_TEXT_PROPERTY(AcceptanceCriteria, test::AcceptanceCriteria)
  MODELTOOL_TEXT_PROPERTY(Status, test::Status)
  com::Variant get_DateRun() override { return dateOf(test::DateRun); }
  void put_DateRun(const com::Variant& v) override { setDate(test::DateRun, v); }
  MODELTOOL_TEXT_PROPERTY(Results, test::Results)
  MODELTOOL_TEXT_PROPERTY(RunBy, test::RunBy)
  MODELTOOL_TEXT_PROPERTY(CheckedBy, test::CheckBy)
  int32_t get_ObjectType() override { return otTest; }
  // The name is checked here and not in NewTest or the setter, so an object may be without a name
  // until it is saved. store follows with no else, so the check relies on RaiseToolError not
  // returning.
  bool Update() override {
    if (text(test::Test).empty()) RaiseToolError(lastError_, "Test::Update", "A test needs a name.");
    return store("Test::Update");
  }
  std::string GetLastError() override { return lastError_; }

 private:
  // A test is a duplicate when owner, name and class all match. With "Login" of class 0 already on
  // element 7, another "Login" of class 0 there is refused, while one of class 1, or one on
  // element 8, is not. The type plays no part.
  void afterStore(storage::Database& db, bool) override {
    refuseDuplicate(db, {test::Object_ID, test::Test, test::TestClass},
                    "A test \"" + text(test::Test) + "\" of this class");
  }
};

const com::DispatchTable<Test>& Test::Table() {
  using X = Test;
  // Ties each published name and its id to the accessors. An entry with a getter alone is
  // read-only: TestID, ParentID and ObjectType cannot be set, so a caller cannot move a test to
  // another element through this table. A new property needs its line here as well as its
  // accessors in the class.
  static const com::DispatchTable<Test> table{
      com::Property("TestID", idTestID, &X::get_TestID),
      com::Property("ParentID", idParentID, &X::get_ParentID),
      com::Property("Name", idName, &X::get_Name, &X::put_Name),
      com::Property("Class", idClass, &X::get_Class, &X::put_Class),
      com::Property("Type", idType, &X::get_Type, &X::put_Type),
      com::Property("Notes", idNotes, &X::get_Notes, &X::put_Notes),
      com::Property("Input", idInput, &X::get_Input, &X::put_Input),
      com::Property("AcceptanceCriteria", idAcceptanceCriteria, &X::get_AcceptanceCriteria,
                    &X::put_AcceptanceCriteria),
      com::Property("Status", idStatus, &X::get_Status, &X::put_Status),
      com::Property("DateRun", idDateRun, &X::get_DateRun, &X::put_DateRun),
      com::Property("Results", idResults, &X::get_Results, &X::put_Results),
      com::Property("RunBy", idRunBy, &X::get_RunBy, &X::put_RunBy),
      com::Property("CheckedBy", idCheckedBy, &X::get_CheckedBy, &X::put_CheckedBy),
      com::Property("ObjectType", idObjectType, &X::get_ObjectType),
      com::Method("Update", idUpdate, &X::Update),
      com::Method("GetLastError", idGetLastError, &X::GetLastError),
  };
  return table;
}

class File final : public ToolObject<File, IFile>, private EntryRow {
 public:
  File(ProjectRef p, storage::Record row) : EntryRow(std::move(p), std::move(row)) {}
  static const com::DispatchTable<File>& Table();

  int32_t get_FileID() override { return static_cast<int32_t>(row_.id); }
  int32_t get_ParentID() override { return owner(); }
  MODELTOOL_TEXT_PROPERTY(Name, file::FileName)
  MODELTOOL_TEXT_PROPERTY(Type, file::Type)
  MODELTOOL_TEXT_PROPERTY(Notes, file::Note)
  MODELTOOL_TEXT_PROPERTY(Size, file::FileSize)
  MODELTOOL_TEXT_PROPERTY(FileDate, file::FileDate)
  int32_t get_ObjectType() override { return otFile; }
  // As with a test, an empty name is turned away before anything is stored.
  bool Update() override {
    if (text(file::FileName).empty()) RaiseToolError(lastError_, "File::Update", "A file entry needs a name.");
    return store("File::Update");
  }
  std::string GetLastError() override { return lastError_; }

 private:
  // Owner and file name alone make the key, so two entries "plan.txt" on one element clash even
  // when their types differ.
  void afterStore(storage::Database& db, bool) override {
    refuseDuplicate(db, {file::Object_ID, file::FileName}, "A file entry \"" + text(file::FileName) + "\"");
  }
};

const com::DispatchTable<File>& File::Table() {
  using X = File;
  static const com::DispatchTable<File> table{
      com::Property("FileID", idFileID, &X::get_FileID),
      com::Property("ParentID", idParentID, &X::get_ParentID),
      com::Property("Name", idName, &X::get_Name, &X::put_Name),
      com::Property("Type", idType, &X::get_Type, &X::put_Type),
      com::Property("Notes", idNotes, &X::get_Notes, &X::put_Notes),
      com::Property("Size", idSize, &X::get_Size, &X::put_Size),
      com::Property("FileDate", idFileDate, &X::get_FileDate, &X::put_FileDate),
      com::Property("ObjectType", idObjectType, &X::get_ObjectType),
      com::Method("Update", idUpdate, &X::Update),
      com::Method("GetLastError", idGetLastError, &X::GetLastError),
  };
  return table;
}

// Wraps one row of t_objectproblems. Unlike Test and File it has no afterStore of its own, so this
// class adds no check against two issues of the same name on one element.
class Issue final : public ToolObject<Issue, IIssue>, private EntryRow {
 public:
  Issue(ProjectRef p, storage::Record row) : EntryRow(std::move(p), std::move(row)) {}
  static const com::DispatchTable<Issue>& Table();

  int32_t get_IssueID() override { return static_cast<int32_t>(row_.id); }
  int32_t get_ParentID() override { return owner(); }
  MODELTOOL_TEXT_PROPERTY(Name, issue::Problem)
  MODELTOOL_TEXT_PROPERTY(Type, issue::ProblemType)
  MODELTOOL_TEXT_PROPERTY(Person, issue::ReportedBy)
  com::Variant get_Date1() override { return dateOf(issue::DateReported); }
  // Date1 is the date reported and Date2 the date resolved. The two differ only in the field they
  // pass on, so swapping them would compile and silently exchange the columns.
  void put_Date1(const com::Variant& v) override { setDate(issue::DateReported, v); }
  com::Variant get_Date2() override { return dateOf(issue::DateResolved); }
  void put_Date2(const com::Variant& v) override { setDate(issue::DateResolved, v); }
  MODELTOOL_TEXT_PROPERTY(Notes, issue::ProblemNotes)
  int32_t get_ObjectType() override { return otIssue; }
  bool Update() override {
    if (text(issue::Problem).empty()) RaiseToolError(lastError_, "Issue::Update", "An issue needs a name.");
    return store("Issue::Update");
  }
  std::string GetLastError() override { return lastError_; }
};

const com::DispatchTable<Issue>& Issue::Table() {
  using X = Issue;
  // Person is published for the ReportedBy field and Name for Problem: the names here are those of
  // the interface, not of the columns.
  static const com::DispatchTable<Issue> table{
      com::Property("IssueID", idIssueID, &X::get_IssueID),
      com::Property("ParentID", idParentID, &X::get_ParentID),
      com::Property("Name", idName, &X::get_Name, &X::put_Name),
      com::Property("Type", idType, &X::get_Type, &X::put_Type),
      com::Property("Person", idPerson, &X::get_Person, &X::put_Person),
      com::Property("Date1", idDate1, &X::get_Date1, &X::put_Date1),
      com::Property("Date2", idDate2, &X::get_Date2, &X::put_Date2),
      com::Property("Notes", idNotes, &X::get_Notes, &X::put_Notes),
      com::Property("ObjectType", idObjectType, &X::get_ObjectType),
      com::Method("Update", idUpdate, &X::Update),
      com::Method("GetLastError", idGetLastError, &X::GetLastError),
  };
  return table;
}

// A new entry row of the owner with its name and type in the given fields.
storage::Record NewEntryRow(const ProjectRef& p, const storage::TableDef& def, int64_t owner, int nameField,
                            const std::string& name, int typeField, const std::string& type) {
  // Called for its effect alone, with the result dropped. It comes first so that, if it throws, no
  // record has been made.
  p->database();
  storage::Record row(def);
  // The bare 0 is Object_ID in all three enums, as in EntryRow::owner. Moving that field would
  // break both places.
  row.setInteger(0, owner);
  // The positions come from the caller because the tables differ: name and type are fields 1 and 3
  // for a test, but 1 and 2 for a file entry or an issue. An empty name is accepted here and
  // refused at Update.
  row.setText(nameField, name);
  row.setText(typeField, type);
  return row;
}

}  // namespace

ComPtr<com::IDispatch> LoadTest(const ProjectRef& p, int64_t id) {
  return LoadRowObject<Test, ITest>(p, TestTable(), id);
}

ComPtr<com::IDispatch> NewTest(const ProjectRef& p, int64_t owner, const std::string& name,
                               const std::string& type) {
  storage::Record row = NewEntryRow(p, TestTable(), owner, test::Test, name, test::TestType, type);
  // The class is part of the duplicate check in afterStore, so a new test starts with a definite 0
  // rather than a field never set.
  row.setInteger(test::TestClass, 0);
  // The record is moved into the object, so every default must be set before this line.
  return ComPtr<ITest>(new Test(p, std::move(row)));
}

ComPtr<com::IDispatch> LoadFile(const ProjectRef& p, int64_t id) {
  return LoadRowObject<File, IFile>(p, FileTable(), id);
}

ComPtr<com::IDispatch> NewFile(const ProjectRef& p, int64_t owner, const std::string& name,
                               const std::string& type) {
  // Owner, name and type are the only fields filled. Size, date and notes are left for the caller
  // to set before Update.
  return ComPtr<IFile>(new File(p, NewEntryRow(p, FileTable(), owner, file::FileName, name, file::Type, type)));
}

ComPtr<com::IDispatch> LoadIssue(const ProjectRef& p, int64_t id) {
  return LoadRowObject<Issue, IIssue>(p, IssueTable(), id);
}

ComPtr<com::IDispatch> NewIssue(const ProjectRef& p, int64_t owner, const std::string& name,
                                const std::string& type) {
  return ComPtr<IIssue>(
      new Issue(p, NewEntryRow(p, IssueTable(), owner, issue::Problem, name, issue::ProblemType, type)));
}

}  // namespace valdo::modeltool
