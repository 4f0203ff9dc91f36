// The two registry readers of module Init.
//
// Neither raises: a key that cannot be opened, a value that cannot be read (missing, of
// another type, longer than the reader's buffer) or a failing registry gives the default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/registry.h"

namespace tessaly {

// A string value below root (buffer of 1024 characters; the text up to the first NUL), or
// defaultText.
std::string GetRegistryString(valdo::win::Hive root, std::string_view subKey, std::string_view valueName,
                              std::string_view defaultText);

// A raw byte value below HKEY_CURRENT_USER (buffer of 64 bytes) into bytes; true when it was
// read and is not empty.
bool GetRegistryBinary(std::string_view subKey, std::string_view valueName, std::vector<uint8_t>& bytes);

}  // namespace tessaly
