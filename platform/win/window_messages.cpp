/*
 * Carries window messages to a window's Unix socket, one connection per message. The sending calls
 * all end in Deliver, which packs the message into a request frame, has Open find and reach the
 * socket, and writes the frame; a sent message then waits for the reply, a posted one does not.
 * One deadline covers connecting, writing and waiting together. Lookups go straight to the window
 * directory.
 */
#include "platform/win/window_messages.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "message_frame.h"
#include "unix_socket.h"
#include "window_directory.h"

namespace valdo::win {

namespace {

// A post only hands a small frame to the receiver's socket; this bounds a stuck queue.
constexpr std::chrono::milliseconds kPostTimeout{1000};

// Connects to a window; a full listen queue is waited out until the deadline.
SendStatus Open(HWND window, const net::Deadline& deadline, UniqueFd& fd) {
  std::optional<std::string> path = windows::PathOf(window);
  if (!path) return SendStatus::NoWindow;
  for (;;) {
    fd = net::Connect(*path);
    if (fd.Valid()) break;
    if (errno == ECONNREFUSED || errno == ENOENT) {
      // Refused means the socket file is there but nobody listens, so the directory entry is stale
      // and is forgotten; with ENOENT the file is already gone.
      if (errno == ECONNREFUSED) windows::Forget(window);
      return SendStatus::NoWindow;
    }
    if (errno != EAGAIN) return SendStatus::Failed;
    // Tested only after a try, so even a timeout of zero gets one attempt at connecting.
    if (deadline.Passed()) return SendStatus::Timeout;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return net::PeerIsThisUser(fd.Get()) ? SendStatus::Ok : SendStatus::Failed;
}

SendStatus StatusOf(net::Io io) {
  switch (io) {
    case net::Io::Ok: return SendStatus::Ok;
    case net::Io::Timeout: return SendStatus::Timeout;
    default: return SendStatus::Failed;
  }
}

SendResult Deliver(HWND window, frame::Kind kind, UINT message, WPARAM wParam, LPARAM lParam,
                   std::chrono::milliseconds timeout) {
  frame::Request req{frame::kRequestMagic, kind, message, 0, wParam, lParam, 0, 0, 0};
  std::string bytes;
  if (message == WM_COPYDATA) {
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!cds || cds->cbData > kMaxCopyDataBytes || (cds->cbData && !cds->lpData)) return {};
    req.flags = frame::kHasCopyData;
    // A pointer means nothing in another process: the struct's fields travel in the frame and the
    // bytes behind it, so 5 bytes of data make a write of sizeof req + 5.
    req.lParam = 0;
    req.dwData = cds->dwData;
    req.cbData = cds->cbData;
    bytes.assign(static_cast<const char*>(cds->lpData), cds->cbData);
  }
  bytes.insert(0, reinterpret_cast<const char*>(&req), sizeof req);

  net::Deadline deadline(timeout);
  UniqueFd fd;
  if (SendStatus s = Open(window, deadline, fd); s != SendStatus::Ok) return {s, 0};
  if (net::Io io = net::WriteAll(fd.Get(), bytes.data(), bytes.size(), deadline); io != net::Io::Ok)
    return {StatusOf(io), 0};
  // Ok for a post says that the frame was written, not that the window has handled it.
  if (kind == frame::kPost) return {SendStatus::Ok, 0};
  frame::Reply reply{};
  net::Io io = net::ReadExact(fd.Get(), reinterpret_cast<char*>(&reply), sizeof reply, deadline);
  if (io != net::Io::Ok) return {StatusOf(io), 0};
  if (reply.magic != frame::kReplyMagic) return {SendStatus::Failed, 0};
  return {SendStatus::Ok, reply.result};
}

}  // namespace

HWND FindWindow(std::string_view className, std::optional<std::string_view> title) {
  return windows::Find(className, title);
}

bool IsWindow(HWND window) { return windows::PathOf(window).has_value(); }

SendResult SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              std::chrono::milliseconds timeout) {
  return Deliver(window, frame::kSend, message, wParam, lParam, timeout);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The status is lost here: a window that is gone gives 0, just like a handler that answered 0.
  return SendMessageTimeout(window, message, wParam, lParam, kInfinite).result;
}

SendResult SendCopyData(HWND window, WPARAM wParam, ULONG_PTR dwData, std::string_view bytes,
                        std::chrono::milliseconds timeout) {
  // Must come before the cast to DWORD, which could wrap a huge size into a small one that passes
  // Deliver's own check.
  if (bytes.size() > kMaxCopyDataBytes) return {};
  COPYDATASTRUCT cds{dwData, static_cast<DWORD>(bytes.size()), bytes.data()};
  return SendMessageTimeout(window, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&cds), timeout);
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) return false;  // its data lives only as long as a sent call
  return Deliver(window, frame::kPost, message, wParam, lParam, kPostTimeout).Ok();
}

}  // namespace valdo::win
