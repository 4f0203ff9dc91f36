/*
 * Turns a password into one storable text and later checks a password against it. Hashing derives
 * a PBKDF2 key from the password and a fresh random salt, then joins scheme, iteration count, salt
 * and key with "$", the last two in hex. Checking splits that text, derives again with the stored
 * count and salt, and compares the keys.
 */
#include "password_hash.h"

#include <sys/random.h>

#include <stdexcept>
#include <vector>

#include "sha256.h"

namespace valdo::modeltool::security {
namespace {

constexpr size_t kSaltBytes = 16;
// Stored keys must have exactly this length, so changing it makes existing hashes fail; the salt's
// length comes from the stored text.
constexpr size_t kKeyBytes = 32;
// A stored count beyond this is taken for damage, not for a hash (it would stall every login).
constexpr uint32_t kMaxIterations = 10000000;

std::string Hex(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

bool FromHex(std::string_view hex, std::string& out) {
  if (hex.size() % 2) return false;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = value(hex[i]), lo = value(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // For "a7", hi is 10 and lo is 7, giving the byte 167.
    out += static_cast<char>(hi << 4 | lo);
  }
  return true;
}

std::string RandomSalt() {
  uint8_t salt[kSaltBytes];
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked for, so each pass continues behind those already
  // received.
  while (got < sizeof salt) {
    ssize_t n = ::getrandom(salt + got, sizeof salt - got, 0);
    if (n < 0) throw std::runtime_error("No random bytes for a password salt are available.");
    got += static_cast<size_t>(n);
  }
  return std::string(reinterpret_cast<const char*>(salt), sizeof salt);
}

}  // namespace

std::string HashPassword(std::string_view password, uint32_t iterations) {
  std::string salt = RandomSalt();
  std::vector<uint8_t> key = Pbkdf2HmacSha256(password, salt, iterations, kKeyBytes);
  return std::string(kPasswordHashScheme) + "$" + std::to_string(iterations) + "$" +
         Hex(reinterpret_cast<const uint8_t*>(salt.data()), salt.size()) + "$" +
         Hex(key.data(), key.size());
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  std::string_view parts[4];
  for (int i = 0; i < 4; ++i) {
    // The fourth field takes all that remains, so an extra "$" lands there and FromHex refuses it.
    size_t end = i < 3 ? stored.find('$') : stored.size();
    if (end == std::string_view::npos) return false;
    parts[i] = stored.substr(0, end);
    stored.remove_prefix(i < 3 ? end + 1 : end);
  }
  // Eight digits suffice for kMaxIterations and cap the count at 99999999, which cannot overflow
  // 32 bits.
  if (parts[0] != kPasswordHashScheme || parts[1].empty() || parts[1].size() > 8) return false;
  uint32_t iterations = 0;
  for (char c : parts[1]) {
    if (c < '0' || c > '9') return false;
    iterations = iterations * 10 + static_cast<uint32_t>(c - '0');
  }
  std::string salt, expected;
  if (iterations == 0 || iterations > kMaxIterations || !FromHex(parts[2], salt) ||
      !FromHex(parts[3], expected) || expected.size() != kKeyBytes)
    return false;
  std::vector<uint8_t> key = Pbkdf2HmacSha256(password, salt, iterations, kKeyBytes);
  uint8_t diff = 0;
  // Gathers differences without an early exit, so the time taken does not depend on where the keys
  // differ.
  for (size_t i = 0; i < kKeyBytes; ++i) diff |= key[i] ^ static_cast<uint8_t>(expected[i]);
  return diff == 0;
}

}  // namespace valdo::modeltool::security
