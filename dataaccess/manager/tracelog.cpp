#include "manager/tracelog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win/debug_output.h"
#include "platform/win/log_monitor.h"

namespace tessaly {

std::string MonitorRecordBytes(std::string_view text) { return valdo::win::LogMonitorRecord(text); }

void TraceLog(std::string_view text) noexcept {
  try {
    valdo::win::OutputDebugString(text);
    // A thread's id never changes: asked of the system once per thread, not once a line.
    thread_local const auto threadId = static_cast<valdo::win::ULONG_PTR>(::syscall(SYS_gettid));
    valdo::win::SendToLogMonitor(text, threadId);
  } catch (...) {
    // A log line never fails its caller.
  }
}

}  // namespace tessaly
