#include "shell/tracelog.h"

#include <unistd.h>

#include <cstdarg>
#include <string>

#include "platform/win/debug_output.h"
#include "platform/win/log_monitor.h"
#include "resources/stringtable.h"

namespace dorvane {

void TraceLog(const char* format, ...) noexcept {
  try {
    va_list args;
    va_start(args, format);
    std::string line = FormatTextV(format, args);
    va_end(args);
    TraceLogText(line);
  } catch (...) {
    // A log line never fails its caller.
  }
}

void TraceLogText(std::string_view line) noexcept {
  valdo::win::OutputDebugString(line);
  SendLogToMonitor(line);
}

void SendLogToMonitor(std::string_view line) noexcept {
  // The main thread's id is the process id.
  valdo::win::SendToLogMonitor(line, static_cast<valdo::win::ULONG_PTR>(::getpid()));
}

}  // namespace dorvane
