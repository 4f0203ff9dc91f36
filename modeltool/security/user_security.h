// User security of a project file: the policy rows, users, groups, permissions and user locks
// in the tool's security tables, and the checks built on them.
//
// Table use (part of the file format, see storage/FILE-FORMAT.md):
//   t_secpolicies  ('UserSecurity', 'Enabled' | 'Disabled'), ('RequireLock', '1' | '0')
//   t_secuser      UserID (a GUID text), UserLogin (unique, compared without ASCII case),
//                  FirstName, SurName, Password (security/password_hash.h; never the password)
//   t_secgroup, t_secusergroup, t_secuserpermission, t_secgrouppermission
//   t_seclocks     one row per user lock: UserID, EntityType ('Element' | 'Package' |
//                  'Diagram'), EntityID (the entity's GUID), "Timestamp" (local time text)
// Failures are StorageError with a text for the user; callers run writes in a Transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace valdo::modeltool::storage {
class Database;
}

namespace valdo::modeltool::security {

using storage::Database;

// The text the tool reports for a refused login (the data-access library and the main program
// compare it).
inline constexpr const char* kWrongPassword = "WrongPassword";

struct User {
  std::string id;
  std::string login;
  std::string firstName;
  std::string surName;
  // "FirstName SurName" without blanks at the ends; the login when both are empty.
  std::string DisplayName() const;
};

bool SecurityEnabled(Database& db);
// Switching security on needs at least one user with a password, or nobody could log in.
void SetSecurityEnabled(Database& db, bool enabled);
bool RequireLockPolicy(Database& db);
void SetRequireLockPolicy(Database& db, bool required);

// Answers the new user's ID. Refuses an empty login, a login in use (any letter case) and an
// empty password.
std::string AddUser(Database& db, std::string_view login, std::string_view firstName,
                    std::string_view surName, std::string_view password);
void SetPassword(Database& db, std::string_view login, std::string_view password);
std::optional<User> FindUserByLogin(Database& db, std::string_view login);
std::optional<User> FindUserById(Database& db, std::string_view userId);
// The user when login and password match; nullopt otherwise (also for an unknown login).
std::optional<User> CheckLogin(Database& db, std::string_view login, std::string_view password);

std::string AddGroup(Database& db, std::string_view name, std::string_view description);
void AddUserToGroup(Database& db, std::string_view login, std::string_view groupName);
void GrantUserPermission(Database& db, std::string_view login, int32_t permission);
void GrantGroupPermission(Database& db, std::string_view groupName, int32_t permission);

// User locks. holderId is the login user's ID ("" when nobody is logged in).
struct LockHolder {
  std::string userId;
  std::string entityType;
  std::string name;  // the holder's display name, "Unspecified" for an unknown user
};
// The first lock on the GUID held by anybody other than userId.
std::optional<LockHolder> ForeignLock(Database& db, std::string_view guid, std::string_view userId);
// Both raise with the tool's text when security is off, nobody is logged in, or another user
// holds the lock. Applying a lock the user holds already, or releasing one nobody holds,
// changes nothing and succeeds.
void ApplyUserLock(Database& db, std::string_view guid, std::string_view entityType,
                   std::string_view userId);
void ReleaseUserLock(Database& db, std::string_view guid, std::string_view userId);

// The guard of every write through the tool's objects: with security on, a user must be
// logged in and no other user may hold a lock on any of the GUIDs.
void CheckWriteAllowed(Database& db, const std::vector<std::string>& guids,
                       std::string_view userId);
// The same with the GUIDs found only when security is on. In a transaction begun to be run
// again (storage::Transaction's mayRepeat) on a server, security off may be taken as the
// previous write read it, checked by the server with the begin.
void CheckWriteAllowedOf(Database& db, const std::function<std::vector<std::string>()>& guids,
                         std::string_view userId);

}  // namespace valdo::modeltool::security
