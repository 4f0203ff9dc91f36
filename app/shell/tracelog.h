// TraceLog: the main program's one log writer.
//
// Each line goes to the debugger output and, when the log monitor runs, to its window
// (platform/win/log_monitor.h) with the thread id of the program's main thread, whatever
// thread logs, so the monitor files every line of the program under one id. Lines begin with
// the class and method name ("CDorvaneData::GetNewStream [%x][%x]"), details in brackets.
// Called from the user-interface thread and the pipe threads; holds no lock; never fails
// towards the caller.
#pragma once

#include <string_view>

namespace dorvane {

// printf-style: formats one line and logs it.
void TraceLog(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// Logs a line as it stands.
void TraceLogText(std::string_view line) noexcept;

// Delivers a formatted line to the log monitor's window when one runs.
void SendLogToMonitor(std::string_view line) noexcept;

}  // namespace dorvane
