// Stored passwords: a salted, slow hash, never the password itself.
//
// The stored text is part of the file format (t_secuser.Password):
//   "pbkdf2-sha256$<iterations>$<salt, 32 hex digits>$<derived key, 64 hex digits>"
// PBKDF2-HMAC-SHA-256 over the password's UTF-8 bytes with a random 16-byte salt of its own.
// Verification reads the iteration count from the stored text, so the default may rise later
// without making older hashes unreadable. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace valdo::modeltool::security {

inline constexpr const char* kPasswordHashScheme = "pbkdf2-sha256";
inline constexpr uint32_t kPasswordHashIterations = 100000;

std::string HashPassword(std::string_view password, uint32_t iterations = kPasswordHashIterations);

// False for a wrong password and for a stored text that is not a hash of this scheme (an empty
// or damaged column never lets anybody in). Compares in constant time.
bool VerifyPassword(std::string_view password, std::string_view stored);

}  // namespace valdo::modeltool::security
