#include "tracelog.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/win/debug_output.h"
#include "platform/win/log_monitor.h"

namespace tidewatch {

void TraceLog(const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  char buf[1024];
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  TraceLogText(buf);
}

void TraceLogText(std::string_view line) noexcept {
  valdo::win::OutputDebugString(line);
  // One thread: its id is the process id.
  valdo::win::SendAnsiToLogMonitor(line, static_cast<valdo::win::ULONG_PTR>(::getpid()));
}

}  // namespace tidewatch
