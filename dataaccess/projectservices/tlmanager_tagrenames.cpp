// The manager's deletion of a tagged-value definition and the renaming of a user-defined
// attribute: its definition, its option and its tagged value on every requirement (one
// statement when the project names its requirements root, else requirement by requirement).
#include <functional>

#include "manager/sqldialect.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "refdata/tagattribute.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace tessaly {

namespace {

using GlobalFunctions::EscapeSQLString;

// Marks a project string whose requirements root is given by the project string itself.
constexpr std::string_view kDorvaneRootItem = ";DorvaneRoot=";

// The statement that renames the tagged value on every element of the requirement types.
std::string BulkRename(const std::string& oldName, const std::string& newName) {
  const std::string o = "'" + EscapeSQLString(oldName) + "'", n = "'" + EscapeSQLString(newName) + "'";
  const std::string& types = Globals().TargetObjectTypes;
  switch (Globals().DatabaseType) {
    case DbSqlServer:
      return "update t_objectproperties set Property = " + n + " from t_objectproperties inner join t_object on "
             "t_objectproperties.Object_ID = t_object.Object_ID where t_objectproperties.Property = " + o +
             " and t_object.Object_Type in (" + types + ")";
    case DbOracle:
      return "update (select t_objectproperties.Property from t_objectproperties, t_object where "
             "t_objectproperties.Object_ID = t_object.Object_ID and t_objectproperties.Property = " + o +
             " and t_object.Object_Type in (" + types + ")) set Property = " + n;
    case DbPostgres:
      return "update t_objectproperties set Property = " + n + " from t_object where t_objectproperties.Object_ID = "
             "t_object.Object_ID and t_objectproperties.Property = " + o + " and t_object.Object_Type in (" + types + ")";
    case DbSqlite:
      // SQLite updates no join: the elements are a subquery.
      return "update t_objectproperties set Property = " + n + " where Property = " + o +
             " and Object_ID in (select Object_ID from t_object where Object_Type in (" + types + "))";
    default:
      return "update t_objectproperties inner join t_object on t_objectproperties.Object_ID = t_object.Object_ID "
             "set t_objectproperties.Property = " + n + " where t_objectproperties.Property = " + o +
             " and t_object.Object_Type in (" + types + ")";
  }
}

// Walks the child lists below the package: every requirement is handed to visit and its own
// child list walked, every package's child list walked.
void WalkRequirements(_ElementList& list, const std::function<void(_Requirement&)>& visit) {
  for (int32_t i = 0, n = list.Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> item = list.GetAt(i);
    if (auto requirement = item.As<_Requirement>()) {
      visit(*requirement);
      if (auto children = requirement->GetChildList()) WalkRequirements(*children, visit);
    } else if (auto package = item.As<_Package>()) {
      if (auto children = package->GetChildList()) WalkRequirements(*children, visit);
    }
  }
}

}  // namespace

bool TLManager::DeleteTagAttribute(const std::string& tagName) {
  return Guard(Handler{"TLManager::DeleteTagAttribute", nullptr}, false, [&] {
    com::ComPtr<tool::ICollection> definitions = Repository().get_PropertyTypes();
    definitions->Refresh();
    for (int32_t i = 0, n = definitions->get_Count(); i < n; ++i) {
      auto definition = definitions->GetAt(i).As<tool::IPropertyType>();
      if (!definition || definition->get_Tag() != tagName) continue;
      definitions->DeleteAt(i, true);
      TagAttribute::SetAttribute(tagName, "");
      TagAttribute::Remove(tagName);
      break;
    }
    return true;
  });
}

bool TLManager::RenameExtendedAttribute(const std::string& tag, const std::string& oldName) {
  return Guard(Handler{"TLManager::RenameExtendedAttribute", &last_}, false, [&] {
    const std::string newName = ReadOption(tag);
    if (newName.empty()) return false;
    if (newName == oldName) return true;
    TagAttribute::Rename(oldName, newName);
    if (!DeleteTagAttribute(oldName)) Raise(1, "The definition [" + oldName + "] cannot be deleted.");
    DelOption(tag);
    if (!SetOption(tag, newName)) Raise(1, last_.Text());

    com::ComPtr<_Package> root = GetRootPackage();
    if (!root) Raise(kErrObjectNotSet);
    com::ComPtr<_ElementList> top = root->GetChildList();
    if (!top) Raise(kErrObjectNotSet);
    bool renamed = false;
    if (projectPath_.find(kDorvaneRootItem) != std::string::npos) {
      renamed = GuardStep(Handler{"TLManager::RenameExtendedAttribute", nullptr, "ErrHandlerAllRename"},
                          [&] { Repository().Execute(BulkRename(oldName, newName)); });
      if (renamed) WalkRequirements(*top, [](_Requirement& r) { r.Refresh(); });
    }
    if (!renamed)
      WalkRequirements(*top, [&](_Requirement& r) { r.RenameExtendedAttribute(oldName, newName); });
    return true;
  });
}

}  // namespace tessaly
