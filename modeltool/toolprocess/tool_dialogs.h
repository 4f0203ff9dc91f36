// The tool's dialog boxes as the dialog watcher meets them: a dialog of class "#32770" titled
// "Tarvolin" (the tool's message boxes) that counts the Enter keys it is sent, and a window
// that covers it, as the main program's progress window does while a project opens.
// Each window is served on a thread of its own; commands come from the driver's thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/win/window_endpoint.h"

namespace valdo::modeltool {

inline constexpr const char* kToolDialogClass = "#32770";
inline constexpr const char* kToolDialogTitle = "Tarvolin";
inline constexpr const char* kCoverWindowClass = "TLProgressWindow";
// The tool's main window (titled kToolDialogTitle), published by the tool process.
inline constexpr const char* kToolMainWindowClass = "TLMainWindow";

class ToolDialogs {
 public:
  ToolDialogs();
  ~ToolDialogs();

  // Shows a new dialog in place of the one shown before; its handle.
  win::HWND ShowDialog(const std::string& title);
  void CloseDialog();
  // WM_KEYDOWN with VK_RETURN that the dialog shown now has received.
  int EnterKeys() const { return enterKeys_; }
  // A window that takes the foreground and the top; its handle.
  win::HWND Cover();

 private:
  struct Served;
  std::unique_ptr<Served> dialog_, cover_;
  std::atomic<int> enterKeys_{0};
};

}  // namespace valdo::modeltool
