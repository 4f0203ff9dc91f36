// CTidewatchApp: the dialog watcher's program. Its own window (class "#32770", caption
// "Tidewatch") is never shown; a timer runs one watch step per period until the steps are
// over or the window is closed.
//
// The period is 1000 ms; the environment variable VALDO_TIDEWATCH_PERIOD_MS (1 to 60000) sets
// another, so that a test need not wait five minutes.
#pragma once

#include <chrono>

namespace tidewatch {

inline constexpr const char* kPeriodVariable = "VALDO_TIDEWATCH_PERIOD_MS";

std::chrono::milliseconds TimerPeriod();

class CTidewatchApp {
 public:
  // Runs the watcher to its end and answers false, so that the program then ends.
  bool InitInstance();
};

}  // namespace tidewatch
