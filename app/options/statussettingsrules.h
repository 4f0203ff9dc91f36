// StatusSettingsRules: the checks and decisions of the "Status and Initial Values" page,
// without widgets: the hierarchy separator, the status roles, whether a change of the ID
// scheme asks for renumbering, and the counter text a renumbering from 1 starts with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dorvane {

class StatusSettingsRules {
 public:
  StatusSettingsRules() = delete;

  // The sheet's sibling query (code, name) -> the first non-zero answer.
  using SiblingQuery = std::function<intptr_t(int code, const std::string& name)>;

  // 0, or 658 when hierarchy numbering is chosen with a separator that is not one printable
  // ASCII character other than a blank or a digit. An empty separator passes.
  static uint32_t CheckSeparator(bool numbering, bool hierarchy, const std::string& separator);

  // 0, or the message that refuses the roles: 607 for an empty value or a name the types or
  // statuses page lacks (sibling queries 3 and 4), 251 for two equal status roles.
  static uint32_t CheckStatusValues(const std::string& initial, const std::string& reviewed,
                                    const std::string& approved, const std::string& type,
                                    const SiblingQuery& ask);

  // After a click on "ID Numbering" or a scheme button: renumbering is needed when numbering
  // is on and either none was stored or the stored scheme is no longer the checked one.
  static bool RenumberNeeded(bool numbering, int storedScheme, int checkedScheme);

  // A counter of the same width made of zeros and a final "1" ("0042" -> "0001", "" -> "1").
  static std::string ResetCounter(const std::string& counter);
};

}  // namespace dorvane
