// The manager's user security beyond what the open reads: the flags held since the open, the
// login user's permissions (directly or through a group), the login change through the tool's
// own dialog and the renaming of a project member in every assignment.
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"

namespace tessaly {

namespace {

using GlobalFunctions::EscapeSQLString;

// True when the tool's answer holds a row: a failed or unreadable answer never grants.
bool AnswersARow(const std::string& sql) {
  GlobalFunctions::QueryResult result = GlobalFunctions::QueryXML(sql);
  return result && result.Data().first_child();
}

}  // namespace

bool TLManager::GetEnableUserSecurity() { return Globals().UserSecurityEnabled; }

bool TLManager::GetRequireLockFlag() { return Globals().RequireLockFlag; }

bool TLManager::GetUserPermission(int16_t ID) {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::GetUserPermission", &last_}, false, [&] {
    bool held = true;
    if (g.UserSecurityEnabled) {
      const std::string user = "'" + EscapeSQLString(g.LoginUserID) + "'";
      const std::string permission = std::to_string(ID);
      held = AnswersARow("select PermissionID from t_secuserpermission where UserID = " + user +
                         " and PermissionID = " + permission) ||
             AnswersARow("select * from t_secusergroup, t_secgrouppermission where UserID = " + user +
                         " and t_secusergroup.GroupID = t_secgrouppermission.GroupID and PermissionID = " +
                         permission);
    }
    TraceLog("TLManager::GetUserPermission [" + std::to_string(ID) + "][" + GlobalFunctions::BoolToString(held) + "]");
    last_.Clear();
    return held;
  });
}

bool TLManager::ChangeLoginUser() {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::ChangeLoginUser", &last_}, false, [&] {
    tool::IRepository& repository = Repository();
    repository.put_SuppressSecurityDialog(false);
    if (!repository.ChangeLoginUser("", "")) {
      last_.Set(repository.GetLastError());
      return false;
    }
    loginUserName_.clear();
    GetLoginUserName();
    g.LoginUserID = GetLoginUserID();
    return true;
  });
}

bool TLManager::ChangeMemberName(const std::string& sNameOld, const std::string& sNameNew) {
  return Guard(Handler{"TLManager::ChangeMemberName", &last_}, false, [&] {
    Repository().Execute("update t_objectresource set Resource = '" + EscapeSQLString(sNameNew) +
                         "' where Resource = '" + EscapeSQLString(sNameOld) + "'");
    return true;
  });
}

}  // namespace tessaly
