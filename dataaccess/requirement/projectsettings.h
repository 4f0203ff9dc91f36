// What requirements read of the manager's project options: the option texts (ApproveStatus,
// FinishStatus, InitialStatus as the manager mirrors them, any other from the option cache of
// the manager whose project is open, "" without one) and the category-prefix flag
// (SetAddCategoryPrefixFlag). Tests may replace either reader.
#pragma once

#include <functional>
#include <string>

namespace tessaly::ProjectSettings {

struct Readers {
  std::function<std::string(const std::string& name)> option;
  std::function<bool()> addCategoryPrefix;
};

// Replaces the readers; an empty member reads the open project.
void SetReaders(Readers readers);

std::string Option(const std::string& name);
bool AddCategoryPrefixFlag();

}  // namespace tessaly::ProjectSettings
