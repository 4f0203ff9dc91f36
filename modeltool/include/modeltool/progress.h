// What the tool shows while a long service runs (a baseline, a comparison, a restore, a
// document): the count of elements done. The tool draws nothing itself; a host with windows
// hands in its own (IRepository::SetProgress), and without one the count goes nowhere.
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"

namespace valdo::modeltool {

struct IToolProgress : com::IUnknown {
  static constexpr com::IID kIID{0xBF8C9FF2, 0x21F5, 0x4819, {0x83, 0x00, 0x68, 0x57, 0x77, 0xFE, 0xE0, 0xC3}};

  // Called between the service's steps, on the thread that called the service; total is 0
  // while the service has not counted its elements yet. The host may repaint here.
  virtual void Progress(int32_t done, int32_t total) = 0;

 protected:
  ~IToolProgress() = default;
};

}  // namespace valdo::modeltool
