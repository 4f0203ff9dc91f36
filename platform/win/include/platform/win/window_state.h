// Foreground, z-order and show state of windows: the stand-in of the platform's
// SetForegroundWindow, GetForegroundWindow, BringWindowToTop, ShowWindow, EnableWindow,
// IsWindowVisible, IsWindowEnabled, IsIconic and EnumWindows, for the windows of
// window_endpoint.h.
//
// The state of the session is one file, "window-state" in the runtime folder (runtime::Root(),
// private to the user), so every process sees the same foreground window and order. A change
// holds the exclusive lock of "window-state.lock" beside it and replaces the file whole (new
// file, then rename); readers take no lock. Windows of ended processes drop out of it.
//
// The file only records; the real window (a Qt window, say) belongs to its owner. When a call
// changes a window of another process, the owner is told with a posted message carrying the
// platform's number (ReadWindowNotice below decodes it) so that it does the same to its real
// window. A call on a window of the calling process posts nothing: the owner changes its real
// window itself and records the change with the same call.
//
// A window nobody has recorded counts as visible, enabled and not minimized. There is no
// keyboard focus and no input queue: a key message is posted to the window directly.
// Calls on a handle that is not a live window fail (false, 0, or an empty result). Thread-safe;
// throws std::system_error only when the runtime folder cannot be used for a change.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

namespace valdo::win {

// ShowWindow commands, with the platform's values.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// Messages a change of another process's window posts to it, with the platform's values.
inline constexpr UINT WM_ACTIVATE = 0x0006;  // wParam WA_ACTIVE: brought forward
inline constexpr UINT WM_ENABLE = 0x000A;    // wParam TRUE or FALSE
inline constexpr UINT WM_SHOWWINDOW = 0x0018;  // wParam TRUE or FALSE
inline constexpr UINT WM_SYSCOMMAND = 0x0112;  // wParam SC_MINIMIZE or SC_RESTORE
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM VK_RETURN = 0x0D;

// Makes the window the foreground window and the top of the z-order.
bool SetForegroundWindow(HWND window);
// The foreground window; 0 when there is none or it has gone.
HWND GetForegroundWindow();
// Makes the window the top of the z-order without changing the foreground window.
bool BringWindowToTop(HWND window);
// Whether the window was visible before the call; false also when it is not a window.
bool ShowWindow(HWND window, int command);
// Whether the window was disabled before the call; false also when it is not a window.
bool EnableWindow(HWND window, bool enable);
bool IsWindowVisible(HWND window);
bool IsWindowEnabled(HWND window);
bool IsIconic(HWND window);

struct WindowInfo {
  HWND window = 0;
  std::string className;
  std::string title;
  int processId = 0;
};

// Every live window of the user in z-order, top first: the windows brought to the top, most
// recent first, then the others, newest first.
std::vector<WindowInfo> EnumWindows();
// The windows of one process, in the same order.
std::vector<WindowInfo> ProcessWindows(int processId);
// The process that owns the window; 0 when it is not a live window.
int GetWindowProcessId(HWND window);

// What a posted message asks of the owner's real window.
enum class WindowNotice { None, Activate, Restore, Minimize, Show, Hide, Enable, Disable };
struct WindowMessage;
WindowNotice ReadWindowNotice(const WindowMessage& message);

}  // namespace valdo::win
