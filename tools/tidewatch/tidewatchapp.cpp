#include "tidewatchapp.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/win/window_endpoint.h"
#include "platform/win/window_state.h"
#include "tidewatchdlg.h"
#include "tracelog.h"

namespace tidewatch {

namespace win = valdo::win;

std::chrono::milliseconds TimerPeriod() {
  const char* text = std::getenv(kPeriodVariable);
  int ms = 0;
  if (text && *text) {
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), ms);
    if (ec == std::errc() && *end == '\0' && ms >= 1 && ms <= 60000) return std::chrono::milliseconds(ms);
  }
  return std::chrono::milliseconds(1000);
}

bool CTidewatchApp::InitInstance() {
  bool ended = false;
  win::WindowEndpoint window(kDialogClass, "Tidewatch", [&](const win::WindowMessage& m) -> win::LRESULT {
    if (m.message == win::WM_CLOSE) ended = true;  // the dialog's Cancel
    return 0;
  });
  win::ShowWindow(window.Handle(), win::SW_HIDE);
  StandInWindowSystem windows;
  CTidewatchDlg dialog(windows, window.Handle(), [](const std::string& line) { TraceLogText(line); });

  using Clock = std::chrono::steady_clock;
  const std::chrono::milliseconds period = TimerPeriod();
  Clock::time_point next = Clock::now() + period;
  while (!ended) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    pollfd p{window.Fd(), POLLIN, 0};
    if (wait > 0 && ::poll(&p, 1, static_cast<int>(wait)) < 0 && errno != EINTR) break;
    window.ProcessPending();
    if (ended || Clock::now() < next) continue;
    if (!dialog.OnTimer()) break;
    // A late timer is not made up for, as the platform's timer messages are not.
    next += period;
    if (next < Clock::now()) next = Clock::now() + period;
  }
  return false;
}

}  // namespace tidewatch
