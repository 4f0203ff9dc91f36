// Registry entries and executable files for the connector's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "connector.h"
#include "platform/win/debug_output.h"
#include "platform/win/registry.h"
#include "testsupport/sandbox.h"

namespace quillet::testing {

namespace registry = valdo::win::registry;

// An executable header: "MZ", the PE header offset at 0x3C, then "PE\0\0" and the machine.
inline std::string PeHeader(uint16_t machine, uint32_t offset = 0x80) {
  std::string bytes(0x100, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  size_t at = offset & 0xFFFF;
  bytes.replace(at, 4, std::string("PE\0\0", 4));
  bytes[at + 4] = static_cast<char>(machine & 0xFF);
  bytes[at + 5] = static_cast<char>(machine >> 8);
  return bytes;
}

inline std::string WriteExecutable(const std::string& name, const std::string& bytes) {
  auto path = valdo::testsupport::NewFolder("exe") / name;
  valdo::testsupport::WriteFile(path, bytes);
  return path.string();
}

// Points "TL.App" at the given executable.
inline void RegisterTool(const std::string& executable) {
  std::string clsid = registry::GetString(Hive::ClassesRoot, "TL.App\\CLSID", "").value_or("");
  if (clsid.empty()) {
    clsid = "{8E1D4A72-3B69-4F05-9C2E-71D846A30B5F}";
    registry::SetString(Hive::ClassesRoot, "TL.App\\CLSID", "", clsid);
  }
  registry::SetString(Hive::ClassesRoot, "CLSID\\" + clsid + "\\LocalServer32", "", executable);
}

inline void RegisterAddin(Hive hive, const std::string& name, const std::string& progId,
                          const std::string& key = kAddinsKey32, View view = View::Default) {
  if (progId.empty())
    registry::CreateKey(hive, key + "\\" + name, view);
  else
    registry::SetString(hive, key + "\\" + name, "", progId, view);
}

// No add-in registered, whatever an earlier test of the process left.
inline void ClearAddins() {
  for (auto hive : {Hive::LocalMachine, Hive::CurrentUser})
    for (const char* key : {kAddinsKey32, kAddinsKey64}) registry::DeleteTree(hive, key);
}

class CleanRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearAddins(); }
};

// Debugger-output lines of the connector code linked into the test.
class DebugLines {
 public:
  DebugLines() {
    valdo::win::SetDebugOutputSink([this](std::string_view t) {
      std::lock_guard<std::mutex> g(mutex_);
      lines_.emplace_back(t);
    });
  }
  ~DebugLines() { valdo::win::SetDebugOutputSink({}); }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(mutex_);
    return lines_;
  }
  bool Has(const std::string& line) {
    auto l = Lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace quillet::testing
