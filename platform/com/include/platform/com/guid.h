// GUIDs: class, interface and object identities.
//
// The text form is the platform's braced upper-case one, "{12345678-9ABC-DEF0-1234-56789ABCDEF0}",
// which is also what projects store; parsing accepts either case and requires the braces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace valdo::com {

struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
  friend bool operator<(const GUID& a, const GUID& b);
  bool IsNull() const { return *this == GUID{}; }
};

using IID = GUID;
using CLSID = GUID;

inline constexpr GUID GUID_NULL{};

std::string GuidToString(const GUID& g);
std::optional<GUID> GuidFromString(std::string_view text);
// A random (version 4) GUID from the system's entropy source.
GUID NewGuid();

struct GuidHash {
  size_t operator()(const GUID& g) const noexcept;
};

}  // namespace valdo::com
