// The dialog watcher's log writer: each line goes to the debugger output and, when the log
// monitor runs, to it in the ANSI form (platform/win/log_monitor.h) with the watcher's thread
// id. Never fails towards the caller.
#pragma once

#include <string_view>

namespace tidewatch {

void TraceLog(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
void TraceLogText(std::string_view line) noexcept;

}  // namespace tidewatch
