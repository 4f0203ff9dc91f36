// Registry entries of add-ins and the log of the test add-ins (tests/test_addin.cpp).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "modeltool/tool_registry.h"
#include "platform/win/registry.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {

// Registers an add-in for the tool; an empty ProgID leaves the key without a default value.
inline void RegisterAddin(win::Hive hive, const std::string& name, const std::string& progId,
                          const std::string& addinsKey = kAddinsKey32) {
  std::string key = addinsKey + "\\" + name;
  if (progId.empty())
    win::registry::CreateKey(hive, key);
  else
    win::registry::SetString(hive, key, "", progId);
}

inline void SetExcludeAddins(const std::string& list, const std::string& optionsKey = kToolOptionsKey32) {
  win::registry::SetString(win::Hive::CurrentUser, optionsKey, kExcludeAddinsValue, list);
}

// No add-in registered and no ExcludeAddins, whatever an earlier test of the process left.
inline void ClearAddinRegistrations() {
  for (auto hive : {win::Hive::LocalMachine, win::Hive::CurrentUser})
    for (const char* key : {kAddinsKey32, kAddinsKey64}) win::registry::DeleteTree(hive, key);
  for (const char* key : {kToolOptionsKey32, kToolOptionsKey64})
    win::registry::DeleteValue(win::Hive::CurrentUser, key, kExcludeAddinsValue);
}

// Points the test add-ins at a log file of this test and reads it back; starts without
// registered add-ins.
class AddinLog {
 public:
  AddinLog() : path_(testsupport::NewFolder("addinlog") / "log.txt") {
    ClearAddinRegistrations();
    setenv("VALDO_TEST_ADDIN_LOG", path_.c_str(), 1);
  }
  ~AddinLog() { unsetenv("VALDO_TEST_ADDIN_LOG"); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace valdo::modeltool::testing
