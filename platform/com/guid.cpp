/*
 * Compares, prints, parses, creates and hashes GUIDs; printing and parsing share the 38-character
 * form in braces.
 */
#include "platform/com/guid.h"

#include "platform/text/utf.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace valdo::com {

bool operator<(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  return std::memcmp(a.Data4, b.Data4, 8) < 0;
}

std::string GuidToString(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

std::optional<GUID> GuidFromString(std::string_view t) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (t.size() != 38 || t.front() != '{' || t.back() != '}') return std::nullopt;
  if (t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-') return std::nullopt;
  uint8_t bytes[16];
  int n = 0;
  for (size_t i = 1; i < 37;) {
    if (t[i] == '-') {
      ++i;
      continue;
    }
    // The groups have 8, 4, 4, 4 and 12 digits, all even, so in well-formed text a pair does not
    // straddle a dash.
    int hi = valdo::text::HexDigitValue(t[i]), lo = valdo::text::HexDigitValue(t[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  GUID g;
  // The text has the most significant byte first: 12 34 56 78 gives Data1 = 0x12345678 whatever
  // the machine's byte order.
  g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  g.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(g.Data4, bytes + 8, 8);
  return g;
}

GUID NewGuid() {
  // Each thread seeds an engine of its own on first use, so no lock is needed.
  thread_local std::mt19937_64 engine{[] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }()};
  uint64_t a = engine(), b = engine();
  GUID g;
  g.Data1 = static_cast<uint32_t>(a >> 32);
  g.Data2 = static_cast<uint16_t>(a >> 16);
  // Sets version 4 in the top four bits: 0xABCD becomes 0x4BCD. Below, the top two bits of
  // Data4[0] become 10, the standard variant, so 0xFF becomes 0xBF.
  g.Data3 = static_cast<uint16_t>((a & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(b >> (56 - 8 * i));
  g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
  return g;
}

size_t GuidHash::operator()(const GUID& g) const noexcept {
  uint64_t lo, hi;
  std::memcpy(&lo, &g, 8);
  std::memcpy(&hi, reinterpret_cast<const char*>(&g) + 8, 8);
  // Multiplying one half first makes the order of the halves count; a plain XOR would give 0
  // whenever they are equal.
  return std::hash<uint64_t>{}(lo * 0x9E3779B97F4A7C15ull ^ hi);
}

}  // namespace valdo::com
