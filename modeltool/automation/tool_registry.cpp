/*
 * Picks the registry keys of the tool's options and add-ins by the bitness named in an environment
 * variable, and reads from the options key whether image frames are saved.
 */
#include "modeltool/tool_registry.h"

#include <cstdlib>
#include <cstring>

#include "platform/win/registry.h"

namespace valdo::modeltool {

bool IsTool64Bit() {
  const char* v = std::getenv(kToolBitnessVariable);
  return v && std::strcmp(v, "1") == 0;
}

std::string ToolOptionsKey() { return IsTool64Bit() ? kToolOptionsKey64 : kToolOptionsKey32; }

std::string AddinsKey() { return IsTool64Bit() ? kAddinsKey64 : kAddinsKey32; }

bool SaveImageFrame() {
  using namespace win;
  try {
    std::string key = ToolOptionsKey();
    if (!registry::KeyExists(Hive::CurrentUser, key)) return false;
    auto value = registry::GetValue(Hive::CurrentUser, key, kSaveImageFrameValue);
    // A key without the value counts as on; a missing key or a registry error counts as off.
    if (!value) return true;
    if (auto* dword = std::get_if<uint32_t>(&value->data)) return *dword != 0;
    if (auto* qword = std::get_if<uint64_t>(&value->data)) return *qword != 0;
    return true;  // a value of another type is not 0
  } catch (const RegistryError&) {
    return false;
  }
}

}  // namespace valdo::modeltool
