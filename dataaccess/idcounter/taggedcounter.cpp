/*
 * Draws a number by reading a tagged value's text, handing it to the caller's function and storing
 * the answer, while the caller gets the text that was read. Draw uses the element it is given and
 * DrawOption first looks up the information package's element; both open their own connection and
 * begin the write transaction before any read. DrawOn does the shared work inside that transaction
 * and leaves the commit to them.
 */
#include "idcounter/taggedcounter.h"

#include "connection/dbconnection.h"
#include "idcounter/drawconnection.h"
#include "idmap/guidfactory.h"
#include "manager/errorhandler.h"
#include "manager/tracelog.h"

namespace tessaly::TaggedCounter {

namespace {

// The information package's element as the options are found by: part of the file format.
constexpr const char* kInfoElementSql =
    "select Object_ID from t_object where Object_Type = 'Package' and Name = '##DorvaneInfo##' "
    "order by Object_ID limit 1";

std::string DrawOn(DbConnection& connection, int32_t elementId, const std::string& tag, const std::string& absentText,
                   const Next& next) {
  // Zero stands for "no such tagged value yet" and selects the insert below.
  int64_t row = 0;
  std::string current = absentText;
  {
    // If an element holds the tag twice, the lowest PropertyID is read, and the update by that key
    // changes the same row.
    DbConnection::Recordset rs = connection.Open(
        "select PropertyID, \"Value\" from t_objectproperties where Object_ID = ? and Property = ? "
        "order by PropertyID limit 1",
        {SqlValue(int64_t{elementId}), SqlValue(tag)});
    if (rs.Next()) {
      row = std::stoll(rs.Text(0));
      current = rs.Text(1);
    }
  }
  // The recordset's scope has ended before next runs and the write follows. With "099" read and
  // "100" answered, "100" is stored and "099" returned.
  std::string stored = next(current);
  if (row)
    connection.Execute("update t_objectproperties set \"Value\" = ? where PropertyID = ?",
                       {SqlValue(stored), SqlValue(row)});
  else
    connection.Execute("insert into t_objectproperties (Object_ID, Property, \"Value\", tl_guid) values (?, ?, ?, ?)",
                       {SqlValue(int64_t{elementId}), SqlValue(tag), SqlValue(stored), SqlValue(GUIDFactory::GetGUID())});
  TraceLog("TaggedCounter::Draw [" + std::to_string(elementId) + "][" + tag + "][" + current + "] -> [" + stored + "]");
  return current;
}

}  // namespace

std::optional<std::string> Draw(int32_t elementId, const std::string& tag, const std::string& absentText,
                                const Next& next) {
  DrawConnection connection;
  if (!connection.get()) return std::nullopt;
  DbTransaction transaction(*connection.get(), kDrawWriterWait);
  // An exception from next or from a statement skips the Commit below, so the number is not taken.
  std::string drawn = DrawOn(*connection.get(), elementId, tag, absentText, next);
  transaction.Commit();
  return drawn;
}

std::optional<std::string> DrawOption(const std::string& name, const std::string& absentText, const Next& next) {
  DrawConnection connection;
  if (!connection.get()) return std::nullopt;
  DbTransaction transaction(*connection.get(), kDrawWriterWait);
  int32_t element = 0;
  {
    DbConnection::Recordset rs = connection.get()->Open(kInfoElementSql);
    if (rs.Next()) element = std::stoi(rs.Text(0));
  }
  if (!element) Raise(kErrObjectNotSet, "The project has no information package");
  std::string drawn = DrawOn(*connection.get(), element, name, absentText, next);
  transaction.Commit();
  return drawn;
}

}  // namespace tessaly::TaggedCounter
