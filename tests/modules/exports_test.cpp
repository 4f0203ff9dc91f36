// The dynamic symbol table of each module, read with nm: a server exports the component entry
// points, an add-in of the modelling tool DllInstall besides, the connector its two functions,
// the message library its nine, the office extension its factory, and no module anything of
// its insides.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

using Names = std::set<std::string>;

Names DefinedDynamicSymbols(const std::string& path) {
  Names names;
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

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, ':');) out.push_back(item);
  return out;
}

// Module path -> the kind of module it is.
std::map<std::string, std::string> Modules() {
  std::map<std::string, std::string> modules;
  for (const std::string& entry : Split(MODULES)) {
    size_t eq = entry.rfind('=');
    modules[std::filesystem::weakly_canonical(entry.substr(0, eq)).string()] = entry.substr(eq + 1);
  }
  return modules;
}

const Names kServer{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"};

Names With(Names names, const Names& more) {
  names.insert(more.begin(), more.end());
  return names;
}

TEST(ModuleExports, EveryModuleExportsOnlyItsEntryPoints) {
  const std::map<std::string, Names> expected{
      {"server", kServer},
      {"installable", With(kServer, {"DllInstall"})},
      {"connector", {"CloseRepository", "ConnectRepository"}},
      {"messages",
       {"SetTargetProjectGUID", "FindTargetInstance", "UpdateRequirement", "SelectRequirement", "CloseMessage",
        "SetForeground", "FindTargetInstanceByPrefix", "SendLineMessage", "SelectRequirementEx"}},
      {"office", {"component_getFactory"}},
  };
  for (const auto& [path, kind] : Modules()) {
    ASSERT_TRUE(expected.count(kind)) << kind;
    EXPECT_EQ(DefinedDynamicSymbols(path), expected.at(kind)) << path;
  }
}

TEST(ModuleExports, TheTableNamesEveryModuleOfTheBuild) {
  const std::map<std::string, std::string> modules = Modules();
  int seen = 0;
  for (const std::string& folder : Split(MODULE_FOLDERS))
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".so") continue;
      ++seen;
      EXPECT_TRUE(modules.count(std::filesystem::canonical(entry.path()).string())) << entry.path();
    }
  EXPECT_GT(seen, 0);
}

}  // namespace
