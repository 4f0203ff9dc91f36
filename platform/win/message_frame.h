// Wire format of one window message on an endpoint's socket.
//
// Both ends are this library on one machine, so the fields are in host order. Any change of
// the layout must change the magic numbers: they cannot change without a compatibility break.
#pragma once

#include <cstdint>

namespace valdo::win::frame {

inline constexpr std::uint32_t kRequestMagic = 0x314D5756;  // "VWM1"
inline constexpr std::uint32_t kReplyMagic = 0x31525756;    // "VWR1"

enum Kind : std::uint32_t { kSend = 1, kPost = 2 };
inline constexpr std::uint32_t kHasCopyData = 1;

// Followed by cbData bytes when flags has kHasCopyData.
struct Request {
  std::uint32_t magic;
  std::uint32_t kind;
  std::uint32_t message;
  std::uint32_t flags;
  std::uint64_t wParam;
  std::int64_t lParam;
  std::uint64_t dwData;
  std::uint32_t cbData;
  std::uint32_t reserved;
};
static_assert(sizeof(Request) == 48);

// The answer to kSend only.
struct Reply {
  std::uint32_t magic;
  std::uint32_t reserved;
  std::int64_t result;
};
static_assert(sizeof(Reply) == 16);

}  // namespace valdo::win::frame
