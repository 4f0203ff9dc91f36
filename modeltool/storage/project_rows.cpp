/*
 * Builds the SQL that creates, copies, looks up and deletes project rows spread over several
 * tables and linked by IDs and GUIDs. Deletes work from the leaves inward: a package tree clears
 * its child packages, then its elements and diagrams, and each element clears its own child
 * elements, connectors, diagrams, attributes and operations before its own row goes. Rows found
 * through a GUID must go before the row that holds that GUID. The rest is text handling: the lock
 * mark in a style string, and stereotype lists that are parsed into entries and written out again
 * as a list or as a t_xref description. No function here opens a transaction, so a failure halfway
 * leaves the earlier statements to the caller's rollback.
 */
#include "project_rows.h"

#include <string>

#include "modeltool/storage/database.h"
#include "modeltool/storage/values.h"
#include "tables.h"

namespace valdo::modeltool::storage {
namespace {

// Reads the whole result before returning, so the select is finished when the caller starts
// deleting from the same tables. An empty result gives an empty vector.
std::vector<int64_t> Ids(Database& db, const char* sql, int64_t key) {
  std::vector<int64_t> ids;
  auto st = db.prepare(sql);
  st.bind(1, key);
  while (st.step()) ids.push_back(st.int64(0));
  return ids;
}

// For statements with a single key. SQL that needs the key twice must write ?1 both times, because
// only parameter 1 is bound.
void Run(Database& db, const char* sql, int64_t key) { db.prepare(sql).bind(1, key).run(); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Gives "" both when no row matches and when the stored text is empty, so callers cannot tell the
// two apart.
std::string OneText(Database& db, const char* sql, int64_t key) {
  auto st = db.prepare(sql);
  st.bind(1, key);
  return st.step() ? st.text(0) : std::string();
}

std::vector<std::string> Texts(Database& db, const char* sql, int64_t key) {
  std::vector<std::string> out;
  auto st = db.prepare(sql);
  st.bind(1, key);
  while (st.step()) out.push_back(st.text(0));
  return out;
}

constexpr std::string_view kLockedTrue = "Locked=true;";
constexpr std::string_view kLockedFalse = "Locked=false;";

}  // namespace

int64_t InsertPackageRow(Database& db, std::string_view name, int64_t parentId, int64_t treePos) {
  // Fields not set here stay NULL, and Record::insert leaves those out of the statement so that
  // the column defaults apply.
  Record pkgRow(PackageTable());
  // The GUID and the time are taken once and used for both rows. A second NewGuidText() for the
  // element would break the link between a package and its element.
  std::string guid = NewGuidText();
  std::string now = NowText();
  pkgRow.setText(pkg::Name, std::string(name));
  pkgRow.setInteger(pkg::Parent_ID, parentId);
  pkgRow.setText(pkg::CreatedDate, now);
  pkgRow.setText(pkg::ModifiedDate, now);
  pkgRow.setText(pkg::tl_guid, guid);
  pkgRow.setInteger(pkg::IsControlled, 0);
  pkgRow.setInteger(pkg::VCStatus, 0);
  pkgRow.setText(pkg::Version, "1.0");
  pkgRow.setInteger(pkg::TPos, treePos);
  // Must come before the element is built: insert fills in pkgRow.id, which goes into pdata1 and
  // is the return value.
  pkgRow.insert(db);
  if (parentId != 0) {
    Record el(ObjectTable());
    el.setText(obj::Object_Type, "Package");
    el.setText(obj::Name, std::string(name));
    el.setText(obj::Version, "1.0");
    el.setText(obj::Phase, "1.0");
    // The element lies in the parent package, not in the package it stands for. A package with ID
    // 12 below package 5 gets an element with Package_ID 5 and pdata1 "12".
    el.setInteger(obj::Package_ID, parentId);
    el.setInteger(obj::TPos, treePos);
    el.setInteger(obj::Classifier, 0);
    el.setInteger(obj::ParentID, 0);
    el.setText(obj::CreatedDate, now);
    el.setText(obj::ModifiedDate, now);
    el.setText(obj::pdata1, std::to_string(pkgRow.id));
    el.setText(obj::tl_guid, guid);
    el.insert(db);
  }
  return pkgRow.id;
}

// pdata1 is a text column value, so the ID is bound as decimal text rather than as a number. If
// several elements name the same package, the one with the lowest Object_ID is taken.
int64_t PackageElementId(Database& db, int64_t packageId) {
  auto st = db.prepare(
      "select Object_ID from t_object where pdata1 = ? and Object_Type = 'Package' "
      "order by Object_ID limit 1");
  st.bind(1, std::to_string(packageId));
  return st.step() ? st.int64(0) : 0;
}

// Finds the element by pdata1, as PackageElementId does, but updates each match. The values come
// from the record in memory, so it should hold the new state, including ModifiedDate. A package
// without an element matches nothing and the call has no effect. The GUID is left alone.
void SyncPackageElement(Database& db, const Record& package, std::string_view alias) {
  auto st = db.prepare(
      "update t_object set Name = ?, Note = ?, Package_ID = ?, TPos = ?, \"Version\" = ?, "
      "Alias = ?, ModifiedDate = ? where pdata1 = ? and Object_Type = 'Package'");
  st.bind(1, package.text(pkg::Name))
      .bind(2, package.text(pkg::Notes))
      .bind(3, package.integer(pkg::Parent_ID))
      .bind(4, package.integer(pkg::TPos))
      .bind(5, package.text(pkg::Version))
      .bind(6, alias)
      .bind(7, package.text(pkg::ModifiedDate))
      .bind(8, std::to_string(package.id));
  st.run();
}

std::string ElementGuid(Database& db, int64_t elementId) {
  return OneText(db, "select tl_guid from t_object where Object_ID = ?", elementId);
}

std::string DiagramGuid(Database& db, int64_t diagramId) {
  return OneText(db, "select tl_guid from t_diagram where Diagram_ID = ?", diagramId);
}

// Follows the connector to its start element and returns that element's GUID, not one of the
// connector's own. The inner join gives "" when either row is missing.
std::string ConnectorClientGuid(Database& db, int64_t connectorId) {
  return OneText(db,
                 "select o.tl_guid from t_connector c join t_object o on o.Object_ID = "
                 "c.Start_Object_ID where c.Connector_ID = ?",
                 connectorId);
}

// The recursive part collects the package and its descendants. It uses "union" rather than "union
// all", so an ID already found is not followed again and a loop in Parent_ID still ends. A child
// package's GUID comes back twice, from t_package and from its package element, since that element
// lies inside the tree. The start package's own element lies in its parent, so its GUID comes only
// from t_package.
std::vector<std::string> PackageTreeGuids(Database& db, int64_t packageId) {
  return Texts(db,
               "with recursive tree(id) as (select cast(?1 as bigint) union select p.Package_ID from t_package p "
               "join tree on p.Parent_ID = tree.id) "
               "select tl_guid from t_package where Package_ID in (select id from tree) "
               "union all select tl_guid from t_object where Package_ID in (select id from tree) "
               "union all select tl_guid from t_diagram where Package_ID in (select id from tree)",
               packageId);
}

// Descends by ParentID with the same duplicate-dropping union, and takes the diagrams owned by
// these elements. An unknown ID gives an empty list, because the start ID is only a number until
// the outer selects look it up.
std::vector<std::string> ElementTreeGuids(Database& db, int64_t elementId) {
  return Texts(db,
               "with recursive tree(id) as (select cast(?1 as bigint) union select o.Object_ID from t_object o "
               "join tree on o.ParentID = tree.id) "
               "select tl_guid from t_object where Object_ID in (select id from tree) "
               "union all select tl_guid from t_diagram where ParentID in (select id from tree)",
               elementId);
}

// Clears both the connector's tags and its appearances on diagrams, so that no link row is left
// naming a connector that is gone.
void DeleteConnectorRow(Database& db, int64_t connectorId) {
  Run(db, "delete from t_connectortag where ElementID = ?", connectorId);
  Run(db, "delete from t_diagramlinks where ConnectorID = ?", connectorId);
  Run(db, "delete from t_connector where Connector_ID = ?", connectorId);
}

// The lock row is found through the diagram's GUID, so this must run while the t_diagram row still
// exists.
void DeleteDiagramRow(Database& db, int64_t diagramId) {
  Run(db, "delete from t_seclocks where EntityID = (select tl_guid from t_diagram where Diagram_ID = ?)",
      diagramId);
  Run(db, "delete from t_diagramlinks where DiagramID = ?", diagramId);
  Run(db, "delete from t_diagramobjects where Diagram_ID = ?", diagramId);
  Run(db, "delete from t_diagram where Diagram_ID = ?", diagramId);
}

void DeleteAttributeRow(Database& db, int64_t attributeId) {
  Run(db, "delete from t_attributetag where ElementID = ?", attributeId);
  Run(db, "delete from t_attribute where ID = ?", attributeId);
}

void DeleteOperationRow(Database& db, int64_t operationId) {
  Run(db, "delete from t_operationtag where ElementID = ?", operationId);
  Run(db, "delete from t_operationparams where OperationID = ?", operationId);
  Run(db, "delete from t_operation where OperationID = ?", operationId);
}

// Depth first: child elements go before their parent, while the ParentID link can still be read.
// Each ID list is complete before the loop deletes anything.
void DeleteElementTree(Database& db, int64_t elementId) {
  for (int64_t child : Ids(db, "select Object_ID from t_object where ParentID = ?", elementId))
    DeleteElementTree(db, child);
  // Takes connectors at either end, so other elements lose their connectors to this one too. One
  // that starts and ends here meets both conditions but is still listed once.
  for (int64_t c : Ids(db,
                       "select Connector_ID from t_connector where Start_Object_ID = ?1 or "
                       "End_Object_ID = ?1",
                       elementId))
    DeleteConnectorRow(db, c);
  for (int64_t d : Ids(db, "select Diagram_ID from t_diagram where ParentID = ?", elementId))
    DeleteDiagramRow(db, d);
  for (int64_t a : Ids(db, "select ID from t_attribute where Object_ID = ?", elementId))
    DeleteAttributeRow(db, a);
  for (int64_t o : Ids(db, "select OperationID from t_operation where Object_ID = ?", elementId))
    DeleteOperationRow(db, o);
  Run(db, "delete from t_objectproperties where Object_ID = ?", elementId);
  Run(db, "delete from t_objectconstraint where Object_ID = ?", elementId);
  Run(db, "delete from t_objectresource where Object_ID = ?", elementId);
  Run(db, "delete from t_objectfiles where Object_ID = ?", elementId);
  Run(db, "delete from t_objecttests where Object_ID = ?", elementId);
  Run(db, "delete from t_objectrequires where Object_ID = ?", elementId);
  Run(db, "delete from t_objectproblems where Object_ID = ?", elementId);
  Run(db, "delete from t_objectscenarios where Object_ID = ?", elementId);
  Run(db, "delete from t_objectdocument where Object_ID = ?", elementId);
  Run(db, "delete from t_objecttranslation where Object_ID = ?", elementId);
  // Removes the element from diagrams that remain, including those owned by other elements or
  // packages.
  Run(db, "delete from t_diagramobjects where Object_ID = ?", elementId);
  // This delete and the next one look up the GUID in t_object, so both must stay ahead of the
  // final delete. Afterwards the subselect would find nothing and the rows would remain.
  Run(db, "delete from t_seclocks where EntityID = (select tl_guid from t_object where Object_ID = ?)",
      elementId);
  {
    auto st = db.prepare(
        "delete from t_xref where Client = (select tl_guid from t_object where Object_ID = ?)");
    st.bind(1, elementId).run();
  }
  Run(db, "delete from t_object where Object_ID = ?", elementId);
}

void DeletePackageTree(Database& db, int64_t packageId) {
  // Child packages go first, each removing its own package element, which lies in this package.
  for (int64_t child : Ids(db, "select Package_ID from t_package where Parent_ID = ?", packageId))
    DeletePackageTree(db, child);
  // Top-level elements of the package; their children go with them. Package elements of
  // child packages are gone already with their packages.
  for (int64_t el : Ids(db,
                        "select Object_ID from t_object where Package_ID = ? and ParentID = 0 "
                        "and Object_Type <> 'Package'",
                        packageId))
    DeleteElementTree(db, el);
  // A second pass picks up what the first left: elements in this package whose ParentID is set but
  // whose parent was not deleted with it. An ID in this list may already be gone as the child of
  // an earlier one; its deletes then match no rows.
  for (int64_t el :
       Ids(db, "select Object_ID from t_object where Package_ID = ? and Object_Type <> 'Package'",
           packageId))
    DeleteElementTree(db, el);
  // Diagrams owned by deleted elements are gone by now, so this finds the ones still left in the
  // package.
  for (int64_t d : Ids(db, "select Diagram_ID from t_diagram where Package_ID = ?", packageId))
    DeleteDiagramRow(db, d);
  // The package's own element lies in the parent package, so the passes above do not reach it. A
  // result of 0 means there is none.
  int64_t own = PackageElementId(db, packageId);
  if (own) DeleteElementTree(db, own);
  Run(db, "delete from t_seclocks where EntityID = (select tl_guid from t_package where Package_ID = ?)",
      packageId);
  Run(db, "delete from t_package where Package_ID = ?", packageId);
}

// Compares exactly, with case and closing semicolon, and accepts the mark at any position, not
// only as the first item.
bool StyleHasLock(std::string_view style) {
  return style.find(kLockedTrue) != std::string_view::npos;
}

// Drops each existing lock mark and puts one new mark in front, keeping the other items in order.
// With locked true, "A=1;Locked=false;B=2" becomes "Locked=true;A=1;B=2". An empty style gives
// just the mark.
std::string StyleWithLock(std::string_view style, bool locked) {
  std::string rest;
  size_t pos = 0;
  while (pos < style.size()) {
    size_t end = style.find(';', pos);
    size_t next = end == std::string_view::npos ? style.size() : end + 1;
    // The item keeps its semicolon, so the others are copied back unchanged. Only the last item
    // can lack one, which is why the marks are also compared without it.
    std::string_view item = style.substr(pos, next - pos);
    if (item != kLockedTrue && item != kLockedFalse && item != "Locked=true" &&
        item != "Locked=false")
      rest.append(item);
    pos = next;
  }
  return std::string(locked ? kLockedTrue : kLockedFalse) + rest;
}

std::vector<StereotypeEntry> ParseStereotypeList(std::string_view list) {
  std::vector<StereotypeEntry> out;
  size_t pos = 0;
  // Runs while pos equals the size too, so an empty list or one ending in a comma gives one last
  // empty item, which is skipped. Setting pos to end + 1 then ends the loop.
  while (pos <= list.size()) {
    size_t end = list.find(',', pos);
    if (end == std::string_view::npos) end = list.size();
    std::string_view item = Trim(list.substr(pos, end - pos));
    if (!item.empty()) {
      // Splits at the last "::", so "A::B::c" gives the name "c" and keeps the whole text as the
      // qualified form.
      size_t sep = item.rfind("::");
      if (sep == std::string_view::npos)
        out.push_back({std::string(item), {}});
      else
        out.push_back({std::string(item.substr(sep + 2)), std::string(item)});
    }
    pos = end + 1;
  }
  return out;
}

// FQName follows its own Name directly, since an entry without a profile writes no FQName at all.
std::string StereotypeDescription(const std::vector<StereotypeEntry>& entries) {
  std::string d = "@STEREO;";
  for (const auto& e : entries) {
    d += "Name=" + e.name + ";";
    if (!e.qualified.empty()) d += "FQName=" + e.qualified + ";";
  }
  d += "@ENDSTEREO;";
  return d;
}

void WriteStereotypeRow(Database& db, std::string_view elementGuid,
                        const std::vector<StereotypeEntry>& entries) {
  // An empty list removes the row instead of storing a description with no entries.
  if (entries.empty()) {
    db.prepare("delete from t_xref where Client = ? and Name = 'Stereotypes'")
        .bind(1, elementGuid)
        .run();
    return;
  }
  std::string description = StereotypeDescription(entries);
  auto up = db.prepare("update t_xref set Description = ? where Client = ? and Name = 'Stereotypes'");
  up.bind(1, description).bind(2, elementGuid).run();
  // The row is added only where the update found none; neither needs an answer, so that on a
  // server both go with the commit.
  db.prepare(
        "insert into t_xref(XrefID, Name, Type, Visibility, \"Partition\", Description, Client) "
        "select ?, 'Stereotypes', 'element property', 'Public', '0', ?, ? where not exists "
        "(select 1 from t_xref where Client = ? and Name = 'Stereotypes')")
      .bind(1, NewGuidText())
      .bind(2, description)
      .bind(3, elementGuid)
      .bind(4, elementGuid)
      .run();
}

// Reverses ParseStereotypeList apart from blanks and empty items: " a ,, P::b" is parsed and comes
// back as "a,P::b".
std::string StereotypeListText(const std::vector<StereotypeEntry>& entries) {
  std::string list;
  for (const auto& e : entries) {
    if (!list.empty()) list += ",";
    list += e.qualified.empty() ? e.name : e.qualified;
  }
  return list;
}

}  // namespace valdo::modeltool::storage
