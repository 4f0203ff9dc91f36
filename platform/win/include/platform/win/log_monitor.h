// The log monitor's window: the one place every program of the system sends its log lines.
//
// A line reaches the top-level window of class "LumilogWindow", when one runs, as a
// WM_COPYDATA record (wParam 0): dwData the thread id the sender names, lpData the text as
// UTF-16LE code units followed by one 16-bit zero, cbData that byte count (twice the length
// plus 2; an empty line is 2 bytes). Writers of the ANSI form send the text in the ANSI code
// page (valdo::text::AnsiCodePage) followed by one zero byte, cbData the bytes plus 1. The
// window is looked up on every line, so a monitor started or ended while a program runs is
// picked up at once; the lookup is cheap when none runs. While a LogMonitorLookupHold lives,
// the window looked up for the first line of the hold serves every line until the hold ends:
// a bulk read that logs a line per element pays one lookup, not one a line. A monitor that does not answer within kLogMonitorTimeout does not stall the sender:
// the line is dropped for it and that window is passed over for kHungLogMonitorPause.
// Never throws; thread-safe.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace valdo::win {

inline constexpr const char* kLogMonitorClass = "LumilogWindow";
inline constexpr std::chrono::milliseconds kLogMonitorTimeout{500};
inline constexpr std::chrono::milliseconds kHungLogMonitorPause{2000};
// The record's byte count travels in 16 signed bits: longer texts reach the monitor cut to
// this many UTF-16 code units.
inline constexpr size_t kMaxLogMonitorUnits = 16382;

// True when a monitor took the line.
bool SendToLogMonitor(std::string_view line, ULONG_PTR threadId) noexcept;
// The same in the ANSI form.
bool SendAnsiToLogMonitor(std::string_view line, ULONG_PTR threadId) noexcept;
// The line with the calling thread's ID, which is asked for only when a monitor is there.
bool SendToLogMonitorFromThisThread(std::string_view line) noexcept;

// Holds may nest and overlap across threads; the lookup is made anew once the last one ends.
class LogMonitorLookupHold {
 public:
  LogMonitorLookupHold() noexcept;
  ~LogMonitorLookupHold();
  LogMonitorLookupHold(const LogMonitorLookupHold&) = delete;
  LogMonitorLookupHold& operator=(const LogMonitorLookupHold&) = delete;
};

// The record's bytes for a text, as sent to the monitor, in the UTF-16LE and the ANSI form.
// A zero inside the text would end it early for the monitor: the ANSI form ends there.
std::string LogMonitorRecord(std::string_view line);
std::string LogMonitorAnsiRecord(std::string_view line);

}  // namespace valdo::win
