/*
 * Holds the SQL that creates a project's tables and uses it to set up a new project or to check an
 * opened one, in a SQLite file or on a PostgreSQL server. The schema text is written once, in
 * SQLite's dialect; the server's script is derived from it elsewhere and comes in through
 * ServerSchemaSql. CreateSchema runs the script and then leaves a format number: in the file's
 * header, or in the comment of usys_system on a server. CheckSchema reads that same number back
 * after it has found the required tables, so the writing and the reading side must change
 * together.
 */
#include "modeltool/storage/schema.h"

#include <sqlite3.h>

#include <cstdlib>

#include "modeltool/storage/database.h"
#include "modeltool/storage/server_sql.h"

namespace valdo::modeltool::storage {
namespace {

// Column names come from the SQL the library sends; where the library names none, the name is
// ours. Reserved words (Option, Partition, Value, Version, Constraint, Timestamp) are quoted.
const char* const kSchema = R"SQL(
create table t_package (
  Package_ID integer primary key autoincrement,
  Name text,
  Parent_ID integer not null default 0,
  CreatedDate text,
  ModifiedDate text,
  Notes text,
  tl_guid text,
  IsControlled integer not null default 0,
  VCStatus integer not null default 0,
  "Version" text default '1.0',
  TPos integer not null default 0,
  PackageFlags text
);
create index ix_package_parent on t_package(Parent_ID);
create index ix_package_guid on t_package(tl_guid);

create table t_object (
  Object_ID integer primary key autoincrement,
  Object_Type text,
  Diagram_ID integer not null default 0,
  Name text,
  Alias text,
  Author text,
  "Version" text default '1.0',
  Note text,
  Package_ID integer not null default 0,
  Stereotype text,
  StereotypeEx text,
  NType integer not null default 0,
  Status text,
  Phase text default '1.0',
  TPos integer not null default 0,
  Classifier integer not null default 0,
  ParentID integer not null default 0,
  CreatedDate text default (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  ModifiedDate text,
  Backcolor integer default -1,
  BorderStyle integer default 0,
  BorderWidth integer default -1,
  Fontcolor integer default -1,
  Bordercolor integer default -1,
  pdata1 text,
  pdata2 text,
  pdata3 text,
  pdata4 text,
  pdata5 text,
  Style text,
  StyleEx text,
  tl_guid text
);
create index ix_object_parent on t_object(ParentID);
create index ix_object_package on t_object(Package_ID);
create index ix_object_type on t_object(Object_Type);
create index ix_object_guid on t_object(tl_guid);
create index ix_object_pdata1 on t_object(pdata1);

create table t_objectproperties (
  PropertyID integer primary key autoincrement,
  Object_ID integer not null,
  Property text,
  "Value" text,
  Notes text,
  tl_guid text
);
create index ix_objectproperties_object on t_objectproperties(Object_ID, Property);

create table t_objectconstraint (
  ConstraintID integer primary key autoincrement,
  Object_ID integer not null,
  "Constraint" text,
  ConstraintType text,
  Weight integer default 0,
  Notes text,
  Status text,
  HistoryUser text,
  Revision integer not null default 0,
  DateText text
);
create index ix_objectconstraint_object on t_objectconstraint(Object_ID);

create table t_objectresource (
  ResourceID integer primary key autoincrement,
  Object_ID integer not null,
  Resource text,
  Role text,
  Time real default 0,
  Notes text,
  PercentComplete integer default 0,
  DateStart text,
  DateEnd text,
  History text,
  ExpectedHours integer default 0,
  ActualHours integer default 0
);
create index ix_objectresource_object on t_objectresource(Object_ID);

create table t_objectfiles (
  FileID integer primary key autoincrement,
  Object_ID integer not null,
  FileName text,
  Type text,
  Note text,
  FileSize text,
  FileDate text
);
create index ix_objectfiles_object on t_objectfiles(Object_ID);

create table t_objecttests (
  TestID integer primary key autoincrement,
  Object_ID integer not null,
  Test text,
  TestClass integer default 0,
  TestType text,
  Notes text,
  InputData text,
  AcceptanceCriteria text,
  Status text,
  DateRun text,
  Results text,
  RunBy text,
  CheckBy text
);
create index ix_objecttests_object on t_objecttests(Object_ID);

create table t_objectrequires (
  ReqID integer primary key autoincrement,
  Object_ID integer not null,
  Requirement text,
  ReqType text,
  Status text,
  Notes text,
  Stability text,
  Difficulty text,
  Priority text,
  LastUpdate text
);
create index ix_objectrequires_object on t_objectrequires(Object_ID);

create table t_objectproblems (
  ProblemID integer primary key autoincrement,
  Object_ID integer not null,
  Problem text,
  ProblemType text,
  DateReported text,
  Status text,
  ProblemNotes text,
  ReportedBy text,
  ResolvedBy text,
  DateResolved text,
  Priority text,
  Severity text
);
create index ix_objectproblems_object on t_objectproblems(Object_ID);

create table t_objectscenarios (
  ScenarioID integer primary key autoincrement,
  Object_ID integer not null,
  Scenario text,
  ScenarioType text,
  EValue real default 0,
  Notes text,
  tl_guid text,
  XMLContent text
);
create index ix_objectscenarios_object on t_objectscenarios(Object_ID);

create table t_objectdocument (
  Object_ID integer primary key,
  Content text,
  ModifiedDate text
);

create table t_objecttranslation (
  Object_ID integer not null,
  LanguageCode text not null,
  Name text,
  Alias text,
  Note text,
  primary key (Object_ID, LanguageCode)
);

create table t_connector (
  Connector_ID integer primary key autoincrement,
  Name text,
  Direction text,
  Notes text,
  Connector_Type text,
  SubType text,
  SourceCard text,
  SourceAccess text default 'Public',
  SourceRole text,
  DestCard text,
  DestAccess text default 'Public',
  DestRole text,
  Start_Object_ID integer not null default 0,
  End_Object_ID integer not null default 0,
  Stereotype text,
  StereotypeEx text,
  StyleEx text,
  CreatedDate text,
  tl_guid text
);
create index ix_connector_start on t_connector(Start_Object_ID);
create index ix_connector_end on t_connector(End_Object_ID);
create index ix_connector_guid on t_connector(tl_guid);

create table t_connectortag (
  PropertyID integer primary key autoincrement,
  ElementID integer not null,
  Property text,
  "Value" text,
  Notes text,
  tl_guid text
);
create index ix_connectortag_element on t_connectortag(ElementID, Property);

create table t_diagram (
  Diagram_ID integer primary key autoincrement,
  Package_ID integer not null default 0,
  ParentID integer not null default 0,
  Diagram_Type text,
  Name text,
  "Version" text default '1.0',
  Author text,
  ShowDetails integer default 0,
  Notes text,
  Stereotype text,
  MetaType text,
  ExtendedStyle text,
  StyleEx text,
  PDATA text,
  ShowPackageName integer not null default 0,
  Scale integer default 100,
  CreatedDate text,
  ModifiedDate text,
  TPos integer not null default 0,
  tl_guid text
);
create index ix_diagram_package on t_diagram(Package_ID);
create index ix_diagram_parent on t_diagram(ParentID);
create index ix_diagram_guid on t_diagram(tl_guid);

create table t_diagramobjects (
  Instance_ID integer primary key autoincrement,
  Diagram_ID integer not null,
  Object_ID integer not null,
  RectTop integer default 0,
  RectLeft integer default 0,
  RectRight integer default 0,
  RectBottom integer default 0,
  Sequence integer default 0,
  ObjectStyle text
);
create index ix_diagramobjects_diagram on t_diagramobjects(Diagram_ID);

create table t_diagramlinks (
  Instance_ID integer primary key autoincrement,
  DiagramID integer not null,
  ConnectorID integer not null,
  Geometry text,
  Style text,
  Hidden integer default 0
);
create index ix_diagramlinks_diagram on t_diagramlinks(DiagramID);

create table t_attribute (
  ID integer primary key autoincrement,
  Object_ID integer not null,
  Name text,
  Alias text,
  Scope text default 'Public',
  Stereotype text,
  Type text,
  Notes text,
  Pos integer not null default 0,
  Style text,
  StyleEx text,
  "Default" text,
  tl_guid text
);
create index ix_attribute_object on t_attribute(Object_ID);
create index ix_attribute_guid on t_attribute(tl_guid);

create table t_attributetag (
  PropertyID integer primary key autoincrement,
  ElementID integer not null,
  Property text,
  VALUE text,
  Notes text,
  tl_guid text
);
create index ix_attributetag_element on t_attributetag(ElementID);

create table t_operation (
  OperationID integer primary key autoincrement,
  Object_ID integer not null,
  Name text,
  Alias text,
  Scope text default 'Public',
  Type text,
  Stereotype text,
  Notes text,
  Pos integer not null default 0,
  Style text,
  StyleEx text,
  Behaviour text,
  tl_guid text
);
create index ix_operation_object on t_operation(Object_ID);
create index ix_operation_guid on t_operation(tl_guid);

create table t_operationparams (
  OperationID integer not null,
  Name text,
  Type text,
  "Default" text,
  Notes text,
  Pos integer not null default 0,
  Kind text default 'in',
  tl_guid text
);
create index ix_operationparams_operation on t_operationparams(OperationID);

create table t_operationtag (
  PropertyID integer primary key autoincrement,
  ElementID integer not null,
  Property text,
  VALUE text,
  Notes text,
  tl_guid text
);
create index ix_operationtag_element on t_operationtag(ElementID);

create table t_xref (
  XrefID text not null primary key,
  Name text,
  Type text,
  Visibility text,
  Namespace text,
  Requirement text,
  "Constraint" text,
  Behavior text,
  "Partition" text,
  Description text,
  Client text,
  Supplier text,
  Link text
);
create index ix_xref_client on t_xref(Client);
create index ix_xref_type on t_xref(Type);

create table t_propertytypes (
  id integer primary key autoincrement,
  Property text,
  Description text,
  Notes text
);

create table t_genopt (
  AppliesTo text,
  "Option" text
);

create table t_requiretypes (
  Requirement text not null primary key,
  Description text,
  NumericWeight numeric default 1,
  Notes text
);

create table t_statustypes (
  Status text not null primary key,
  Description text
);

create table t_projectroles (
  Role text not null primary key,
  Description text,
  Notes text
);

create table t_testtypes (
  TestType text not null primary key,
  Description text
);

create table t_stereotypes (
  Stereotype text,
  AppliesTo text,
  Description text,
  MFEnabled integer default 0,
  MFPath text,
  Metafile blob,
  Style text,
  tl_guid text,
  VisualType text
);

create table t_trxtypes (
  TRX_ID integer primary key autoincrement,
  Description text,
  NumericWeight integer default 1,
  Notes text,
  TRX text,
  unique (Description, TRX)
);

create table t_document (
  DocID text not null primary key,
  DocName text,
  Notes text,
  Style text,
  ElementID text,
  ElementType text,
  StrContent text,
  BinContent blob,
  DocType text,
  Author text,
  "Version" text,
  IsActive integer,
  Sequence integer default 0,
  DocDate text
);
create index ix_document_element on t_document(ElementID);

create table t_glossary (
  GlossaryID integer primary key autoincrement,
  Term text,
  Type text,
  Meaning text
);

create table t_projectmembers (
  MemberID integer primary key autoincrement,
  Name text,
  Role text,
  Organisation text,
  Phone1 text,
  Phone2 text,
  Mobile text,
  Fax text,
  Email text,
  Notes text
);

create table t_secpolicies (
  Property text not null primary key,
  "Value" text
);

create table t_secuser (
  UserID text not null primary key,
  UserLogin text,
  FirstName text,
  SurName text,
  Department text,
  Password text
);
create unique index ix_secuser_login on t_secuser(UserLogin);

create table t_secgroup (
  GroupID text not null primary key,
  GroupName text,
  Description text
);

create table t_secusergroup (
  UserID text not null,
  GroupID text not null,
  primary key (UserID, GroupID)
);

create table t_secpermission (
  PermissionID integer primary key,
  PermissionName text
);

create table t_secuserpermission (
  UserID text not null,
  PermissionID integer not null,
  primary key (UserID, PermissionID)
);

create table t_secgrouppermission (
  GroupID text not null,
  PermissionID integer not null,
  primary key (GroupID, PermissionID)
);

create table t_seclocks (
  UserID text,
  GroupID text,
  EntityType text,
  EntityID text,
  "Timestamp" text
);
create index ix_seclocks_entity on t_seclocks(EntityID);

create table usys_system (
  Property text not null primary key,
  "Value" text
);

create table tl_lockholders (
  ElementGUID text not null primary key,
  UserName text,
  Machine text,
  ProcessID integer,
  ProcessStart text,
  BackendPID integer,
  BackendStart text
);
)SQL";

// Tables whose absence means the file is not a project at all.
const char* const kRequiredTables[] = {"t_package", "t_object", "t_objectproperties",
                                       "usys_system"};

}  // namespace

// The text is also input for MakeServerSchema, which reads it line by line, so its layout matters.
// A table starts with "create table " at the first character, a column line has exactly two blanks
// before the name, and the type is the next word. A numbered key must continue with " primary key
// autoincrement" right after its type, or the server gets neither a sequence nor a trigger for it.
// A column put on the line of another one would keep its SQLite type and miss its entry among the
// spellings.
const std::string& SchemaSql() {
  // The copy is made on the first call and lives until the program ends, so callers may keep the
  // reference. MakeServerSchema relies on getting a std::string, which it feeds to a string
  // stream.
  static const std::string text(kSchema);
  return text;
}

// On a server the marks of the file's header go into the comment of usys_system.
std::string ServerFormatMark() {
  // CheckSchema compares the first 12 characters, "TLQ1 format " with its closing blank, and reads
  // the number from there; a change of the wording here has to be made there too. The text is
  // pasted between single quotes in CreateSchema, so it must not contain one.
  return "TLQ1 format " + std::to_string(kFormatVersion);
}

// Expects a database without these tables: the script uses plain "create table", not "if not
// exists", so a second run on the same database is refused by the engine at the first table. Both
// branches do the same two things in one transaction, first the tables and then the format mark.
// They differ in the script they run and in the place where the mark is kept.
void CreateSchema(Database& db) {
  if (db.onServer()) {
    // PostgreSQL can roll back the creation of tables, functions and triggers, so the whole script
    // and its mark can stand in one transaction and become visible to other sessions together at
    // the commit.
    Transaction tx(db);
    db.execScript(ServerSchemaSql());
    // The table has to exist before it can carry a comment, hence the order. The statement takes
    // no bound parameters on the server, which is why the mark is joined into the text as a
    // literal. Replacing this comment by hand would remove the format number that CheckSchema
    // looks for.
    db.execScript("comment on table usys_system is '" + ServerFormatMark() + "'");
    tx.commit();
    return;
  }
  // SQLite treats creating tables as part of a transaction, and the two header numbers set below
  // belong to it as well. Keeping them before the commit means that a file never shows the
  // finished tables without its format number, nor the number without the tables.
  Transaction tx(db);
  db.execScript(SchemaSql());
  db.execScript("pragma application_id=" + std::to_string(kApplicationId));
  // The header field read again by CheckSchema. SQLite itself gives it no meaning and starts it at
  // 0, so 0 stands for a database on which no format was ever recorded.
  db.execScript("pragma user_version=" + std::to_string(kFormatVersion));
  tx.commit();
}

// Returns quietly when the database can be opened as a project and throws StorageError otherwise.
// It looks for the tables of kRequiredTables first and for the format afterwards. That order
// matters on a server, where asking for the comment of a usys_system that does not exist is itself
// an error and would hide the clearer message. Nothing is created or upgraded here: a project that
// lacks some other table of the schema passes, and code that uses such a table has to cope with
// that.
void CheckSchema(Database& db) {
  // One statement serves the whole loop, with the table name as its parameter. Both queries
  // compare the name exactly, so the entries of kRequiredTables must be in lower case: that is how
  // the schema writes them and how the server stores unquoted names.
  auto st = db.prepare(db.onServer() ? kServerTableCountSql
                                     : "select count(*) from sqlite_master where type = 'table' and name = ?");
  // The first half of the message is prepared before the loop, which adds the name of the missing
  // table. On a server the path follows "The" without quotes and so has to read as a phrase; a
  // file's path is put in quotes.
  const std::string what = db.onServer() ? "The " + db.path() + " holds no project"
                                         : "\"" + db.path() + "\" is not a project file";
  for (const char* table : kRequiredTables) {
    st.bind(1, table);
    // A count gives one row even when nothing matches, so the result is read without asking
    // whether a row came: 0 means that the table is missing, 1 that it is there.
    st.step();
    bool present = st.int64(0) > 0;
    // The answer is copied to present before this, because the row is gone after the reset. SQLite
    // refuses to bind a parameter on a statement that has been stepped and not reset, so without
    // this line the second table name could not be set.
    st.reset();
    if (!present) throw StorageError(0, what + " (the table " + table + " is missing).");
  }
  // Stays 0 when a server project carries no readable mark. As 0 is not above kFormatVersion, such
  // a project is accepted rather than refused.
  int64_t format = 0;
  if (db.onServer()) {
    // The cast to regclass finds the table through the server's search path and fails for an
    // unknown name; the loop above has already looked for usys_system. The second argument limits
    // the lookup to comments on tables and similar relations.
    auto mark = db.prepare("select obj_description('usys_system'::regclass, 'pg_class')");
    std::string text = mark.step() ? mark.text(0) : std::string();
    // A comment that starts otherwise is ignored and leaves the format at 0. For "TLQ1 format 3"
    // the number begins at offset 12 and atoll gives 3; it stops at the first character that is
    // not a digit, so words added after the number do no harm.
    if (text.rfind("TLQ1 format ", 0) == 0) format = std::atoll(text.c_str() + 12);
  } else {
    auto version = db.prepare("pragma user_version");
    version.step();
    format = version.int64(0);
  }
  // Only a higher number is refused. With a kFormatVersion of 2, for instance, a mark of 3 throws,
  // while 2, 1 and 0 go through. A change that older programs must not open therefore needs a
  // higher kFormatVersion.
  if (format > kFormatVersion)
    throw StorageError(0, "\"" + db.path() + "\" was written by a newer version (format " +
                              std::to_string(format) + "); it cannot be opened here.");
}

}  // namespace valdo::modeltool::storage
