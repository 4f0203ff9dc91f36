/*
 * Hashes a byte stream in 64-byte blocks and builds keyed hashing and key derivation on top of it.
 * Sha256State takes data through Update and is ended once by Finish. Hmac holds two such states
 * that have already absorbed the padded key and copies them for each message, so the long loop of
 * the key derivation pays for the password only once. No state is shared between calls.
 */
#include "sha256.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace valdo::modeltool::security {
namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie between 1 and 31, as a shift by 32 is undefined; the callers here use 2 to 25.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

class Sha256State {
 public:
  Sha256State() { std::memcpy(h_, kInitial, sizeof h_); }

  void Update(const uint8_t* data, size_t size) {
    total_ += size;
    // Tops up a partly filled block first. With 60 bytes held and 10 arriving, 4 complete the
    // block and the other 6 go on below.
    if (used_) {
      size_t take = std::min(size, sizeof block_ - used_);
      std::memcpy(block_ + used_, data, take);
      used_ += take;
      data += take;
      size -= take;
      if (used_ < sizeof block_) return;
      Compress(block_);
      used_ = 0;
    }
    // Whole blocks are compressed straight from the caller's memory; the rest is buffered, so
    // used_ is below 64 between calls.
    for (; size >= sizeof block_; data += sizeof block_, size -= sizeof block_) Compress(data);
    std::memcpy(block_, data, size);
    used_ = size;
  }

  // Pads through Update and so alters the state: nothing more may be added afterwards.
  Sha256Digest Finish() {
    // Taken before the padding, because Update adds the padding to total_ as well.
    uint64_t bits = total_ * 8;
    uint8_t pad[72] = {0x80};
    // Fills up to 8 bytes short of a block end, where the length goes. With 3 bytes held that is
    // 53; with 60 held the length no longer fits, so 60 bytes run into a second block. The longest
    // case, 56 held, needs 64 + 8 = 72 bytes, the size of pad.
    size_t padLength = (used_ < 56 ? 56 : 120) - used_;
    for (int i = 0; i < 8; ++i) pad[padLength + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(pad, padLength + 8);
    Sha256Digest out;
    for (int i = 0; i < 8; ++i)
      for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(h_[i] >> (24 - 8 * b));
    return out;
  }

 private:
  void Compress(const uint8_t* p) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 |
             uint32_t(p[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
      uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    // Adding to the old values, rather than replacing them, chains each block to those before it.
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    h_[5] += f;
    h_[6] += g;
    h_[7] += h;
  }

  uint32_t h_[8];
  uint8_t block_[64];
  size_t used_ = 0;
  uint64_t total_ = 0;
};

const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The inner and outer states of HMAC after the padded key, reused for every message.
class Hmac {
 public:
  explicit Hmac(std::string_view key) {
    uint8_t k[64] = {};
    if (key.size() > sizeof k) {
      Sha256Digest d = Sha256(key);
      std::memcpy(k, d.data(), d.size());
    } else {
      std::memcpy(k, key.data(), key.size());
    }
    uint8_t ipad[64], opad[64];
    for (int i = 0; i < 64; ++i) {
      ipad[i] = k[i] ^ 0x36;
      opad[i] = k[i] ^ 0x5c;
    }
    // Each pad is exactly one block, so it is compressed at once and the copies made in Mac start
    // with an empty buffer.
    inner_.Update(ipad, sizeof ipad);
    outer_.Update(opad, sizeof opad);
  }

  // Works on copies, which leaves the keyed states ready for the next message.
  Sha256Digest Mac(const uint8_t* data, size_t size) const {
    Sha256State inner = inner_;
    inner.Update(data, size);
    Sha256Digest i = inner.Finish();
    Sha256State outer = outer_;
    outer.Update(i.data(), i.size());
    return outer.Finish();
  }

 private:
  Sha256State inner_, outer_;
};

}  // namespace

Sha256Digest Sha256(std::string_view data) {
  Sha256State s;
  s.Update(Bytes(data), data.size());
  return s.Finish();
}

Sha256Digest HmacSha256(std::string_view key, std::string_view message) {
  return Hmac(key).Mac(Bytes(message), message.size());
}

std::vector<uint8_t> Pbkdf2HmacSha256(std::string_view password, std::string_view salt,
                                      uint32_t iterations, size_t length) {
  Hmac prf(password);
  std::vector<uint8_t> out;
  out.reserve(length);
  std::string first(salt);
  // Room for the block number, which is written big-endian after the salt and counts from 1.
  first.resize(salt.size() + 4);
  for (uint32_t block = 1; out.size() < length; ++block) {
    for (int b = 0; b < 4; ++b) first[salt.size() + b] = static_cast<char>(block >> (24 - 8 * b));
    Sha256Digest u = prf.Mac(Bytes(first), first.size());
    Sha256Digest t = u;
    // The first round is done above, so 100000 iterations mean 99999 passes here.
    for (uint32_t i = 1; i < iterations; ++i) {
      u = prf.Mac(u.data(), u.size());
      for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
    }
    // The last block may be cut: a length of 40 takes 32 bytes, then 8.
    size_t take = std::min(t.size(), length - out.size());
    out.insert(out.end(), t.begin(), t.begin() + take);
  }
  return out;
}

}  // namespace valdo::modeltool::security
