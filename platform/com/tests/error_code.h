// What a call raised: its code and description, S_OK when it raised nothing.
#pragma once

#include <functional>
#include <string>

#include "platform/com/error.h"

namespace valdo::com::testing {

inline HRESULT CodeOf(const std::function<void()>& f, std::string* description = nullptr) {
  try {
    f();
  } catch (const Error& e) {
    if (description) *description = e.Description();
    return e.Code();
  }
  return S_OK;
}

}  // namespace valdo::com::testing
