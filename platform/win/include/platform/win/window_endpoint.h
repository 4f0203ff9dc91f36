// The receiving side of window messages: the stand-in of a registered window class and its
// window procedure, for windows that other programs reach (see window_messages.h).
//
// Creating an endpoint publishes it under its class name and title; from then on FindWindow
// finds it and messages queue up for it. The owner serves them either on a thread of its own
// (Run until Stop) or from its event loop: Fd() becomes readable when work is pending and
// ProcessPending() handles everything that has arrived without blocking. The handler runs on
// the serving thread, one message at a time; a sent message's sender waits until it returns.
// A handler may run a nested event loop that calls ProcessPending again (as a modal dialog
// does); messages on the connection being handled wait until it returns. Destroying the
// endpoint unpublishes it. Stop and SetTitle may be called from any thread; Run and
// ProcessPending from one thread at a time; the handler must not destroy its endpoint.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win/window_messages.h"

namespace valdo::win {

struct WindowMessage {
  HWND window = 0;  // the receiving window
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;  // WM_COPYDATA: points at *copyData
  const COPYDATASTRUCT* copyData = nullptr;  // WM_COPYDATA only; valid during the call
  bool sent = true;   // false for a posted message, whose result goes nowhere
  int senderProcessId = 0;
};

class WindowEndpoint {
 public:
  using Handler = std::function<LRESULT(const WindowMessage&)>;

  // The longest class name accepted (a socket address must hold it).
  static constexpr size_t kMaxClassName = 64;

  // Throws std::invalid_argument for an empty or unusable class name (longer than
  // kMaxClassName, or holding '/' or control characters) and std::system_error when the
  // runtime folder cannot be used.
  WindowEndpoint(std::string_view className, std::string_view title, Handler handler);
  ~WindowEndpoint();
  WindowEndpoint(const WindowEndpoint&) = delete;
  WindowEndpoint& operator=(const WindowEndpoint&) = delete;

  HWND Handle() const;
  const std::string& ClassName() const;
  std::string Title() const;
  void SetTitle(std::string_view title);

  int Fd() const;
  void ProcessPending();
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Counts the endpoints this copy of the library has created, so a caller that remembers a
// look-up that found nothing can tell a window of its own process has appeared since.
uint64_t LocalEndpointGeneration();

}  // namespace valdo::win
