#include "manager/tracelog.h"

#include "platform/win/debug_output.h"
#include "platform/win/log_monitor.h"

namespace tessaly {

std::string MonitorRecordBytes(std::string_view text) { return valdo::win::LogMonitorRecord(text); }

void TraceLog(std::string_view text) noexcept {
  try {
    valdo::win::OutputDebugString(text);
    valdo::win::SendToLogMonitorFromThisThread(text);
  } catch (...) {
    // A log line never fails its caller.
  }
}

}  // namespace tessaly
