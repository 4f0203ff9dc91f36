// A log monitor for tests: a window of class "LumilogWindow" served on a thread of its own
// that keeps every WM_COPYDATA record it receives, as the library's log writer sends them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/window_endpoint.h"

namespace tessaly::testing {

struct LogRecord {
  uint64_t wParam = 0;
  uint64_t threadId = 0;  // dwData
  std::string bytes;      // lpData, cbData bytes
  // The text without its 16-bit terminator, as UTF-8.
  std::string Text() const;
};

class LogMonitor {
 public:
  LogMonitor();
  ~LogMonitor();
  LogMonitor(const LogMonitor&) = delete;
  LogMonitor& operator=(const LogMonitor&) = delete;

  std::vector<LogRecord> Records() const;
  std::vector<std::string> Lines() const;
  // Waits until a line equal to text (or, with prefix, beginning with it) has arrived.
  bool WaitForLine(const std::string& text, bool prefix = false,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Lines that contain the text.
  std::vector<std::string> LinesContaining(const std::string& text) const;
  void Clear();

 private:
  valdo::win::LRESULT Receive(const valdo::win::WindowMessage& m);

  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<LogRecord> records_;
  valdo::win::WindowEndpoint endpoint_;
  std::thread thread_;
};

}  // namespace tessaly::testing
