// A member dropped on a requirement: assigned in a role unless it already holds that role
// there (name and role compared exactly). A member holding another role gets a second entry.
#pragma once

#include <cstdint>
#include <string>

namespace tessaly {
struct _Requirement;
}

namespace dorvane {

struct MemberAssignment {
  enum class Outcome { NoList, Already, Assigned, Failed };
  Outcome outcome = Outcome::NoList;
  int32_t entry = 0;  // the entry's handle (Already, Assigned)
};

MemberAssignment AssignMember(tessaly::_Requirement& requirement, const std::string& name, const std::string& role);

}  // namespace dorvane
