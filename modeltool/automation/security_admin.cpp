// The ISecurity object of an open project.
#include "modeltool/security.h"
#include "objects.h"
#include "user_security.h"

namespace valdo::modeltool {
namespace {

using storage::Database;

// Automation object over the project's security functions. It keeps no copy of users, groups or
// settings: getters ask the database through ToolCall, and changes go through Write. Both paths
// are given the same lastError_, which GetLastError hands out.
class Security final : public ToolObject<Security, ISecurity> {
 public:
  explicit Security(ProjectRef project) : project_(std::move(project)) {}
  static const com::DispatchTable<Security>& Table();

  bool get_Enabled() override {
    return ToolCall(lastError_, "Security::Enabled",
                    [&] { return security::SecurityEnabled(project_->database()); });
  }
  // Getter and setter pass the same source name, so a failure names the property but not whether
  // it was read or written.
  void put_Enabled(bool v) override {
    Write("Security::Enabled", [&](Database& db) { security::SetSecurityEnabled(db, v); });
  }
  bool get_RequireLock() override {
    return ToolCall(lastError_, "Security::RequireLock",
                    [&] { return security::RequireLockPolicy(project_->database()); });
  }
  void put_RequireLock(bool v) override {
    Write("Security::RequireLock", [&](Database& db) { security::SetRequireLockPolicy(db, v); });
  }
  std::string AddUser(const std::string& login, const std::string& firstName,
                      const std::string& surName, const std::string& password) override {
    // The body given to Write returns nothing, so the new id leaves it through this captured
    // variable. If the write throws, the exception passes on and no id is returned.
    std::string id;
    Write("Security::AddUser",
          [&](Database& db) { id = security::AddUser(db, login, firstName, surName, password); });
    return id;
  }
  void SetPassword(const std::string& login, const std::string& password) override {
    Write("Security::SetPassword", [&](Database& db) { security::SetPassword(db, login, password); });
  }
  std::string AddGroup(const std::string& name, const std::string& description) override {
    std::string id;
    Write("Security::AddGroup", [&](Database& db) { id = security::AddGroup(db, name, description); });
    return id;
  }
  // Both sides are named by login and group name, not by the ids that AddUser and AddGroup return.
  void AddUserToGroup(const std::string& login, const std::string& groupName) override {
    Write("Security::AddUserToGroup",
          [&](Database& db) { security::AddUserToGroup(db, login, groupName); });
  }
  // The permission number is handed on as it came; this class does not check its range.
  void GrantUserPermission(const std::string& login, int32_t permission) override {
    Write("Security::GrantUserPermission",
          [&](Database& db) { security::GrantUserPermission(db, login, permission); });
  }
  void GrantGroupPermission(const std::string& groupName, int32_t permission) override {
    Write("Security::GrantGroupPermission",
          [&](Database& db) { security::GrantGroupPermission(db, groupName, permission); });
  }
  std::string GetUserID(const std::string& login) override {
    return ToolCall(lastError_, "Security::GetUserID", [&] {
      auto user = security::FindUserByLogin(project_->database(), login);
      // An unknown login gives an empty string instead of an error, so callers have to test for
      // it.
      return user ? user->id : std::string();
    });
  }
  int32_t get_ObjectType() override { return otSecurity; }
  // Read without ToolCall, so that asking for the last error does not itself touch it.
  std::string GetLastError() override { return lastError_; }

 private:
  // The one way by which this class changes the project; a new setter should use it too, so that
  // its failures reach lastError_ under their source name.
  template <class F>
  void Write(const char* source, F&& body) {
    WriteAtomically(*project_, lastError_, source, body);
  }

  ProjectRef project_;
  std::string lastError_;
};

const com::DispatchTable<Security>& Security::Table() {
  using S = Security;
  // Built on the first call and shared by all Security objects; entries with a getter alone are
  // read-only to automation clients.
  static const com::DispatchTable<Security> table{
      com::Property("Enabled", idEnabled, &S::get_Enabled, &S::put_Enabled),
      com::Property("RequireLock", idRequireLock, &S::get_RequireLock, &S::put_RequireLock),
      com::Method("AddUser", idAddUser, &S::AddUser),
      com::Method("SetPassword", idSetPassword, &S::SetPassword),
      com::Method("AddGroup", idAddGroup, &S::AddGroup),
      com::Method("AddUserToGroup", idAddUserToGroup, &S::AddUserToGroup),
      com::Method("GrantUserPermission", idGrantUserPermission, &S::GrantUserPermission),
      com::Method("GrantGroupPermission", idGrantGroupPermission, &S::GrantGroupPermission),
      com::Method("GetUserID", idGetUserID, &S::GetUserID),
      com::Property("ObjectType", idObjectType, &S::get_ObjectType),
      com::Method("GetLastError", idGetLastError, &S::GetLastError),
  };
  return table;
}

}  // namespace

// The class is local to this source file, so other code can create it only here and sees just the
// interface.
ComPtr<ISecurity> MakeSecurity(const ProjectRef& p) { return ComPtr<ISecurity>(new Security(p)); }

}  // namespace valdo::modeltool
