#include "requirement/projectsettings.h"

#include "manager/globalvariables.h"
#include "manager/tlmanager.h"

namespace tessaly::ProjectSettings {

namespace {

Readers& Current() {
  static auto* readers = new Readers;
  return *readers;
}

// The open project's options: the special statuses as the manager mirrors them, any other
// option from the option cache of the manager whose project is open.
std::string ProjectOption(const std::string& name) {
  GlobalVariables& g = Globals();
  if (name == "ApproveStatus") return g.SpecialStatuses.Approve;
  if (name == "FinishStatus") return g.SpecialStatuses.Finish;
  if (name == "InitialStatus") return g.SpecialStatuses.Initial;
  return g.ActiveManager ? g.ActiveManager->GetOptionByNameFromCache(name) : std::string();
}

}  // namespace

void SetReaders(Readers readers) { Current() = std::move(readers); }

std::string Option(const std::string& name) {
  const auto& read = Current().option;
  return read ? read(name) : ProjectOption(name);
}

bool AddCategoryPrefixFlag() {
  const auto& read = Current().addCategoryPrefix;
  return read ? read() : Globals().AddCategoryPrefixFlag;
}

}  // namespace tessaly::ProjectSettings
