// User security on a project file, set up through the modelling tool as its administrator sets
// it up: users who may change requirements (permissions 2, 3 and 7), security turned on.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "platform/com/factory.h"

namespace dorvane::testing {

// Each login becomes a user named after it ("one": One User) with the password; answers the
// users' IDs, in the order of the logins.
inline std::vector<std::string> AddEditingUsers(const std::string& file, const std::vector<std::string>& logins,
                                                const std::string& password = "pw") {
  auto admin = valdo::com::CreateInstance<valdo::modeltool::IRepository>(valdo::modeltool::kProgIdRepository);
  std::vector<std::string> ids;
  if (!admin->OpenFile(file)) return ids;
  auto security = admin->get_Security();
  for (const std::string& login : logins) {
    std::string first = login;
    if (!first.empty()) first[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
    security->AddUser(login, first, "User", password);
    for (int permission : {2, 3, 7}) security->GrantUserPermission(login, permission);
  }
  security->put_Enabled(true);
  for (const std::string& login : logins) ids.push_back(security->GetUserID(login));
  admin->Exit();
  return ids;
}

}  // namespace dorvane::testing
