// Tick count: the stand-in of the platform's GetTickCount and GetTickCount64.
//
// Milliseconds since the system started, suspended time included (CLOCK_BOOTTIME), as the
// platform counts them. GetTickCount wraps after 49.7 days: compare two of its values by
// unsigned subtraction only. Thread-safe.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace valdo::win {

DWORD GetTickCount();
std::uint64_t GetTickCount64();

}  // namespace valdo::win
