// Requirement: one tag written over the direct connection, every text bound as a parameter.
#include <optional>

#include "connection/dbconnection.h"
#include "idmap/guidfactory.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "package/tagcache.h"
#include "platform/text/utf.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace {

bool IsIdName(const std::string& name) { return valdo::text::ToLowerAscii(name) == "id"; }

bool IsMemo(const std::string& name, const std::string& type, const std::string& value) {
  return type == "Memo" || name == "RTFDetail" || valdo::text::Utf8ToUtf16(value).size() > kMaxTagValueLength;
}

// The tags as the rows of a derived table (property, value and, with guids, a new GUID each for
// an insert). A list of values: the server plans it at a fraction of the cost of a union of
// one select per tag, and it plans it again at every save.
SqlCommand TagRows(const std::vector<std::pair<std::string, std::string>>& tags, bool guids) {
  SqlCommand rows{"(values ", {}};
  for (const auto& [name, value] : tags) {
    if (rows.params.size() > 0) rows.sql += ", ";
    rows.sql += guids ? "(?, ?, ?)" : "(?, ?)";
    rows.params.emplace_back(name);
    rows.params.emplace_back(value);
    if (guids) rows.params.emplace_back(GUIDFactory::GetGUID());
  }
  rows.sql += guids ? ") as v(property, value, guid)" : ") as v(property, value)";
  return rows;
}

}  // namespace

std::optional<SqlCommand> Requirement::TagUpdateCommand(const std::string& objectId, std::string name,
                                                        const std::string& type, const std::string& value) const {
  GlobalVariables& g = Globals();
  const bool isId = IsIdName(name);
  if (isId) name = "id";
  if (!(ObjStatus & StatusNoNew) && !(g.SysMLMode && (name == "id" || name == "text"))) return std::nullopt;
  const bool memo = IsMemo(name, type, value);
  const std::string q = GlobalFunctions::QuoteColumnName("Value");
  const std::string renameId = isId ? "Property='id', " : "";
  std::string set = memo ? q + "='<memo>', Notes=" + (value.empty() ? "NULL" : "?") : q + "=" + (value.empty() ? "NULL" : "?");
  SqlParams params;
  if (!value.empty()) params.emplace_back(value);
  params.emplace_back(name);
  // SQLite and PostgreSQL compare texts with their case, where the other databases do not: a
  // stored "ID" must still be found to be renamed.
  const bool caseSensitive = g.DatabaseType == DbSqlite || g.DatabaseType == DbPostgres;
  const std::string property = isId && caseSensitive ? "lower(Property)=?" : "Property=?";
  return SqlCommand{"update t_objectproperties set " + renameId + set + " where Object_ID=" + objectId + " and " + property,
                    std::move(params)};
}

bool Requirement::IsPlainTagUpdate(const std::string& name, const std::string& type, const std::string& value) const {
  return !IsIdName(name) && !IsMemo(name, type, value);
}

std::optional<SqlCommand> Requirement::PlainTagsUpdateCommand(
    const std::string& objectId, const std::vector<std::pair<std::string, std::string>>& tags, bool answered) const {
  if (tags.empty()) return std::nullopt;
  const std::string q = GlobalFunctions::QuoteColumnName("Value");
  SqlCommand rows = TagRows(tags, false);
  // An empty value is stored as NULL, as the update of one tag stores it.
  return SqlCommand{"update t_objectproperties set " + q + " = nullif(v.value, '') from " + rows.sql +
                        " where t_objectproperties.Object_ID = " + objectId +
                        " and t_objectproperties.Property = v.property" +
                        (answered ? " returning t_objectproperties.Property" : ""),
                    std::move(rows.params)};
}

SqlCommand Requirement::PlainTagsInsertCommand(const std::string& objectId,
                                               const std::vector<std::pair<std::string, std::string>>& tags) const {
  const std::string q = GlobalFunctions::QuoteColumnName("Value");
  SqlCommand rows = TagRows(tags, true);
  // An empty value is stored as NULL, as the insert of one tag stores it.
  return SqlCommand{"insert into t_objectproperties(Object_ID, Property, " + q + ", tl_guid) select " + objectId +
                        ", v.property, nullif(v.value, ''), v.guid from " + rows.sql +
                        " where not exists (select 1 from t_objectproperties p where p.Object_ID = " + objectId +
                        " and p.Property = v.property)",
                    std::move(rows.params)};
}

SqlCommand Requirement::TagInsertCommand(const std::string& objectId, std::string name, const std::string& type,
                                         const std::string& value) const {
  if (IsIdName(name)) name = "id";
  const bool memo = IsMemo(name, type, value);
  const std::string q = GlobalFunctions::QuoteColumnName("Value");
  const bool oracle = Globals().DatabaseType == DbOracle;
  const std::string k = oracle ? "PropertyID," : "";
  const std::string s = oracle ? "PROPERTYID_SEQ.NEXTVAL," : "";
  const std::string guid = "'" + GUIDFactory::GetGUID() + "')";
  std::string columns = "insert into t_objectproperties(" + k + "Object_ID, Property, ";
  if (!memo && !value.empty()) return {columns + q + ", tl_guid) values(" + s + objectId + ",?,?," + guid, {name, value}};
  if (!memo) return {columns + "tl_guid) values(" + s + objectId + ",?," + guid, {name}};
  if (!value.empty())
    return {columns + q + ", Notes, tl_guid) values(" + s + objectId + ",?,'<memo>',?," + guid, {name, value}};
  return {columns + q + ", tl_guid) values(" + s + objectId + ",?,'<memo>'," + guid, {name}};
}

int32_t Requirement::SaveOneTagValue(DbConnection& connection, const std::string& objectId, std::string name,
                                     const std::string& type, const std::string& value) {
  if (std::optional<SqlCommand> update = TagUpdateCommand(objectId, name, type, value)) {
    int changed = connection.Execute(update->sql, update->params);
    if (changed > 0) return changed;
  }
  SqlCommand insert = TagInsertCommand(objectId, name, type, value);
  connection.Execute(insert.sql, insert.params);
  return 1;
}

}  // namespace tessaly
