#include "shell/tracelog.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/win/debug_output.h"
#include "platform/win/log_monitor.h"
#include "platform/win/window_endpoint.h"
#include "platform/win/window_messages.h"
#include "resources/stringtable.h"

namespace dorvane {

void TraceLog(const char* format, ...) noexcept {
  try {
    // Most lines fit a buffer on the stack: one formatting pass, no allocation.
    char buffer[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
      va_end(again);
      TraceLogText(std::string_view(buffer, static_cast<size_t>(n)));
      return;
    }
    std::string line = n > 0 ? FormatTextV(format, again) : std::string();
    va_end(again);
    TraceLogText(line);
  } catch (...) {
    // A log line never fails its caller.
  }
}

void TraceLogText(std::string_view line) noexcept {
  valdo::win::OutputDebugString(line);
  SendLogToMonitor(line);
}

namespace {

// While no monitor runs, a line would pay a look-up of the windows folder: the answer "none"
// is kept for a short while, and forgotten at once when this process opens a window.
constexpr int64_t kNoMonitorRecheckNs = 10'000'000;
std::atomic<int64_t> g_noMonitorSince{-1};
std::atomic<uint64_t> g_noMonitorGeneration{0};

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void SendLogToMonitor(std::string_view line) noexcept {
  // The main thread's id is the process id, the same for every thread.
  static const auto mainThreadId = static_cast<valdo::win::ULONG_PTR>(::getpid());
  int64_t since = g_noMonitorSince.load(std::memory_order_relaxed);
  uint64_t generation = valdo::win::LocalEndpointGeneration();
  int64_t now = SteadyNs();
  if (since >= 0 && now - since < kNoMonitorRecheckNs &&
      generation == g_noMonitorGeneration.load(std::memory_order_relaxed))
    return;
  if (valdo::win::FindWindow(valdo::win::kLogMonitorClass) == 0) {
    g_noMonitorGeneration.store(generation, std::memory_order_relaxed);
    g_noMonitorSince.store(now, std::memory_order_relaxed);
    return;
  }
  g_noMonitorSince.store(-1, std::memory_order_relaxed);
  valdo::win::SendToLogMonitor(line, mainThreadId);
}

}  // namespace dorvane
