// SHA-256 (FIPS 180-4), HMAC-SHA-256 (RFC 2104) and PBKDF2-HMAC-SHA-256 (RFC 8018): the
// primitives of the stored password hashes. Pure functions; thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace valdo::modeltool::security {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(std::string_view data);
Sha256Digest HmacSha256(std::string_view key, std::string_view message);
// The derived key of the given length (bytes).
std::vector<uint8_t> Pbkdf2HmacSha256(std::string_view password, std::string_view salt,
                                      uint32_t iterations, size_t length);

}  // namespace valdo::modeltool::security
