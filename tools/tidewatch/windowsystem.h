// What the dialog watcher needs of the window system, so that its step can run over the
// session's windows (StandInWindowSystem) or over a fake in the tests.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace tidewatch {

using valdo::win::HWND;

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // The first top-level window of the class whose caption is the title; 0 when there is none.
  virtual HWND FindWindow(const std::string& className, const std::string& title) = 0;
  virtual HWND GetForegroundWindow() = 0;
  virtual void SetForegroundWindow(HWND window) = 0;
  virtual void BringWindowToTop(HWND window) = 0;
  virtual void PostKeyDown(HWND window, valdo::win::WPARAM key) = 0;
  virtual std::string GetWindowText(HWND window) = 0;
  virtual int GetWindowProcessId(HWND window) = 0;
};

// The session's windows, through platform/win.
class StandInWindowSystem : public WindowSystem {
 public:
  HWND FindWindow(const std::string& className, const std::string& title) override;
  HWND GetForegroundWindow() override;
  void SetForegroundWindow(HWND window) override;
  void BringWindowToTop(HWND window) override;
  void PostKeyDown(HWND window, valdo::win::WPARAM key) override;
  std::string GetWindowText(HWND window) override;
  int GetWindowProcessId(HWND window) override;
};

}  // namespace tidewatch
