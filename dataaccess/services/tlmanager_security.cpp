// The manager's side of the tool's user security: the security and RequireLock flags, the
// login user's ID, the login change with a name and password, the login user's lock count.
#include "connection/dbconnection.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"

namespace tessaly {

namespace {

// The first field of the first record of a statement on the direct connection ("" for none).
std::string FirstValue(DbConnection& connection, const char* sql) {
  DbConnection::Recordset rows = connection.Open(sql);
  return rows.Next() ? rows.Text(0) : std::string();
}

}  // namespace

bool TLManager::GetEnableUserSecurityStatus(bool readFromDatabase) {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::GetEnableUserSecurityStatus", &last_}, false, [&] {
    bool enabled = false;
    if (!g.DirectConnection || !readFromDatabase)
      enabled = Repository().get_IsSecurityEnabled();
    else
      enabled = FirstValue(*g.DirectConnection, "select value from t_secpolicies where property = 'UserSecurity'") ==
                "Enabled";
    last_.Clear();
    TraceLog("TLManager::GetEnableUserSecurityStatus STATUS [" + GlobalFunctions::BoolToString(enabled) + "]");
    return enabled;
  });
}

bool TLManager::GetSecurityPolicyRequireLockStatus() {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::GetSecurityPolicyRequireLockStatus", &last_}, false, [&] {
    // Asks the tool, not the flag of the previous open: the open reads this before it sets
    // UserSecurityEnabled.
    if (!GetEnableUserSecurityStatus(true)) return false;
    std::string value;
    if (g.DirectConnection) {
      value = FirstValue(*g.DirectConnection, "select value from t_secpolicies where property = 'RequireLock'");
    } else {
      std::string sql = "select " + GlobalFunctions::QuoteColumnName("Value") +
                        " from t_secpolicies where property = 'RequireLock'";
      std::string xml = Repository().SQLQuery(sql);
      GlobalFunctions::QueryResult result;
      try {
        result = GlobalFunctions::LoadQueryResult(xml, sql);
      } catch (...) {
        TraceLog("TLManager::GetSecurityPolicyRequireLockStatus XML parse Error");
        last_.Set("XML parse Error");
        return false;
      }
      value = result.Data().first_child().first_child().text().get();
    }
    last_.Clear();
    return value == "1";
  });
}

std::string TLManager::GetLoginUserID() {
  return Guard(Handler{"TLManager::GetLoginUserID", &last_}, std::string(), [&] {
    if (!Globals().UserSecurityEnabled) return std::string();
    std::string id = Repository().GetCurrentLoginUser(true);
    TraceLog("TLManager::GetLoginUserID STATUS 1 [" + id + "]");
    return id;
  });
}

bool TLManager::ChangeLoginUserEx(const std::string& Name, const std::string& Password) {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::ChangeLoginUserEx", &last_}, false, [&] {
    tool::IRepository& repository = Repository();
    repository.put_SuppressSecurityDialog(true);
    bool accepted = false;
    try {
      accepted = repository.ChangeLoginUser(Name, Password);
    } catch (...) {
      repository.put_SuppressSecurityDialog(false);
      throw;
    }
    repository.put_SuppressSecurityDialog(false);
    if (!accepted) {
      last_.Set(repository.GetLastError());
      return false;
    }
    loginUserName_.clear();
    GetLoginUserName();
    g.LoginUserID = GetLoginUserID();
    return true;
  });
}

void TLManager::OutputLogSecurityLock() {
  GlobalVariables& g = Globals();
  GuardStep(Handler{"TLManager::OutputLogSecurityLock", nullptr}, [&] {
    if (!g.DirectConnection || g.LoginUserID.empty()) return;
    // The user ID is bound, as a text of at most 40 characters.
    DbConnection::Recordset rows = g.DirectConnection->Open("select count(*) from t_seclocks where UserID = ?",
                                                            {g.LoginUserID.substr(0, 40)});
    std::string count = rows.Next() ? rows.Text(0) : "0";
    TraceLog("TLManager::OutputLogSecurityLock [" + g.LoginUserID + "][" + count + "]");
  });
}

}  // namespace tessaly
