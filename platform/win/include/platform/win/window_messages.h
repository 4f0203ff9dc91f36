// Window messages between processes: the stand-in of the platform's FindWindow, SendMessage,
// SendMessageTimeout and PostMessage (WM_COPYDATA included).
//
// A window that other programs must reach is a WindowEndpoint (window_endpoint.h): a local
// socket in the user's runtime folder ($XDG_RUNTIME_DIR/valdo-systems/windows/, else the
// system temp folder's valdo-systems-<uid>/windows/), named "<class>.<pid>.<n>". A window
// handle is an opaque integer (pid and n) valid in every process of the user, so a receiver
// can answer the sender whose handle came in wParam.
//
// Promises:
//  - FindWindow is cheap when nobody listens: no folder scan per call; the listing is cached
//    and read again only when the folder changes (its identity and times), and a cached hit is
//    checked to be alive with one signal-0 probe. Class names and titles compare without case.
//  - Endpoints of dead processes are never found: they are removed when met.
//  - SendMessageTimeout waits for the receiver's LRESULT up to the timeout and tells a timeout
//    apart from a missing window and a failed transfer. SendMessage waits without limit, as the
//    platform does: use SendMessageTimeout wherever a hung receiver must not stall the caller.
//  - WM_COPYDATA carries dwData and exactly cbData bytes, unchanged; it can only be sent.
//  - PostMessage hands the message over and returns without waiting for it to be handled;
//    posted messages from one thread to one window are handled in the order posted.
//  - Only processes of the same user are reached or heard (folder mode 0700, peer uid check).
// Message numbers keep the platform's values. lParam travels as an integer except for
// WM_COPYDATA, where it points at a COPYDATASTRUCT in the sender and at a copy in the receiver.
// Thread-safe. A thread must not send to a window that only it serves: the message would wait
// for that thread until the timeout.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "platform/win/types.h"

namespace valdo::win {

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

struct COPYDATASTRUCT {
  ULONG_PTR dwData = 0;
  DWORD cbData = 0;
  const void* lpData = nullptr;
};

// The largest WM_COPYDATA block carried.
inline constexpr DWORD kMaxCopyDataBytes = 64u << 20;

enum class SendStatus {
  Ok,        // handled; result holds the receiver's LRESULT
  Timeout,   // the receiver did not answer in time
  NoWindow,  // no such window (any more)
  Failed,    // the transfer broke off or the message cannot be carried
};

struct SendResult {
  SendStatus status = SendStatus::Failed;
  LRESULT result = 0;
  bool Ok() const { return status == SendStatus::Ok; }
};

// The most recently created live window of the class, with this title when one is given;
// 0 when there is none.
HWND FindWindow(std::string_view className, std::optional<std::string_view> title = std::nullopt);
bool IsWindow(HWND window);

SendResult SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              std::chrono::milliseconds timeout);
// The receiver's result, 0 when the message could not be delivered.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_COPYDATA without building the record by hand.
SendResult SendCopyData(HWND window, WPARAM wParam, ULONG_PTR dwData, std::string_view bytes,
                        std::chrono::milliseconds timeout);
// False when the window is gone or the message cannot be posted (WM_COPYDATA).
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace valdo::win
