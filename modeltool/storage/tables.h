// The rows the automation objects keep, one TableDef per kind; field enums follow the order
// of the TableDef columns in tables.cpp and must stay in step with it.
#pragma once

#include "record.h"

namespace valdo::modeltool::storage {

namespace pkg {
// The values start at 0 and are positions in the column list, without the key. The enums are
// unscoped, so a field converts to its number without a cast, and the surrounding namespaces keep
// repeated names such as Name and Notes apart.
enum Field { Name, Parent_ID, CreatedDate, ModifiedDate, Notes, tl_guid, IsControlled, VCStatus,
             Version, TPos, PackageFlags };
}
namespace obj {
// Version is 4 here but 8 in pkg, so a field of one namespace must not be used with another
// table's rows.
enum Field { Object_Type, Name, Alias, Author, Version, Note, Package_ID, Stereotype,
             StereotypeEx, Status, Phase, TPos, Classifier, ParentID, CreatedDate, ModifiedDate,
             pdata1, pdata2, pdata3, pdata5, Style, StyleEx, tl_guid };
}
namespace tag {  // t_objectproperties, t_connectortag, t_attributetag, t_operationtag
// Owner is the one field not named after its column, because that name varies: Object_ID for
// object tags, ElementID for connector tags.
enum Field { Owner, Property, Value, Notes, tl_guid };
}
namespace con {  // t_objectconstraint
// Easily confused with conn below: this namespace is for constraints, that one for connectors.
enum Field { Object_ID, Constraint, ConstraintType, Notes, Status, HistoryUser, Revision,
             DateText };
}
namespace conn {  // t_connector
enum Field { Name, Direction, Notes, Connector_Type, SourceAccess, DestAccess, Start_Object_ID,
             End_Object_ID, Stereotype, StyleEx, CreatedDate, tl_guid, StereotypeEx };
}
namespace dia {  // t_diagram
enum Field { Package_ID, ParentID, Diagram_Type, Name, Version, Author, ShowDetails, Notes,
             Stereotype, MetaType, ExtendedStyle, StyleEx, ShowPackageName, CreatedDate,
             ModifiedDate, TPos, tl_guid };
}
namespace dobj {  // t_diagramobjects
enum Field { Diagram_ID, Object_ID, RectTop, RectLeft, RectRight, RectBottom, Sequence,
             ObjectStyle };
}
namespace feat {  // t_attribute and t_operation share these columns
// Adding a field here means adding the column to both AttributeTable and OperationTable, at the
// same position.
enum Field { Object_ID, Name, Alias, Scope, Stereotype, Type, Notes, Pos, Style, tl_guid };
}
namespace res {  // t_objectresource
enum Field { Object_ID, Resource, Role, Notes, Time, PercentComplete, DateStart, DateEnd,
             ExpectedHours, ActualHours };
}
namespace ptype {  // t_propertytypes
enum Field { Property, Description, Notes };
}
namespace term {  // t_glossary
// Type is 1 here and 5 in feat.
enum Field { Term, Type, Meaning };
}
namespace member {  // t_projectmembers
enum Field { Name, Role, Organisation, Email, Notes, Phone1, Phone2, Mobile, Fax };
}

// The returned references point to function-local statics, so callers don't own them.
const TableDef& PackageTable();
const TableDef& ObjectTable();
const TableDef& ObjectTagTable();
const TableDef& ConnectorTagTable();
const TableDef& ConstraintTable();
const TableDef& ConnectorTable();
const TableDef& DiagramTable();
const TableDef& DiagramObjectTable();
const TableDef& AttributeTable();
const TableDef& OperationTable();
const TableDef& ResourceTable();
const TableDef& PropertyTypeTable();
const TableDef& MemberTable();
const TableDef& GlossaryTable();

}  // namespace valdo::modeltool::storage
