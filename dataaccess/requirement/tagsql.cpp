// Requirement: one tag written over the direct connection, every text bound as a parameter.
#include "connection/dbconnection.h"
#include "idmap/guidfactory.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "package/tagcache.h"
#include "platform/text/utf.h"
#include "requirement/requirement.h"

namespace tessaly {

int32_t Requirement::SaveOneTagValue(DbConnection& connection, const std::string& objectId, std::string name,
                                     const std::string& type, const std::string& value) {
  GlobalVariables& g = Globals();
  const bool isId = valdo::text::ToLowerAscii(name) == "id";
  if (isId) name = "id";
  const bool memo = type == "Memo" || name == "RTFDetail" || valdo::text::Utf8ToUtf16(value).size() > kMaxTagValueLength;
  const std::string q = GlobalFunctions::QuoteColumnName("Value");
  const std::string renameId = isId ? "Property='id', " : "";

  if ((ObjStatus & StatusNoNew) || (g.SysMLMode && (name == "id" || name == "text"))) {
    std::string set = memo ? q + "='<memo>', Notes=" + (value.empty() ? "NULL" : "?") : q + "=" + (value.empty() ? "NULL" : "?");
    SqlParams params;
    if (!value.empty()) params.emplace_back(value);
    params.emplace_back(name);
    // SQLite compares texts with their case, where the other databases do not: a stored "ID"
    // must still be found to be renamed.
    const std::string property = isId && g.DatabaseType == DbSqlite ? "lower(Property)=?" : "Property=?";
    int changed = connection.Execute(
        "update t_objectproperties set " + renameId + set + " where Object_ID=" + objectId + " and " + property, params);
    if (changed > 0) return changed;
  }

  const bool oracle = g.DatabaseType == DbOracle;
  const std::string k = oracle ? "PropertyID," : "";
  const std::string s = oracle ? "PROPERTYID_SEQ.NEXTVAL," : "";
  const std::string guid = "'" + GUIDFactory::GetGUID() + "')";
  std::string columns = "insert into t_objectproperties(" + k + "Object_ID, Property, ";
  SqlParams params{name};
  if (!memo && !value.empty()) {
    connection.Execute(columns + q + ", tl_guid) values(" + s + objectId + ",?,?," + guid, {name, value});
  } else if (!memo) {
    connection.Execute(columns + "tl_guid) values(" + s + objectId + ",?," + guid, params);
  } else if (!value.empty()) {
    connection.Execute(columns + q + ", Notes, tl_guid) values(" + s + objectId + ",?,'<memo>',?," + guid, {name, value});
  } else {
    connection.Execute(columns + q + ", tl_guid) values(" + s + objectId + ",?,'<memo>'," + guid, params);
  }
  return 1;
}

}  // namespace tessaly
