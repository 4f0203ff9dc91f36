// CTidewatchDlg: the dialog watcher's one watch step, run once a tick.
//
// For at most 300 ticks it looks for the tool's dialog box (class "#32770", caption
// "Tarvolin"), brings it to the front the first time it sees a window, and presses Enter in it
// from the fourth later sighting on which it lies behind another window, every tick after
// that. Every step is logged. Single-threaded.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "windowsystem.h"

namespace tidewatch {

inline constexpr int kLastTick = 300;
inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kToolCaption = "Tarvolin";

class CTidewatchDlg {
 public:
  using Log = std::function<void(const std::string& line)>;

  // self: the watcher's own (hidden) window, made the foreground window before a raise.
  CTidewatchDlg(WindowSystem& windows, HWND self, Log log);

  // One watch step; false once the ticks are over (the watcher then ends).
  bool OnTimer();

  int Ticks() const { return tick_; }
  const std::map<HWND, int>& Sightings() const { return sightings_; }

 private:
  void Raise(HWND dialog);

  WindowSystem& windows_;
  HWND self_;
  Log log_;
  int tick_ = 0;
  std::map<HWND, int> sightings_;
};

}  // namespace tidewatch
