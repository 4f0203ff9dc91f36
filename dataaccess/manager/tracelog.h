// TraceLog: the library's only log writer (module OutputDebugString).
//
// A line goes to the debugger output and, when a window of class "LumilogWindow" (the log
// monitor) exists, to that window as a WM_COPYDATA record: dwData the calling thread's id,
// lpData the text as UTF-16LE code units followed by one 16-bit zero, cbData that byte count
// (twice the length plus 2). The monitor is looked up on every line, so one started or ended
// while the program runs is picked up at once; the lookup is cheap when none runs. A bulk read
// that logs a line per element (the held read of the relations, the GUID and ID maps) holds
// the lookup (valdo::win::LogMonitorLookupHold): that of its first line serves all its lines.
// A monitor that does not answer within kMonitorTimeout does not stall the caller: the line is
// dropped for it and that window is passed over for kHungMonitorPause.
// Never throws; thread-safe.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tessaly {

inline constexpr const char* kLogMonitorClass = "LumilogWindow";
inline constexpr std::chrono::milliseconds kMonitorTimeout{500};
inline constexpr std::chrono::milliseconds kHungMonitorPause{2000};
// The record's byte count travels in 16 signed bits: longer texts reach the monitor cut to
// this many UTF-16 code units (the debugger output always gets the whole text).
inline constexpr size_t kMaxMonitorUnits = 16382;

void TraceLog(std::string_view text) noexcept;

// The record's bytes for a text, as sent to the monitor.
std::string MonitorRecordBytes(std::string_view text);

}  // namespace tessaly
