// What requirements read of the manager's project options: the option texts (ApproveStatus,
// FinishStatus, InitialStatus …) and the category-prefix flag (SetAddCategoryPrefixFlag). The
// manager's option members register their readers here when they load the options; until
// then an option reads "" and the flag false, as in a project that sets none.
#pragma once

#include <functional>
#include <string>

namespace tessaly::ProjectSettings {

struct Readers {
  std::function<std::string(const std::string& name)> option;
  std::function<bool()> addCategoryPrefix;
};

// Replaces the readers; an empty member keeps the default answer.
void SetReaders(Readers readers);

std::string Option(const std::string& name);
bool AddCategoryPrefixFlag();

}  // namespace tessaly::ProjectSettings
