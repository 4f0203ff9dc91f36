/*
 * Runs a window as a listening socket whose connections carry framed messages to one handler. One
 * epoll descriptor covers listener, wake-up and connections, so a caller can use Run, or poll Fd
 * and call ProcessPending from its own loop. ProcessPending accepts, then Serve cuts each
 * connection's bytes into messages and Call hands them to the handler on the calling thread. The
 * connection list has no lock, so this belongs on one thread; Stop uses only an atomic flag and an
 * eventfd and can come from another.
 */
#include "platform/win/window_endpoint.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "message_frame.h"
#include "platform/win/debug_output.h"
#include "runtime_folder.h"
#include "unix_socket.h"
#include "window_directory.h"

namespace valdo::win {

namespace {

// The name becomes part of a file name: a slash would change the folder, and a leading dot would
// make the listing skip the window. Dots further in are fine, as the name is split from the right.
void CheckClassName(std::string_view name) {
  bool ok = !name.empty() && name.size() <= WindowEndpoint::kMaxClassName && name.front() != '.';
  for (char c : name) ok = ok && c != '/' && static_cast<unsigned char>(c) >= 0x20;
  if (!ok) throw std::invalid_argument("WindowEndpoint: unusable class name \"" + std::string(name) + "\"");
}

struct Connection {
  UniqueFd fd;
  std::string buffer;
  int peerPid = 0;
  bool done = false;
  bool busy = false;  // its message is being handled further up the stack
};

}  // namespace

struct WindowEndpoint::Impl {
  std::string className;
  std::string folder;
  std::string fileName;
  HWND handle = 0;
  Handler handler;
  mutable std::mutex titleMutex;
  std::string title;
  UniqueFd listener;
  UniqueFd poller;  // epoll over the listener, the wake-up and every connection
  UniqueFd wake;
  std::atomic<bool> stop{false};
  // In accept order, which keeps posts in order; stable addresses, since a handler may run a
  // nested event loop that calls ProcessPending again.
  std::vector<std::unique_ptr<Connection>> connections;
  // Number of ProcessPending calls on the stack; connections may be erased only when it is back to
  // 0.
  int depth = 0;

  bool Watch(int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    return ::epoll_ctl(poller.Get(), EPOLL_CTL_ADD, fd, &ev) == 0;
  }

  void AcceptAll() {
    for (;;) {
      int fd = ::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        // A peer that gave up before being accepted must not hide those queued behind it.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      auto c = std::make_unique<Connection>();
      c->fd.Reset(fd);
      if (net::PeerIsThisUser(fd, &c->peerPid) && Watch(fd)) connections.push_back(std::move(c));
    }
  }

  // Reads what has arrived, handles every whole message; done once the peer has finished.
  void Serve(Connection& c) {
    for (;;) {
      // A deadline of 0 ms takes what is there without waiting, so one slow peer cannot hold up
      // the window.
      net::Io io = net::ReadSome(c.fd.Get(), c.buffer, 65536, net::Deadline(std::chrono::milliseconds(0)));
      if (io == net::Io::Timeout) break;
      if (io != net::Io::Ok) {
        // Only marks the end: whole messages already received are still handled below, so a peer
        // may post and close at once.
        c.done = true;
        break;
      }
    }
    while (c.buffer.size() >= sizeof(frame::Request)) {
      frame::Request req;
      // Copied out because the buffer gives no guarantee of alignment for a Request.
      std::memcpy(&req, c.buffer.data(), sizeof req);
      bool hasData = req.flags & frame::kHasCopyData;
      if (req.magic != frame::kRequestMagic || req.cbData > kMaxCopyDataBytes ||
          (req.kind != frame::kSend && req.kind != frame::kPost)) {
        c.done = true;  // not one of ours: drop the connection
        return;
      }
      size_t total = sizeof req + (hasData ? req.cbData : 0);
      // An incomplete message stays in the buffer until a later call brings the rest; with cbData
      // 10, ten bytes must follow the header.
      if (c.buffer.size() < total) return;
      // Points into the connection's buffer, so the data is valid only during the handler call.
      // The busy flag keeps a nested ProcessPending from changing that buffer meanwhile.
      COPYDATASTRUCT cds{req.dwData, req.cbData, c.buffer.data() + sizeof req};
      WindowMessage m;
      m.window = handle;
      m.message = req.message;
      m.wParam = req.wParam;
      m.lParam = hasData ? reinterpret_cast<LPARAM>(&cds) : req.lParam;
      m.copyData = hasData ? &cds : nullptr;
      m.sent = req.kind == frame::kSend;
      m.senderProcessId = c.peerPid;
      LRESULT result = Call(m);
      if (m.sent) {
        // Sent even after a handler threw, with result 0, so the sender is not left waiting.
        // MSG_DONTWAIT keeps a peer that does not read from blocking the window.
        frame::Reply reply{frame::kReplyMagic, 0, result};
        ::send(c.fd.Get(), &reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      c.buffer.erase(0, total);
    }
  }

  LRESULT Call(const WindowMessage& m) {
    try {
      return handler ? handler(m) : 0;
    } catch (const std::exception& e) {
      OutputDebugString("WindowEndpoint " + className + " handler failed [" + e.what() + "]");
    } catch (...) {
      OutputDebugString("WindowEndpoint " + className + " handler failed");
    }
    return 0;
  }
};

namespace {
std::atomic<uint64_t> g_endpointGeneration{0};
}  // namespace

uint64_t LocalEndpointGeneration() { return g_endpointGeneration.load(std::memory_order_acquire); }

WindowEndpoint::WindowEndpoint(std::string_view className, std::string_view title, Handler handler)
    : impl_(std::make_unique<Impl>()) {
  CheckClassName(className);
  Impl& d = *impl_;
  d.className = std::string(className);
  d.title = std::string(title);
  d.handler = std::move(handler);
  d.folder = runtime::WindowsFolder();
  runtime::EnsurePrivateFolder(d.folder);
  std::uint32_t n = windows::NewWindowNumber();
  d.fileName = windows::EndpointName(className, ::getpid(), n);
  d.handle = windows::MakeHandle(::getpid(), n);
  d.poller.Reset(::epoll_create1(EPOLL_CLOEXEC));
  d.wake.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!d.poller.Valid() || !d.wake.Valid())
    throw std::system_error(errno, std::generic_category(), "WindowEndpoint: cannot create its queue");
  // Written before the socket is published, so whoever finds the window can already read its
  // title.
  windows::WriteTitle(d.folder, d.fileName, title);
  try {
    d.listener = net::Listen(d.folder, d.fileName);
  } catch (...) {
    windows::RemoveEndpoint(d.folder, d.fileName);
    throw;
  }
  if (!d.Watch(d.listener.Get()) || !d.Watch(d.wake.Get())) {
    int err = errno;
    // The destructor does not run when the constructor throws, so the files are removed here.
    windows::RemoveEndpoint(d.folder, d.fileName);
    throw std::system_error(err, std::generic_category(), "WindowEndpoint: cannot watch its socket");
  }
  g_endpointGeneration.fetch_add(1, std::memory_order_release);
}

// The files go first; the listener closes afterwards, when impl_ is destroyed.
WindowEndpoint::~WindowEndpoint() { windows::RemoveEndpoint(impl_->folder, impl_->fileName); }

HWND WindowEndpoint::Handle() const { return impl_->handle; }
const std::string& WindowEndpoint::ClassName() const { return impl_->className; }

std::string WindowEndpoint::Title() const {
  std::lock_guard lock(impl_->titleMutex);
  return impl_->title;
}

void WindowEndpoint::SetTitle(std::string_view title) {
  // Held during the file write too, so that concurrent calls leave the same title in memory and on
  // disk.
  std::lock_guard lock(impl_->titleMutex);
  impl_->title = std::string(title);
  windows::WriteTitle(impl_->folder, impl_->fileName, title);
}

int WindowEndpoint::Fd() const { return impl_->poller.Get(); }

void WindowEndpoint::ProcessPending() {
  Impl& d = *impl_;
  std::uint64_t drained;
  // Empties the eventfd, which would otherwise keep the epoll descriptor readable and make Run
  // spin.
  while (::read(d.wake.Get(), &drained, sizeof drained) > 0) {
  }
  ++d.depth;
  d.AcceptAll();
  // By index, because a nested call may append connections and move the vector's storage; c stays
  // valid as each Connection is allocated on its own.
  for (size_t i = 0; i < d.connections.size(); ++i) {
    Connection& c = *d.connections[i];
    if (c.busy || c.done) continue;
    c.busy = true;
    d.Serve(c);
    c.busy = false;
  }
  // Only the outermost call erases, since outer loops still hold indexes and references.
  if (--d.depth == 0) std::erase_if(d.connections, [](const auto& c) { return c->done; });
}

void WindowEndpoint::Run() {
  // exchange uses up the request: a Stop made before Run ends it at once, and Run can be called
  // again later.
  while (!impl_->stop.exchange(false)) {
    pollfd p{impl_->poller.Get(), POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR)
      throw std::system_error(errno, std::generic_category(), "WindowEndpoint::Run");
    if (impl_->stop.exchange(false)) return;
    ProcessPending();
  }
}

void WindowEndpoint::Stop() {
  // Set before the wake-up is written, so a loop woken by it finds the flag.
  impl_->stop = true;
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(impl_->wake.Get(), &one, sizeof one);
}

}  // namespace valdo::win
