/*
 * Describes the tables of a project as data: table name, key column, then the other columns with
 * their kinds. Each function builds its definition on the first call and returns the same object
 * from then on, so references stay valid and can be shared. The key is passed apart from the list,
 * so position 0 is the first ordinary column. The field enums in tables.h count the same way, so a
 * column inserted, removed or moved here shifts the numbers after it and needs the same change
 * there.
 */
#include "tables.h"

namespace valdo::modeltool::storage {
namespace {
// One-letter names keep the column lists readable; the anonymous namespace keeps them out of other
// source files.
constexpr FieldKind T = FieldKind::Text;
constexpr FieldKind I = FieldKind::Integer;
}  // namespace

// The GUID stands in the middle here, at position 5, not at the end as in several other tables.
// The parent column is Parent_ID, while objects and diagrams spell theirs ParentID.
const TableDef& PackageTable() {
  static const TableDef def("t_package", "Package_ID",
                            {{"Name", T}, {"Parent_ID", I}, {"CreatedDate", T},
                             {"ModifiedDate", T}, {"Notes", T}, {"tl_guid", T},
                             {"IsControlled", I}, {"VCStatus", I}, {"Version", T}, {"TPos", I},
                             {"PackageFlags", T}});
  return def;
}

// There is no pdata4 in the list, so pdata3 is position 18 and pdata5 is 19; the digit in a name
// can't be used to work out a position. The text column is Note, not Notes as elsewhere.
const TableDef& ObjectTable() {
  static const TableDef def(
      "t_object", "Object_ID",
      {{"Object_Type", T}, {"Name", T}, {"Alias", T}, {"Author", T}, {"Version", T},
       {"Note", T}, {"Package_ID", I}, {"Stereotype", T}, {"StereotypeEx", T}, {"Status", T},
       {"Phase", T}, {"TPos", I}, {"Classifier", I}, {"ParentID", I}, {"CreatedDate", T},
       {"ModifiedDate", T}, {"pdata1", T}, {"pdata2", T}, {"pdata3", T}, {"pdata5", T},
       {"Style", T}, {"StyleEx", T}, {"tl_guid", T}});
  return def;
}

// Shares the tag enum with the connector tags, so both lists must keep the same order.
const TableDef& ObjectTagTable() {
  static const TableDef def("t_objectproperties", "PropertyID",
                            {{"Object_ID", I}, {"Property", T}, {"Value", T}, {"Notes", T},
                             {"tl_guid", T}});
  return def;
}

// Differs from the object tags in the name of the owner column, ElementID in place of Object_ID.
// Both stand at position 0, which is tag::Owner.
const TableDef& ConnectorTagTable() {
  static const TableDef def("t_connectortag", "PropertyID",
                            {{"ElementID", I}, {"Property", T}, {"Value", T}, {"Notes", T},
                             {"tl_guid", T}});
  return def;
}

// Revision is a number, whereas DateText is held as text.
const TableDef& ConstraintTable() {
  static const TableDef def("t_objectconstraint", "ConstraintID",
                            {{"Object_ID", I}, {"Constraint", T}, {"ConstraintType", T},
                             {"Notes", T}, {"Status", T}, {"HistoryUser", T}, {"Revision", I},
                             {"DateText", T}});
  return def;
}

// StereotypeEx comes last, at position 12 after tl_guid, and not beside Stereotype at 8.
const TableDef& ConnectorTable() {
  static const TableDef def("t_connector", "Connector_ID",
                            {{"Name", T}, {"Direction", T}, {"Notes", T}, {"Connector_Type", T},
                             {"SourceAccess", T}, {"DestAccess", T}, {"Start_Object_ID", I},
                             {"End_Object_ID", I}, {"Stereotype", T}, {"StyleEx", T},
                             {"CreatedDate", T}, {"tl_guid", T}, {"StereotypeEx", T}});
  return def;
}

// Package_ID and ParentID are separate columns, at positions 0 and 1.
const TableDef& DiagramTable() {
  static const TableDef def(
      "t_diagram", "Diagram_ID",
      {{"Package_ID", I}, {"ParentID", I}, {"Diagram_Type", T}, {"Name", T}, {"Version", T},
       {"Author", T}, {"ShowDetails", I}, {"Notes", T}, {"Stereotype", T}, {"MetaType", T},
       {"ExtendedStyle", T}, {"StyleEx", T}, {"ShowPackageName", I}, {"CreatedDate", T},
       {"ModifiedDate", T}, {"TPos", I}, {"tl_guid", T}});
  return def;
}

// The edges run top, left, right, bottom, at positions 2 to 5. Code that fills them by position
// must keep to that order.
const TableDef& DiagramObjectTable() {
  static const TableDef def("t_diagramobjects", "Instance_ID",
                            {{"Diagram_ID", I}, {"Object_ID", I}, {"RectTop", I},
                             {"RectLeft", I}, {"RectRight", I}, {"RectBottom", I},
                             {"Sequence", I}, {"ObjectStyle", T}});
  return def;
}

// Has the same columns in the same order as the operations; only the table and key names differ.
// That lets feat::Pos, 7, address either table.
const TableDef& AttributeTable() {
  static const TableDef def("t_attribute", "ID",
                            {{"Object_ID", I}, {"Name", T}, {"Alias", T}, {"Scope", T},
                             {"Stereotype", T}, {"Type", T}, {"Notes", T}, {"Pos", I},
                             {"Style", T}, {"tl_guid", T}});
  return def;
}

// A change to this list must be made to the attributes too, since one enum serves both.
const TableDef& OperationTable() {
  static const TableDef def("t_operation", "OperationID",
                            {{"Object_ID", I}, {"Name", T}, {"Alias", T}, {"Scope", T},
                             {"Stereotype", T}, {"Type", T}, {"Notes", T}, {"Pos", I},
                             {"Style", T}, {"tl_guid", T}});
  return def;
}

// Start and end are text, but the time, percentage and hour columns are integers, so they carry no
// fractions.
const TableDef& ResourceTable() {
  static const TableDef def("t_objectresource", "ResourceID",
                            {{"Object_ID", I}, {"Resource", T}, {"Role", T}, {"Notes", T},
                             {"Time", I}, {"PercentComplete", I}, {"DateStart", T},
                             {"DateEnd", T}, {"ExpectedHours", I}, {"ActualHours", I}});
  return def;
}

// The key is spelled in lower case here, unlike the other keys.
const TableDef& PropertyTypeTable() {
  static const TableDef def("t_propertytypes", "id",
                            {{"Property", T}, {"Description", T}, {"Notes", T}});
  return def;
}

// The phone and fax numbers are text, which keeps leading zeros and plus signs.
const TableDef& MemberTable() {
  static const TableDef def("t_projectmembers", "MemberID",
                            {{"Name", T}, {"Role", T}, {"Organisation", T}, {"Email", T},
                             {"Notes", T}, {"Phone1", T}, {"Phone2", T}, {"Mobile", T},
                             {"Fax", T}});
  return def;
}

const TableDef& GlossaryTable() {
  static const TableDef def("t_glossary", "GlossaryID", {{"Term", T}, {"Type", T}, {"Meaning", T}});
  return def;
}

}  // namespace valdo::modeltool::storage
