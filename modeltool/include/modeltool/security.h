// The administration of a project's user security: the security switch, the RequireLock
// policy, users with their passwords, groups and permissions (security/user_security.h says
// how the tool's security tables hold them). Handed out by IRepository::get_Security for the
// open project.
//
// Every member stores at once, in one transaction; a failure raises com::Error(kToolError)
// with the reason, also kept for GetLastError. Passwords are kept only as salted hashes.
// The switch cannot be turned on before a user with a password exists. Administration is not
// restricted to a user of its own: whoever can open the file can change it, as with any
// project file of the tool.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct ISecurity : com::IDispatch {
  static constexpr com::IID kIID{0x3F4E6C21, 0x8A7B, 0x4D59, {0x9E, 0x3D, 0x51, 0x2C, 0x7B, 0x88, 0x04, 0xA6}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idEnabled = 1, idRequireLock = 2, idAddUser = 3, idSetPassword = 4,
                              idAddGroup = 5, idAddUserToGroup = 6, idGrantUserPermission = 7,
                              idGrantGroupPermission = 8, idGetUserID = 9, idObjectType = 10,
                              idGetLastError = 11 };

  virtual bool get_Enabled() = 0;
  virtual void put_Enabled(bool v) = 0;
  virtual bool get_RequireLock() = 0;
  virtual void put_RequireLock(bool v) = 0;
  // Answers the new user's ID (a GUID text).
  virtual std::string AddUser(const std::string& login, const std::string& firstName,
                              const std::string& surName, const std::string& password) = 0;
  virtual void SetPassword(const std::string& login, const std::string& password) = 0;
  // Answers the new group's ID.
  virtual std::string AddGroup(const std::string& name, const std::string& description) = 0;
  virtual void AddUserToGroup(const std::string& login, const std::string& groupName) = 0;
  // Permission numbers are the tool's (2 user locks, 3 and 7 project options, 33 baselines).
  virtual void GrantUserPermission(const std::string& login, int32_t permission) = 0;
  virtual void GrantGroupPermission(const std::string& groupName, int32_t permission) = 0;
  // "" when there is no such user.
  virtual std::string GetUserID(const std::string& login) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~ISecurity() = default;
};

}  // namespace valdo::modeltool
