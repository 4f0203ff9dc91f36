/*
 * Reads string and binary registry values within fixed size limits. A missing or oversized value
 * and a RegistryError all end alike, in the default text or in false.
 */
#include "manager/registryreaders.h"

namespace tessaly {

namespace win = valdo::win;

namespace {
// Includes the terminator: a value of size 1023 is returned, one of 1024 gives the default.
constexpr size_t kStringBufferChars = 1024;
constexpr size_t kBinaryBufferBytes = 64;
}  // namespace

std::string GetRegistryString(win::Hive root, std::string_view subKey, std::string_view valueName,
                              std::string_view defaultText) {
  try {
    std::optional<std::string> value = win::registry::GetString(root, subKey, valueName);
    // The value and its terminator must fit the buffer.
    if (!value || value->size() + 1 > kStringBufferChars) return std::string(defaultText);
    return value->substr(0, value->find('\0'));
  } catch (const win::RegistryError&) {
    return std::string(defaultText);
  }
}

bool GetRegistryBinary(std::string_view subKey, std::string_view valueName, std::vector<uint8_t>& bytes) {
  try {
    std::optional<win::RegistryValue> value = win::registry::GetValue(win::Hive::CurrentUser, subKey, valueName);
    if (!value || value->type != win::ValueType::Binary) return false;
    const auto& data = std::get<std::vector<uint8_t>>(value->data);
    // An empty value counts as missing; 64 bytes pass and 65 do not. The caller's vector is
    // assigned only after these tests.
    if (data.empty() || data.size() > kBinaryBufferBytes) return false;
    bytes = data;
    return true;
  } catch (const win::RegistryError&) {
    return false;
  }
}

}  // namespace tessaly
