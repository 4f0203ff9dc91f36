// The platform's basic integer types, as the stand-ins of platform/win use them.
//
// Widths are those of the 64-bit platform. A window handle (HWND) is an opaque integer that
// stays valid across processes, so it can travel in a WPARAM from one program to another;
// 0 is "no window".
#pragma once

#include <chrono>
#include <cstdint>

namespace valdo::win {

using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG_PTR = std::uint64_t;
using WPARAM = std::uint64_t;
using LPARAM = std::int64_t;
using LRESULT = std::int64_t;
using HWND = std::uint64_t;

// A timeout that never ends (the platform's INFINITE), for every call that takes one.
inline constexpr std::chrono::milliseconds kInfinite{-1};

}  // namespace valdo::win
