// RefInfo: the type list's loader and writer and the maps between type names and stereotypes.
#include <unordered_map>

#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "refdata/refinfo.h"

namespace tessaly {

namespace {

// The entry of the default requirement type's name in the text table.
constexpr int kDefaultTypeNameEntry = 66;

// Notes written in one line with double blanks for line breaks, made one line per item again.
constexpr const char* kSqliteNotesRepair =
    "update t_requiretypes set Notes = replace(Notes, '  ', char(13, 10)) where (Notes like 'Stereotype:_%  %' or "
    "Notes like 'DorvaneLabel:_%  %') and Notes not like '%' || char(13, 10) || '%'";

constexpr const char* kTypesSql = "select requirement, description, notes from t_requiretypes";

}  // namespace

bool RefInfo::GetTypes(DbConnection* connection) {
  GlobalVariables& g = Globals();
  if (!connection && !g.g_Repository) return false;
  return Guard(Handler{"RefInfo::GetTypes", &last_}, false, [&] {
    TextDictionary order;
    GetCollection(connection, kTypeOrderKey, order, PositionListText, last_);
    // The repair has to come before the select, since it changes the Notes column that the select
    // returns.
    if (g.DatabaseType == DbSqlite) {
      TraceLog("RefInfo::GetTypes Replace double space to crlf.");
      // A repaired note contains a line break, which the statement's last condition rules out, so
      // running this at each load does not change the same note twice.
      Repository().Execute(kSqliteNotesRepair);
    }
    ResultRows rows = connection ? DirectRows(*connection, kTypesSql)
                                 : ToolRows(kTypesSql, {"requirement", "description", "notes"}, last_);
    for (const FieldRow& row : rows.rows) {
      auto type = com::MakeCom<RequirementType>();
      type->SetAttributes(row, rows.fromTool, order);
      // The key is the stereotype, not the name: of two rows with one stereotype the first is
      // kept.
      if (types_.HasKey(type->get_Stereotype())) {
        TraceLog("RefInfo::GetTypes AddErrHandler [" + type->get_Stereotype() + "]");
        continue;
      }
      types_.Add(type, type->get_Stereotype());
    }
    // Walks from the end because a removal shifts the entries behind it. The test comes before the
    // decrement, so three entries are visited as 2, 1, 0 and an empty list ends at once.
    if (g.SysMLMode)
      for (size_t i = types_.Count(); i-- > 0;)
        if (types_.At(i).get_Stereotype().find("::") != std::string::npos) types_.RemoveAt(i);
    // Made after the removal, so the maps hold only types that stayed in the list.
    MakeTypeNameStereotypeMap();
    // Worked out again at each load; the loop ends at the first type with the default name.
    g.DefaultTypePresent = false;
    for (size_t i = 0; i < types_.Count() && !g.DefaultTypePresent; ++i)
      g.DefaultTypePresent = types_.At(i).get_Name() == g.LocalizedTextTable[kDefaultTypeNameEntry];
    last_.Clear();
    return true;
  });
}

bool RefInfo::UpdateTypes(DbConnection* connection) {
  return Guard(Handler{"RefInfo::UpdateTypes", &last_}, false, [&] {
    if (!UpdateEntries(types_, connection, &RequirementType::get_Deleted)) return false;
    // The entries may have changed their names or stereotypes, or gone, so the maps are rebuilt
    // before the order is saved.
    MakeTypeNameStereotypeMap();
    std::string text;
    for (size_t i = 0; i < types_.Count(); ++i)
      text += types_.At(i).get_Stereotype() + "=" + std::to_string(types_.At(i).get_Tpos()) + ";";
    // The places are saved by stereotype, the list's key, as in "requirement=1;".
    SetCollection(connection, kTypeOrderKey, text, last_);
    return true;
  });
}

void RefInfo::MakeTypeNameStereotypeMap() {
  typeStereotype_.clear();
  stereotypeType_.clear();
  // Thrown at the first key already in a map, to give up the remaining entries of that type; the
  // loop then goes on with the next type. With two types named "Func", stereotypes "a" and "b",
  // the first yields Func to a and a to Func, while the second stops at its name and "b" gets no
  // entry.
  struct KeyTaken {};
  auto add = [](TypeMap& map, const std::string& key, const std::string& value) {
    if (!map.emplace(key, value).second) throw KeyTaken{};
  };
  for (size_t i = 0; i < types_.Count(); ++i) {
    RequirementType& type = types_.At(i);
    std::string name = type.get_Name();
    const std::string& stereotype = type.get_Stereotype();
    const std::string& key = type.get_TypeKey();
    try {
      add(typeStereotype_, name, stereotype);
      add(stereotypeType_, stereotype, name);
      // Only the way from stereotype to name has aliases. A type whose key and stereotype are both
      // "requirement" is found under "requirement", "Project::Requirement" and "Requirement", yet
      // its name leads to "requirement" alone.
      if (key != stereotype) {
        add(stereotypeType_, key, name);
      } else if (key == "requirement") {
        add(stereotypeType_, "Project::Requirement", name);
        add(stereotypeType_, "Requirement", name);
      }
    } catch (const KeyTaken&) {
      TraceLog("RefInfo::MakeTypeNameStereotypeMap AddErrHandler [" + stereotype + "]");
    }
  }
}

}  // namespace tessaly
