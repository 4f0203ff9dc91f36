/*
 * Turns the rows of the security tables into decisions: who may log in, who holds a lock and
 * whether a write may go ahead. Policies are asked for through the database object, which can
 * answer them from what the current transaction has already read. The Find functions answer
 * nullopt for a miss, while the Require helpers turn a miss into an error for the user. The write
 * guard reads the policy first, then gathers the GUIDs and asks ForeignLock about each one that is
 * not empty.
 */
#include "user_security.h"

#include "modeltool/storage/database.h"
#include "modeltool/storage/values.h"
#include "password_hash.h"

namespace valdo::modeltool::security {
namespace {

using storage::StorageError;

// Answers an empty text when the policy has no row, so callers compare with the one value that
// means "on". assumable lets a server transaction reuse the value read by the previous write, if
// the function accepts that value.
std::string Policy(Database& db, const char* property, bool (*assumable)(std::string_view) = nullptr) {
  if (auto known = db.policyInWrite(property, assumable)) return *known;
  std::string value;
  {
    auto st = db.prepare("select \"Value\" from t_secpolicies where Property = ?");
    st.bind(1, property);
    if (st.step()) value = st.text(0);
  }
  // An empty answer is kept too, so a file without the row is queried only once in a transaction.
  // On a server or outside a transaction this keeps nothing.
  db.keepPolicyInWrite(property, value);
  return value;
}

// On a file, preparing this statement also drops the policies kept for the transaction, so a later
// read in it sees the new value.
void SetPolicy(Database& db, const char* property, const char* value) {
  db.requireWritable();
  db.prepare("insert into t_secpolicies(Property, \"Value\") values(?, ?) "
             "on conflict(Property) do update set \"Value\" = excluded.\"Value\"")
      .bind(1, property)
      .bind(2, value)
      .run();
}

// where becomes part of the SQL text, so it must be a fixed condition with one placeholder;
// outside values go in through key. If several rows match, the one with the lowest rowid is taken.
std::optional<User> ReadUser(Database& db, const char* where, std::string_view key) {
  auto st = db.prepare(std::string("select UserID, UserLogin, FirstName, SurName from t_secuser where ") +
                       where + " order by rowid limit 1");
  st.bind(1, key);
  if (!st.step()) return std::nullopt;
  return User{st.text(0), st.text(1), st.text(2), st.text(3)};
}

User RequireUser(Database& db, std::string_view login) {
  auto user = FindUserByLogin(db, login);
  if (!user) throw StorageError(0, "There is no user with the login \"" + std::string(login) + "\".");
  return *user;
}

std::string RequireGroup(Database& db, std::string_view name) {
  auto st = db.prepare("select GroupID from t_secgroup where GroupName = ? order by rowid limit 1");
  st.bind(1, name);
  if (!st.step()) throw StorageError(0, "There is no group named \"" + std::string(name) + "\".");
  return st.text(0);
}

// sql must take the ID first and the permission second. Both callers pass an insert that ignores
// conflicts, so granting twice succeeds.
void InsertPair(Database& db, const char* sql, const std::string& id, int32_t permission) {
  db.prepare(sql).bind(1, id).bind(2, permission).run();
}

// Security is tested first: when it is off, the message says so even if nobody is logged in.
void RequireSecuritySession(Database& db, std::string_view userId) {
  if (!SecurityEnabled(db))
    throw StorageError(0, "User security is not enabled in this project; user locks are not available.");
  if (userId.empty()) throw StorageError(0, "No user is logged in to this project.");
}

}  // namespace

std::string User::DisplayName() const {
  std::string name = firstName + " " + surName;
  size_t b = name.find_first_not_of(' ');
  if (b == std::string::npos) return login;
  // Trims the blank that joining leaves when one name is empty: " Lee" has b = 1 and its last
  // letter at 3, so 3 characters remain.
  return name.substr(b, name.find_last_not_of(' ') - b + 1);
}

bool SecurityEnabled(Database& db) { return Policy(db, "UserSecurity") == "Enabled"; }

void SetSecurityEnabled(Database& db, bool enabled) {
  if (enabled) {
    // A null password counts as none. Switching security off skips this test.
    auto st = db.prepare("select count(*) from t_secuser where coalesce(Password, '') <> ''");
    st.step();
    if (st.int64(0) == 0)
      throw StorageError(0, "Add a user with a password before user security is switched on; "
                            "otherwise nobody could log in.");
  }
  SetPolicy(db, "UserSecurity", enabled ? "Enabled" : "Disabled");
}

bool RequireLockPolicy(Database& db) { return Policy(db, "RequireLock") == "1"; }

void SetRequireLockPolicy(Database& db, bool required) {
  SetPolicy(db, "RequireLock", required ? "1" : "0");
}

std::string AddUser(Database& db, std::string_view login, std::string_view firstName,
                    std::string_view surName, std::string_view password) {
  db.requireWritable();
  if (login.empty()) throw StorageError(0, "A user needs a login name.");
  if (password.empty()) throw StorageError(0, "A user needs a password.");
  // The lookup ignores letter case, so "ann" is refused when "Ann" exists.
  if (FindUserByLogin(db, login))
    throw StorageError(0, "The login \"" + std::string(login) + "\" is in use already.");
  std::string id = storage::NewGuidText();
  db.prepare("insert into t_secuser(UserID, UserLogin, FirstName, SurName, Password) "
             "values(?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, login)
      .bind(3, firstName)
      .bind(4, surName)
      .bind(5, HashPassword(password))
      .run();
  return id;
}

void SetPassword(Database& db, std::string_view login, std::string_view password) {
  db.requireWritable();
  if (password.empty()) throw StorageError(0, "A user needs a password.");
  // The login is resolved to an ID first, so an unknown login raises an error instead of updating
  // no row.
  User user = RequireUser(db, login);
  db.prepare("update t_secuser set Password = ? where UserID = ?")
      .bind(1, HashPassword(password))
      .bind(2, user.id)
      .run();
}

std::optional<User> FindUserByLogin(Database& db, std::string_view login) {
  return ReadUser(db, "upper(UserLogin) = upper(?)", login);
}

std::optional<User> FindUserById(Database& db, std::string_view userId) {
  return ReadUser(db, "UserID = ?", userId);
}

std::optional<User> CheckLogin(Database& db, std::string_view login, std::string_view password) {
  auto user = FindUserByLogin(db, login);
  if (!user) return std::nullopt;
  auto st = db.prepare("select Password from t_secuser where UserID = ?");
  st.bind(1, user->id);
  // User carries no hash, so it is read separately; a missing row gives an empty text, which
  // VerifyPassword refuses.
  std::string stored = st.step() ? st.text(0) : std::string();
  if (!VerifyPassword(password, stored)) return std::nullopt;
  return user;
}

std::string AddGroup(Database& db, std::string_view name, std::string_view description) {
  db.requireWritable();
  if (name.empty()) throw StorageError(0, "A group needs a name.");
  auto st = db.prepare("select count(*) from t_secgroup where GroupName = ?");
  st.bind(1, name);
  st.step();
  if (st.int64(0) > 0) throw StorageError(0, "The group \"" + std::string(name) + "\" exists already.");
  // st lives until the function returns, so its read is ended here before the insert.
  st.reset();
  std::string id = storage::NewGuidText();
  db.prepare("insert into t_secgroup(GroupID, GroupName, Description) values(?, ?, ?)")
      .bind(1, id)
      .bind(2, name)
      .bind(3, description)
      .run();
  return id;
}

void AddUserToGroup(Database& db, std::string_view login, std::string_view groupName) {
  db.requireWritable();
  // Both names are resolved before the insert, so an unknown one raises with nothing written.
  // Adding a member twice changes nothing.
  User user = RequireUser(db, login);
  std::string group = RequireGroup(db, groupName);
  db.prepare("insert into t_secusergroup(UserID, GroupID) values(?, ?) on conflict do nothing")
      .bind(1, user.id)
      .bind(2, group)
      .run();
}

void GrantUserPermission(Database& db, std::string_view login, int32_t permission) {
  db.requireWritable();
  InsertPair(db, "insert into t_secuserpermission(UserID, PermissionID) values(?, ?) on conflict do nothing",
             RequireUser(db, login).id, permission);
}

void GrantGroupPermission(Database& db, std::string_view groupName, int32_t permission) {
  db.requireWritable();
  InsertPair(db, "insert into t_secgrouppermission(GroupID, PermissionID) values(?, ?) on conflict do nothing",
             RequireGroup(db, groupName), permission);
}

std::optional<LockHolder> ForeignLock(Database& db, std::string_view guid, std::string_view userId) {
  std::string holder, type;
  {
    // A null UserID is read as empty: such a lock is foreign to any logged-in user, but not to an
    // empty userId. With locks by A and B on one GUID, A is told of B.
    auto st = db.prepare("select coalesce(UserID, ''), coalesce(EntityType, '') from t_seclocks "
                         "where EntityID = ? and coalesce(UserID, '') <> ? order by rowid limit 1");
    st.bind(1, guid).bind(2, userId);
    if (!st.step()) return std::nullopt;
    holder = st.text(0);
    type = st.text(1);
  }
  // The holder's user row may be gone; the lock still counts and is reported under a stand-by
  // name.
  auto user = FindUserById(db, holder);
  return LockHolder{holder, type, user ? user->DisplayName() : "Unspecified"};
}

void ApplyUserLock(Database& db, std::string_view guid, std::string_view entityType,
                   std::string_view userId) {
  RequireSecuritySession(db, userId);
  if (auto other = ForeignLock(db, guid, userId))
    throw StorageError(0, "The " + std::string(entityType) + " is locked by " + other->name + ".");
  // A lock the user already holds ends the call here, so applying it again adds no second row.
  auto st = db.prepare("select count(*) from t_seclocks where EntityID = ? and UserID = ?");
  st.bind(1, guid).bind(2, userId);
  st.step();
  if (st.int64(0) > 0) return;
  st.reset();
  // Asked only now, since the paths above write nothing.
  db.requireWritable();
  db.prepare("insert into t_seclocks(UserID, EntityType, EntityID, \"Timestamp\") values(?, ?, ?, ?)")
      .bind(1, userId)
      .bind(2, entityType)
      .bind(3, guid)
      .bind(4, storage::NowText())
      .run();
}

void ReleaseUserLock(Database& db, std::string_view guid, std::string_view userId) {
  RequireSecuritySession(db, userId);
  // Another user's lock raises before the delete; without any lock the delete simply matches no
  // row.
  if (auto other = ForeignLock(db, guid, userId))
    throw StorageError(0, "The " + other->entityType + " is locked by " + other->name +
                              "; only that user can release the lock.");
  db.requireWritable();
  db.prepare("delete from t_seclocks where EntityID = ? and UserID = ?").bind(1, guid).bind(2, userId).run();
}

void CheckWriteAllowed(Database& db, const std::vector<std::string>& guids, std::string_view userId) {
  // The list is copied only if security turns out to be on.
  CheckWriteAllowedOf(db, [&] { return guids; }, userId);
}

void CheckWriteAllowedOf(Database& db, const std::function<std::vector<std::string>()>& guidsOf,
                         std::string_view userId) {
  // Only security off lets a write go unchecked: only that is taken as the last write read it.
  auto off = [](std::string_view value) { return value != "Enabled"; };
  // "Disabled" or a missing row may be assumed from the previous write, and the server then checks
  // it with the begin; if it has changed, the transaction fails. "Enabled" is not assumable, so it
  // takes a read of the current state.
  if (Policy(db, "UserSecurity", off) != "Enabled") return;
  // Comes after the policy test, so whatever work finding the GUIDs takes is spared when security
  // is off.
  const std::vector<std::string> guids = guidsOf();
  if (userId.empty())
    throw StorageError(0, "No user is logged in; this project has user security, so nothing can be "
                          "changed until a user logs in.");
  for (const std::string& guid : guids) {
    // An empty GUID names no entity to look up and is passed over; the first foreign lock found
    // among the others stops the write.
    if (guid.empty()) continue;
    if (auto other = ForeignLock(db, guid, userId))
      throw StorageError(0, "The " + (other->entityType.empty() ? std::string("item") : other->entityType) +
                                " is locked by " + other->name +
                                "; it cannot be changed or deleted until that user releases the lock.");
  }
}

}  // namespace valdo::modeltool::security
