// The registry reads and writes of the connector: the main program's GetTLPath and
// ReadRegistryString, compiled into the connector as plain functions with the same behaviour,
// and the connector's own SetRegValue. Failures are answered (false) and sent to the debugger
// output with the texts the main program uses; nothing raises.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/registry.h"

namespace quillet {

using valdo::win::Hive;
using valdo::win::View;

// The platform's registry view flag as the debug texts show it (0 or KEY_WOW64_64KEY).
inline constexpr unsigned kKeyWow6464Key = 0x0100;

// Reads one string value into a buffer of 1024 bytes of UTF-16 text: false ("REG Open Error 1")
// when the key cannot be opened, false ("REG Open Error 2") when the value is missing, is not a
// string or does not fit with its terminator. The text ends at its first zero character. The
// empty value name reads the key's default value.
bool ReadRegistryString(Hive root, std::string_view subkey, View view, std::string_view valueName,
                        std::string& text);

// The tool's executable: HKEY_CLASSES_ROOT "TL.App\CLSID", then that class's
// "CLSID\{...}\LocalServer32", with the quotes at both ends removed; true only when a file of
// exactly that name exists.
bool GetTLPath(View view, std::string& path);

// Writes one REG_SZ value into an existing key; the key is never created.
bool SetRegValue(Hive root, std::string_view subkey, std::string_view valueName, std::string_view text);

}  // namespace quillet
