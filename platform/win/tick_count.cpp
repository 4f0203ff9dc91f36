/*
 * Counts milliseconds since boot, time asleep included; the 32-bit form keeps the low bits,
 * wrapping after about 49.7 days.
 */
#include "platform/win/tick_count.h"

#include <time.h>

namespace valdo::win {

std::uint64_t GetTickCount64() {
  timespec ts{};
  ::clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

}  // namespace valdo::win
