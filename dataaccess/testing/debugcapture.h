// Test helpers: the debugger output of this process captured line by line, and the library
// error number a call raises.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "manager/errorhandler.h"
#include "platform/com/error.h"
#include "platform/win/debug_output.h"

namespace tessaly::testing {

// Captures every debugger-output line of this process while it lives.
class CapturedDebugOutput {
 public:
  CapturedDebugOutput()
      : previous_(valdo::win::SetDebugOutputSink([this](std::string_view t) { lines.emplace_back(t); })) {}
  ~CapturedDebugOutput() { valdo::win::SetDebugOutputSink(previous_); }
  CapturedDebugOutput(const CapturedDebugOutput&) = delete;
  CapturedDebugOutput& operator=(const CapturedDebugOutput&) = delete;

  std::vector<std::string> lines;

 private:
  valdo::win::DebugOutputSink previous_;
};

// The error number the call raises (ErrorNumber of its HRESULT), 0 when it raises nothing.
inline int32_t ErrorNumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const valdo::com::Error& e) {
    return ErrorNumber(e.Code());
  }
  return 0;
}

}  // namespace tessaly::testing
