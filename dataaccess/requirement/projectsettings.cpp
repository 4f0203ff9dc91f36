#include "requirement/projectsettings.h"

namespace tessaly::ProjectSettings {

namespace {

Readers& Current() {
  static auto* readers = new Readers;
  return *readers;
}

}  // namespace

void SetReaders(Readers readers) { Current() = std::move(readers); }

std::string Option(const std::string& name) {
  const auto& read = Current().option;
  return read ? read(name) : std::string();
}

bool AddCategoryPrefixFlag() {
  const auto& read = Current().addCategoryPrefix;
  return read && read();
}

}  // namespace tessaly::ProjectSettings
