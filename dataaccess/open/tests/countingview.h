// A progress view that counts what the library asks of it.
#pragma once

#include <string>

#include "open/userinterface.h"

namespace tessaly::testing {

class CountingView final : public valdo::com::ComObject<_ProgressView> {
 public:
  void Show(int64_t) override { ++shown; }
  void Hide() override { ++hidden; }
  void SetMessage(const std::string& text) override { message = text; }
  void SetMaximum(float) override {}
  void SetValue(float v) override { value = v; }
  void Pump() override { ++pumps; }
  int shown = 0, hidden = 0, pumps = 0;
  float value = 0;
  std::string message;
};

}  // namespace tessaly::testing
