#include "lock/lockfunctions.h"

#include <optional>
#include <unordered_map>

#include "connection/dbconnection.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/textfunctions.h"
#include "manager/tracelog.h"
#include "requirement/datetext.h"
#include "tessaly/locks.h"

namespace tessaly::LockFunctions {

namespace {

using GlobalFunctions::BoolToString;
using GlobalFunctions::EscapeSQLString;

// Allocated once and not freed, so no static destructor can remove the map while late callers
// still use it. The optional stays empty until ResetLockCounts, which keeps "not set up" apart
// from "no locks counted".
std::optional<std::unordered_map<std::string, int16_t>>& CountMap() {
  static auto* map = new std::optional<std::unordered_map<std::string, int16_t>>;
  return *map;
}

// Raises instead of creating the map, so a use of the counts before ResetLockCounts shows up as an
// error.
std::unordered_map<std::string, int16_t>& Counts() {
  auto& map = CountMap();
  if (!map) Raise(kErrObjectNotSet);
  return *map;
}

// The result is fixed text because the callers log just before they return true. The last number
// is the count before the change: a nested lock going from 1 to 2 logs 1.
void LogCountLine(std::string_view prefix, const std::string& guid, bool request, int16_t before) {
  TraceLog(std::string(prefix) + guid + "] input=[" + BoolToString(request) + "] sec=[" +
           BoolToString(Globals().UserSecurityEnabled) + "] result=[True] inner status=[" + std::to_string(before) +
           "]");
}

// The text of the first column of the first row; "" when no row came back.
std::string FirstValue(const GlobalFunctions::QueryResult& rows) {
  // An empty stored value also gives "", so a caller that must tell it from a missing row has to
  // test for the row itself.
  if (!rows) return {};
  pugi::xml_node row = rows.Data().first_child();
  return row ? row.first_child().text().get() : std::string();
}

// A parse failure of a lock query is logged under its own text.
bool TryQuery(const std::string& sql, const char* parseLine, GlobalFunctions::QueryResult& out) {
  // Stands outside the try: a failure of the query itself reaches the caller's handler, while a
  // failure to parse its answer becomes false.
  std::string xml = Repository().SQLQuery(sql);
  try {
    out = GlobalFunctions::LoadQueryResult(xml, sql);
    return true;
  } catch (const valdo::com::Error&) {
    TraceLog(parseLine);
    return false;
  }
}

}  // namespace

// Creates the map at the first call and empties it at later ones. Locks already held in the
// repository stay there; just their counts are forgotten.
void ResetLockCounts() {
  auto& map = CountMap();
  if (!map) map.emplace();
  map->clear();
}

int16_t GetLockCount(const std::string& guid) {
  auto& counts = Counts();
  auto it = counts.find(guid);
  return it == counts.end() ? int16_t{0} : it->second;
}

// Zero is stored as absence, matching GetLockCount, so the map does not keep entries for released
// objects.
void SetLockCount(const std::string& guid, int16_t count) {
  auto& counts = Counts();
  if (count == 0)
    counts.erase(guid);
  else
    counts[guid] = count;
}

// True means the count alone settled the request; false means the caller must go to the tool.
// Locking is settled from 1 upwards (1 becomes 2), unlocking at 0 (nothing to do) or from 2
// upwards (2 becomes 1). A first lock at 0 and a last unlock at 1 return false with the count
// unchanged, because the caller sets it once the tool has answered.
bool CheckLockCountStatus(bool lock, const std::string& guid) {
  int16_t n = GetLockCount(guid);
  if (lock) {
    if (n <= 0) return false;
    SetLockCount(guid, static_cast<int16_t>(n + 1));
    LogCountLine("LockFunctions::CheckLockCountStatus INFO1 req GUID =[", guid, true, n);
    return true;
  }
  if (n == 0) {
    LogCountLine("LockFunctions::CheckLockCountStatus WARNING!! duplicate unlock req GUID =[", guid, false, n);
    return true;
  }
  if (n >= 2) {
    SetLockCount(guid, static_cast<int16_t>(n - 1));
    LogCountLine("LockFunctions::CheckLockCountStatus INFO2 req GUID =[", guid, false, n);
    return true;
  }
  return false;
}

bool SetSecurityLock(bool lock, int32_t kind, valdo::com::IDispatch* object) {
  return Guard(Handler{"LockFunctions::SetSecurityLock"}, false, [&] {
    // Without user security every request succeeds before the kind, the object or the counts are
    // looked at.
    if (!Globals().UserSecurityEnabled) return true;
    const char* guidProperty = kind == LockElement   ? "ElementGUID"
                               : kind == LockPackage ? "packageGUID"
                               : kind == LockDiagram ? "DiagramGUID"
                                                     : nullptr;
    if (!guidProperty) return false;
    if (!object) Raise(kErrObjectNotSet);
    std::string guid = valdo::com::GetProperty(object, guidProperty).ToString();
    if (CheckLockCountStatus(lock, guid)) return true;
    if (lock) {
      switch (GetSecurityLockStatus(guid)) {
        case LockStatusLoginUser:
          // The login user held this lock before the count began, so it starts at 2 rather than 1.
          // The matching unlock then drops it to 1 without calling ReleaseUserLock, and the
          // earlier lock survives. A lock obtained below through ApplyUserLock starts at 1 and is
          // released by its matching unlock.
          SetLockCount(guid, 2);
          return true;
        case LockStatusOtherUser:
          SetLockCount(guid, 0);
          return false;
        default:
          break;
      }
      if (valdo::com::CallMethod(object, "ApplyUserLock").ToBool()) {
        SetLockCount(guid, 1);
        return true;
      }
      TraceLog("SetSecurityLock Warning [" + valdo::com::CallMethod(object, "GetLastError").ToString() + "]");
      SetLockCount(guid, 0);
      return false;
    }
    if (valdo::com::CallMethod(object, "ReleaseUserLock").ToBool()) {
      SetLockCount(guid, 0);
      return true;
    }
    TraceLog("LockFunctions::SetSecurityLock Warning [" + valdo::com::CallMethod(object, "GetLastError").ToString() +
             "]");
    // The count stays as it was, so a later unlock tries the release again.
    return false;
  });
}

int16_t GetSecurityLockStatus(const std::string& guid) {
  return Guard(Handler{"LockFunctions::GetSecurityLockStatus"}, int16_t{LockStatusNone}, [&] {
    std::string holder;
    if (DbConnection* direct = Globals().DirectConnection.get()) {
      DbConnection::Recordset rows = direct->Open("select UserID from t_seclocks where EntityID = ?", {guid});
      if (!rows.Next()) return int16_t{LockStatusNone};
      holder = rows.Text(0);
    } else {
      GlobalFunctions::QueryResult rows;
      if (!TryQuery("select UserID from t_seclocks where EntityID = '" + EscapeSQLString(guid) + "'",
                    "LockFunctions::GetSecurityLockStatus XML parse Error", rows))
        return int16_t{LockStatusNone};
      // Tests for the row before reading it, since FirstValue would turn a missing row into "" and
      // the comparison below would then report a holder.
      if (!rows || !rows.Data().first_child()) return int16_t{LockStatusNone};
      holder = FirstValue(rows);
    }
    return holder == Globals().LoginUserID ? int16_t{LockStatusLoginUser} : int16_t{LockStatusOtherUser};
  });
}

// The join needs a matching t_secuser row, so a lock whose UserID is not listed there gives
// "Unspecified", just like an object without a lock.
std::string GetSecurityLockedUser(const std::string& guid) {
  const std::string unspecified = "Unspecified";
  const std::string sql =
      "select t_secuser.FirstName, t_secuser.SurName from t_seclocks, t_secuser where t_seclocks.UserID = "
      "t_secuser.UserID and t_seclocks.EntityID = ";
  return Guard(Handler{"LockFunctions::GetSecurityLockedUser"}, unspecified, [&] {
    if (DbConnection* direct = Globals().DirectConnection.get()) {
      DbConnection::Recordset rows = direct->Open(sql + "?", {guid});
      return rows.Next() ? rows.Text(0) + " " + rows.Text(1) : unspecified;
    }
    GlobalFunctions::QueryResult rows;
    if (!TryQuery(sql + "'" + EscapeSQLString(guid) + "'", "LockFunctions::GetSecurityLockedUser XML parse Error",
                  rows))
      return unspecified;
    pugi::xml_node row = rows ? rows.Data().first_child() : pugi::xml_node();
    if (!row) return unspecified;
    // Relies on the column order of the select: first name, then surname, giving for example "Ann
    // Lee".
    pugi::xml_node first = row.first_child();
    return std::string(first.text().get()) + " " + first.next_sibling().text().get();
  });
}

std::string NoSecurityLockHolder() { return Repository().get_InstanceGUID(); }

bool SetSecurityLockWithNoSecurityProjectConn(bool lock, const std::string& guid) {
  DbConnection* direct = Globals().DirectConnection.get();
  return Guard(Handler{"LockFunctions::SetSecurityLockWithNoSecurityProjectConn"}, false, [&] {
    // Checked inside the guard so that a missing connection is handled like the function's other
    // failures.
    if (!direct) Raise(kErrObjectNotSet);
    // The test and the write share one write transaction, so two users never both take the lock.
    DbTransaction transaction(*direct);
    bool held = direct->Open("select * from t_seclocks where EntityID = ?", {guid}).Next();
    std::string user = NoSecurityLockHolder();
    if (lock) {
      // A lock is refused whoever holds it, this holder included: these locks do not nest.
      if (held) return false;
      direct->Execute("insert into t_seclocks (UserID, EntityType, EntityID, " +
                          GlobalFunctions::QuoteColumnName("Timestamp") + ") values (?, 'Element', ?, " +
                          GlobalFunctions::FormatDateForSQL(NowOleDate()) + ")",
                      {user, guid});
      transaction.Commit();
      return true;
    }
    if (!held) return true;
    int deleted = direct->Execute("delete from t_seclocks where EntityID = ? and UserID = ?", {guid, user});
    transaction.Commit();
    // The delete names the holder as well, so another holder's lock stays in place, no row is
    // deleted and the result is false.
    return deleted > 0;
  });
}

bool SetSecurityLockWithNoSecurityProject(bool lock, const std::string& guid) {
  return Guard(Handler{"LockFunctions::SetSecurityLockWithNoSecurityProject"}, false, [&] {
    const std::string holderSql = "select UserID from t_seclocks where EntityID='" + EscapeSQLString(guid) +
                                  "' and EntityType='Element'";
    GlobalFunctions::QueryResult rows;
    if (!TryQuery(holderSql, "TLManager::SetSecurityLockWithNoSecurityProject XML parse Error", rows))
      return false;
    std::string holder = FirstValue(rows);
    const std::string holderIdentity = NoSecurityLockHolder();
    // The escaped form is for building SQL; comparisons with stored values use the raw
    // holderIdentity.
    std::string user = EscapeSQLString(holderIdentity);
    if (lock) {
      if (!holder.empty()) return false;
      // Test and insert in one statement, so that two users never both take the lock.
      Repository().Execute("insert into t_seclocks (UserID, EntityType, EntityID, " +
                           GlobalFunctions::QuoteColumnName("Timestamp") + ") select '" + user + "', 'Element', '" +
                           EscapeSQLString(guid) + "', " + GlobalFunctions::FormatDateForSQL(NowOleDate()) +
                           " where not exists (select 1 from t_seclocks where EntityID='" + EscapeSQLString(guid) +
                           "' and EntityType='Element')");
      GlobalFunctions::QueryResult after;
      if (!TryQuery(holderSql, "TLManager::SetSecurityLockWithNoSecurityProject XML parse Error", after))
        return false;
      // The insert may have added nothing if another user came first, so the row is read again and
      // its holder decides the result.
      return FirstValue(after) == holderIdentity;
    }
    if (holder.empty()) return true;
    if (holder != holderIdentity) return false;
    Repository().Execute("delete from t_seclocks where EntityID = '" + EscapeSQLString(guid) + "' and UserID = '" +
                         user + "'");
    return true;
  });
}

}  // namespace tessaly::LockFunctions
