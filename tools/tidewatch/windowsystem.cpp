#include "windowsystem.h"

#include "platform/win/window_messages.h"
#include "platform/win/window_state.h"

namespace tidewatch {

namespace win = valdo::win;

HWND StandInWindowSystem::FindWindow(const std::string& className, const std::string& title) {
  return win::FindWindow(className, title);
}
HWND StandInWindowSystem::GetForegroundWindow() { return win::GetForegroundWindow(); }
void StandInWindowSystem::SetForegroundWindow(HWND window) { win::SetForegroundWindow(window); }
void StandInWindowSystem::BringWindowToTop(HWND window) { win::BringWindowToTop(window); }
void StandInWindowSystem::PostKeyDown(HWND window, win::WPARAM key) { win::PostMessage(window, win::WM_KEYDOWN, key, 0); }
std::string StandInWindowSystem::GetWindowText(HWND window) { return win::GetWindowText(window); }
int StandInWindowSystem::GetWindowProcessId(HWND window) { return win::GetWindowProcessId(window); }

}  // namespace tidewatch
