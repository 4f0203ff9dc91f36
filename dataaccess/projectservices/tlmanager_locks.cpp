// The manager's requirement locks (a batch of t_seclocks rows of the login user, named by the
// time it was taken to the second), the project's lock statuses and the project-options lock
// on the information package (the tool's own lock with user security; without it a row that
// is kept alive and counts as abandoned three minutes after its last keep-alive).
#include <cstdio>
#include <set>

#include "connection/dbconnection.h"
#include "idmap/idfuctory.h"
#include "lock/lockfunctions.h"
#include "lock/lockitemlist.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/element.h"
#include "platform/com/variant.h"
#include "requirement/datetext.h"

namespace tessaly {

namespace {

using GlobalFunctions::EscapeSQLString;
using GlobalFunctions::FormatDateForSQL;
using GlobalFunctions::QuoteColumnName;

// The month names of a lock time text, fixed so that the text reads back in every locale.
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// An options lock row not kept alive for this long is abandoned.
constexpr double kAbandonedAfterDays = 3.0 / (24 * 60);

// Now, to the whole second: the lock rows and the lock time text name the same moment.
double NowToTheSecond() {
  valdo::com::DateParts p = valdo::com::OleDateToParts(NowOleDate());
  return valdo::com::OleDateFromParts(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

// "yyyy/mmm/dd hh:mm:ss".
std::string LockTimeText(double oleDate) {
  valdo::com::DateParts p = valdo::com::OleDateToParts(oleDate);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d/%s/%02d %02d:%02d:%02d", p.year, kMonths[(p.month + 11) % 12], p.day,
                p.hour, p.minute, p.second);
  std::string text = buffer;
  text[4] = text[8] = '/';
  text[14] = text[17] = ':';
  return text;
}

// The moment of a lock time text; raises "Type mismatch" for any other text.
double ParseLockTime(const std::string& text) {
  int year = 0, day = 0, hour = 0, minute = 0, second = 0;
  char month[4] = {};
  char rest = 0;
  if (std::sscanf(text.c_str(), "%4d/%3[A-Za-z]/%2d %2d:%2d:%2d%c", &year, month, &day, &hour, &minute, &second,
                  &rest) != 6)
    Raise(kErrTypeMismatch);
  for (int m = 0; m < 12; ++m)
    if (std::string(month) == kMonths[m]) return valdo::com::OleDateFromParts(year, m + 1, day, hour, minute, second);
  Raise(kErrTypeMismatch);
}

// A comma-separated list of IDs written by this code only (integers).
std::string IdList(const std::set<int32_t>& ids) {
  std::string out;
  for (int32_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

GlobalFunctions::QueryResult QueryOrParseError(const std::string& sql, LastError& last, bool& ok) {
  std::string xml = Repository().SQLQuery(sql);
  try {
    ok = true;
    return GlobalFunctions::LoadQueryResult(xml, sql);
  } catch (...) {
    last.Set("XML parse Error");
    ok = false;
    return {};
  }
}

// One statement on the direct connection in a transaction, else through the tool.
void RunLockStatement(const std::string& sql) {
  if (auto connection = Globals().DirectConnection) {
    DbTransaction transaction(*connection);
    connection->Execute(sql);
    transaction.Commit();
  } else {
    Repository().Execute(sql);
  }
}

}  // namespace

std::string TLManager::LockRequirements(const com::Variant& pids) {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::LockRequirements", &last_}, std::string(), [&]() -> std::string {
    std::set<int32_t> pending;
    for (const com::Variant& handle : pids.Array())
      pending.insert(IDFuctory::GetTLID(handle.ToInt32()).ToInt32());
    std::string list = IdList(pending);
    std::string sql =
        "select UserID, Object_ID from t_seclocks, t_object where t_seclocks.EntityID = t_object.tl_guid and "
        "t_object.Object_ID in (" + list + ")";
    TraceLog(sql);
    bool ok = false;
    GlobalFunctions::QueryResult held = QueryOrParseError(sql, last_, ok);
    if (!ok) return {};
    for (pugi::xml_node row : held.Data().children()) {
      if (row.first_child().text().get() != g.LoginUserID) return {};
      pending.erase(row.first_child().next_sibling().text().as_int());
    }
    double now = NowToTheSecond();
    if (pending.empty()) return LockTimeText(now);
    if (g.RequireLockFlag) {
      TraceLog("TLManager::LockRequirements ApplyLock NG [" + std::to_string(pending.size()) + "]");
      return {};
    }
    GlobalFunctions::QueryResult guids =
        QueryOrParseError("select tl_guid from t_object where Object_ID in (" + IdList(pending) + ")", last_, ok);
    if (!ok) return {};
    for (pugi::xml_node row : guids.Data().children()) {
      std::string insert = "insert into t_seclocks(UserID, EntityType, EntityID, " + QuoteColumnName("Timestamp") +
                           ") values('" + EscapeSQLString(g.LoginUserID) + "','Element','" +
                           EscapeSQLString(row.first_child().text().get()) + "'," + FormatDateForSQL(now) + ")";
      TraceLog(insert);
      GuardStep(Handler{"TLManager::LockRequirements", &last_}, [&] { Repository().Execute(insert); });
    }
    return LockTimeText(now);
  });
}

std::string TLManager::UnLockRequirements(const std::string& unlocktarget) {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::UnLockRequirements", &last_}, std::string(), [&] {
    if (unlocktarget.find('/') != std::string::npos) {
      // Only the login user's batch: another user's locks of the same second stay.
      std::string sql = "delete from t_seclocks where " + QuoteColumnName("Timestamp") + "=" +
                        FormatDateForSQL(ParseLockTime(unlocktarget)) + " and UserID = '" +
                        EscapeSQLString(g.LoginUserID) + "'";
      TraceLog(sql);
      Repository().Execute(sql);
      return std::string();
    }
    size_t start = 0;
    while (start <= unlocktarget.size()) {
      size_t comma = unlocktarget.find(',', start);
      std::string part = unlocktarget.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      size_t used = 0;
      int64_t id = 0;
      try {
        id = std::stoll(part, &used);
      } catch (...) {
        Raise(kErrTypeMismatch);
      }
      if (used != part.size()) Raise(kErrTypeMismatch);
      com::ComPtr<tool::IElement> element = Repository().GetElementByID(static_cast<int32_t>(id));
      if (!element->ReleaseUserLock())
        TraceLog("TLManager::LockRequirements ReleaseUserLock NG [" + element->GetLastError() + "]");
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return std::string();
  });
}

com::ComPtr<_LockItemList> TLManager::GetSecurityLockStatuses() {
  auto list = com::MakeCom<LockItemList>();
  list->Load();
  return com::ComPtr<_LockItemList>(list.Get());
}

bool TLManager::GetProjectOptionLock(int16_t iLock) {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::GetProjectOptionLock", nullptr}, false, [&] {
    if (!InfoPackage) Raise(kErrObjectNotSet);
    const std::string guid = InfoPackage->get_PackageGUID();
    InfoPackage = Repository().GetPackageByGuid(guid);
    if (com::ComPtr<tool::IElement> element = InfoPackage->get_Element()) element->Refresh();
    const std::string security = GlobalFunctions::BoolToString(g.UserSecurityEnabled);
    const std::string stamp = QuoteColumnName("Timestamp");
    if (iLock == 2) {
      if (!g.UserSecurityEnabled)
        RunLockStatement("update t_seclocks set " + stamp + " = " + FormatDateForSQL(NowOleDate()) +
                         " where EntityID = '" + EscapeSQLString(guid) + "' and UserID = '" +
                         EscapeSQLString(LockFunctions::NoSecurityLockHolder()) + "'");
      TraceLog("TLManager::GetProjectOptionLock GUID =[" + guid + "] input=[2] sec=[" + security + "]");
      return true;
    }
    const bool take = iLock != 0;
    bool answer = false;
    if (g.UserSecurityEnabled) {
      answer = LockFunctions::SetSecurityLock(take, LockFunctions::LockPackage, InfoPackage.Get());
    } else {
      if (take)
        RunLockStatement("delete from t_seclocks where EntityID = '" + EscapeSQLString(guid) + "' and " + stamp +
                         " < " + FormatDateForSQL(NowOleDate() - kAbandonedAfterDays));
      answer = g.DirectConnection ? LockFunctions::SetSecurityLockWithNoSecurityProjectConn(take, guid)
                                  : LockFunctions::SetSecurityLockWithNoSecurityProject(take, guid);
    }
    TraceLog("TLManager::GetProjectOptionLock GUID =[" + guid + "] input=[" + GlobalFunctions::BoolToString(take) +
             "] sec=[" + security + "] result=[" + GlobalFunctions::BoolToString(answer) + "]");
    return answer;
  });
}

}  // namespace tessaly
