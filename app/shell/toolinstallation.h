// The modelling tool as installed on this computer: its executable, its bitness and the root
// of its per-user registry options, each found once and kept.
//
// The executable is the local server registered for "TL.App" (HKEY_CLASSES_ROOT
// "TL.App\CLSID", then "CLSID\{...}\LocalServer32"), looked up in the default registry view
// first and then in the 64-bit one. The tool is the 64-bit build when that executable's
// header names the x64 machine; a missing or unreadable executable counts as 32-bit.
// The application object owns the one instance (Instance()); tests may make their own.
// User-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/registry.h"

namespace dorvane {

// The registry view flag of the platform (KEY_WOW64_64KEY), as the log shows it.
inline constexpr uint32_t kKeyWow6464Key = 0x0100;

class ToolInstallation {
 public:
  static ToolInstallation& Instance();

  // The tool's executable; "" when none is registered or the file is missing.
  const std::string& GetCachedTLPath();
  // The tool is the 64-bit build.
  bool Is64BitTL();
  // "Software\Valdo Systems\TL64\TL\" (64-bit tool) or "Software\Valdo Systems\TL400\TL\"
  // followed by the sub-key.
  std::string GetTLRegistryPath(std::string_view subKey);
  // The tool's per-user options key (its sub-key "OPTIONS").
  std::string ToolOptionsKey() { return GetTLRegistryPath("OPTIONS"); }

  // One look-up of the executable with the registry access flags (0 or kKeyWow6464Key).
  static bool GetTLPath(uint32_t flags, std::string& path);
  // One string value of at most 1024 bytes (as UTF-16 with its terminator): false with
  // "REG Open Error 1" when the key cannot be opened, "REG Open Error 2" when the value cannot
  // be read.
  static bool ReadRegistryString(valdo::win::Hive root, std::string_view subKey, uint32_t flags,
                                 std::string_view valueName, std::string& text);

 private:
  std::optional<std::string> path_;
  uint8_t bitness_ = 0;  // 0 unknown, 32 or 64
};

}  // namespace dorvane
