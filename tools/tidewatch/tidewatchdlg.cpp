#include "tidewatchdlg.h"

#include <cstdio>

#include "platform/win/window_state.h"

namespace tidewatch {

namespace {

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

}  // namespace

CTidewatchDlg::CTidewatchDlg(WindowSystem& windows, HWND self, Log log)
    : windows_(windows), self_(self), log_(std::move(log)) {}

bool CTidewatchDlg::OnTimer() {
  log_(Format("CTidewatchDlg::OnTimer [%d]", tick_));
  if (++tick_ > kLastTick) return false;
  HWND dialog = windows_.FindWindow(kDialogClass, kToolCaption);
  if (!dialog) return true;
  log_("CTidewatchDlg DEBUG 0");
  auto seen = sightings_.find(dialog);
  if (seen == sightings_.end()) {
    log_("CTidewatchDlg DEBUG 3");
    Raise(dialog);
    sightings_[dialog] = 0;
    log_("CTidewatchDlg DEBUG 4");
    return true;
  }
  const HWND foreground = windows_.GetForegroundWindow();
  log_("CTidewatchDlg DEBUG 1");
  log_(Format("%ld:%d", static_cast<long>(dialog), seen->second));
  log_(Format("%ld %ld", static_cast<long>(dialog), static_cast<long>(foreground)));
  if (dialog == foreground) return true;
  log_("CTidewatchDlg DEBUG 2");
  if (++seen->second > 3) {
    // Any dialog with the tool's caption that stays behind is answered: say which one.
    log_(Format("CTidewatchDlg Enter [%ld] [", static_cast<long>(dialog)) + windows_.GetWindowText(dialog) +
         Format("] process [%d]", windows_.GetWindowProcessId(dialog)));
    windows_.PostKeyDown(dialog, valdo::win::VK_RETURN);
  }
  return true;
}

// The platform lets only the foreground program hand the foreground on: the watcher takes it
// for its own window first. Keyboard focus and input queues have no counterpart here.
void CTidewatchDlg::Raise(HWND dialog) {
  windows_.SetForegroundWindow(self_);
  windows_.BringWindowToTop(self_);
  windows_.BringWindowToTop(dialog);
  windows_.SetForegroundWindow(dialog);
}

}  // namespace tidewatch
