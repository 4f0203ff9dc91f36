// The status counter of the Tessaly type library: class Counter, interface _Counter.
//
// Counts the requirements of a package subtree and what they carry (updated today, past due,
// locked, reviewed, approved; relations, files, assignments, tests, comments; by type and by
// status) over the direct connection when the project has one, else through the tool's SQL
// query call, and writes the statistics text. A counter lives for one count; a failing
// statement ends the count with what was counted so far and is logged, not raised. Used on
// the library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

struct _Package;

inline constexpr com::CLSID CLSID_Counter{
    0xABDFFEC3, 0xFF1E, 0x4899, {0xA5, 0xD6, 0xC5, 0x7B, 0x57, 0x69, 0x3F, 0x0A}};
inline constexpr const char* kProgIdCounter = "Tessaly.Counter";

// DISPIDs of _Counter in type-library order. Part of the type library.
enum class CounterDispId : int32_t {
  CountState = 1,
  GetDataAsString = 2,
};

struct _Counter : com::IDispatch {
  static constexpr com::IID kIID{0x11B6A50A, 0x2E09, 0x4FE9, {0x92, 0x58, 0xB7, 0x2C, 0x26, 0xB2, 0x43, 0xFB}};
  using Base = com::IDispatch;

  // Counts the package and every package below it; no package raises 91 (not set).
  virtual void CountState(com::ComPtr<_Package> pkg) = 0;
  // "C312=n,...,C317=n,C320=[type=n,...],C321=[status=n,...],".
  virtual std::string GetDataAsString() = 0;

 protected:
  ~_Counter() = default;
};

}  // namespace tessaly
