// The dynamic symbol table of each module, read with nm: a server exports the four component
// entry points, the connector its two functions, and no module anything of its insides.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  std::set<std::string> names;
  std::string command = "nm -D --defined-only --format=posix '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    if (!name.empty()) names.insert(name);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return names;
}

std::set<std::string> Split(const std::string& list) {
  std::set<std::string> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ':');) out.insert(item);
  return out;
}

TEST(ModuleExports, ServersExportOnlyTheComponentEntryPoints) {
  const std::set<std::string> entries{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                      "DllUnregisterServer"};
  for (const std::string& module : Split(SERVER_MODULES)) EXPECT_EQ(DefinedDynamicSymbols(module), entries) << module;
}

TEST(ModuleExports, ConnectorExportsOnlyItsTwoFunctions) {
  EXPECT_EQ(DefinedDynamicSymbols(CONNECTOR_MODULE), (std::set<std::string>{"CloseRepository", "ConnectRepository"}));
}

}  // namespace
