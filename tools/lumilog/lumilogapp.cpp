/*
 * Starts the log monitor's window unless one is found by its window class. The search comes before
 * the frame is made, so it can only find another monitor's window.
 */
#include "lumilogapp.h"

#include "mainframe.h"
#include "platform/win/log_monitor.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_state.h"

namespace lumilog {

using namespace valdo::win;

CLumilogApp::CLumilogApp() = default;
CLumilogApp::~CLumilogApp() = default;

bool CLumilogApp::InitInstance() {
  if (HWND running = FindWindow(kLogMonitorClass)) {
    ShowWindow(running, SW_RESTORE);
    SetForegroundWindow(running);
    return false;
  }
  frame_ = std::make_unique<CMainFrame>();
  frame_->show();
  ShowWindow(frame_->Handle(), SW_SHOW);
  SetForegroundWindow(frame_->Handle());
  return true;
}

}  // namespace lumilog
