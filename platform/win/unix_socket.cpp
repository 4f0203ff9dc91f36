/*
 * Opens non-blocking Unix stream sockets and moves bytes over them against a deadline. Transfers
 * try the system call first and poll only when it would block, so data already waiting is still
 * read after the deadline has passed. A Deadline fixes its end once and the loops ask it for what
 * is left, so one limit covers a whole WriteAll or ReadExact. Listen reports failure by exception
 * and Connect by errno, which is why errno is saved around clean-up.
 */
#include "unix_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace valdo::win::net {

namespace {

// Runs op (bind or connect) on the address of path. A path longer than sun_path is reached
// through /proc/self/fd of its folder, so deep runtime folders still work.
template <typename Op>
int AtPath(const std::string& path, Op op) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string target = path;
  UniqueFd folder;
  // Linux gives sun_path 108 bytes, terminator included, so 107 characters is the longest direct
  // path. A longer "/deep/folder/app" becomes "/proc/self/fd/7/app", which resolves only while
  // descriptor 7 stays open: folder must outlive op.
  if (target.size() >= sizeof addr.sun_path) {
    size_t slash = path.rfind('/');
    folder.Reset(::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) return -1;
    target = "/proc/self/fd/" + std::to_string(folder.Get()) + path.substr(slash);
    // The shortcut shortens only the folder; the file name itself can still be too long.
    if (target.size() >= sizeof addr.sun_path) {
      errno = ENAMETOOLONG;
      return -1;
    }
  }
  std::memcpy(addr.sun_path, target.c_str(), target.size() + 1);
  auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + target.size() + 1);
  int rc = op(reinterpret_cast<const sockaddr*>(&addr), len);
  int err = errno;
  folder.Reset();
  errno = err;
  return rc;
}

UniqueFd NewSocket() {
  return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

[[noreturn]] void Throw(int err, const std::string& what) {
  throw std::system_error(err, std::generic_category(), what);
}

// True means "try the call again", not "it will succeed". The time left is computed anew on each
// turn, so interrupting signals do not extend the wait.
bool WaitFor(int fd, short events, const Deadline& deadline) {
  for (;;) {
    int ms = deadline.PollMs();
    if (ms == 0) return false;
    pollfd p{fd, events, 0};
    int rc = ::poll(&p, 1, ms);
    if (rc > 0) return true;
    if (rc < 0 && errno != EINTR) return true;  // let the next call report the error
  }
}

// One receive of up to max bytes, waiting until the deadline for the first one.
Io RecvOnce(int fd, char* buf, size_t max, const Deadline& deadline, size_t& got) {
  got = 0;
  for (;;) {
    ssize_t n = ::recv(fd, buf, max, 0);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return Io::Ok;
    }
    if (n == 0) return Io::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitFor(fd, POLLIN, deadline)) return Io::Timeout;
    } else if (errno != EINTR) {
      return errno == ECONNRESET ? Io::Closed : Io::Failed;
    }
  }
}

}  // namespace

Deadline::Deadline(std::chrono::milliseconds timeout)
    : forever_(timeout < std::chrono::milliseconds::zero()), end_(std::chrono::steady_clock::now() + timeout) {}

int Deadline::PollMs() const {
  if (forever_) return -1;
  auto left = end_ - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  // Rounded up: 0.3 ms left gives 1, since 0 would report the deadline as passed too early.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

UniqueFd Listen(const std::string& folder, const std::string& name) {
  static std::atomic<unsigned> counter{0};
  // Process id and counter keep the hidden names of concurrent Listen calls apart.
  std::string hidden = folder + "/." + name + "." + std::to_string(::getpid()) + "." + std::to_string(++counter);
  std::string final = folder + "/" + name;
  ::unlink(hidden.c_str());
  UniqueFd fd = NewSocket();
  if (!fd.Valid()) Throw(errno, "cannot create a socket");
  if (AtPath(hidden, [&](const sockaddr* a, socklen_t len) { return ::bind(fd.Get(), a, len); }) != 0)
    Throw(errno, "cannot bind " + hidden);
  if (::listen(fd.Get(), SOMAXCONN) != 0) {
    int err = errno;
    ::unlink(hidden.c_str());
    Throw(err, "cannot listen on " + hidden);
  }
  // RENAME_NOREPLACE makes claiming a free name one atomic step, with no gap between a check and
  // the rename.
  if (::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0) return fd;
  int err = errno;
  if (err == EEXIST) {
    UniqueFd probe = Connect(final);
    int probeErr = errno;
    // A refused connection means a socket file without a listener, ENOENT that the file has just
    // gone. Other outcomes, such as EAGAIN from a full queue, count as a live listener.
    bool stale = !probe.Valid() && (probeErr == ECONNREFUSED || probeErr == ENOENT);
    if (stale && ::rename(hidden.c_str(), final.c_str()) == 0) return fd;
    err = stale ? errno : EADDRINUSE;
  }
  ::unlink(hidden.c_str());
  Throw(err, "cannot publish " + final);
}

UniqueFd Connect(const std::string& path) {
  UniqueFd fd = NewSocket();
  if (!fd.Valid()) return fd;
  if (AtPath(path, [&](const sockaddr* a, socklen_t len) { return ::connect(fd.Get(), a, len); }) != 0) {
    int err = errno;
    fd.Reset();
    errno = err;
  }
  return fd;
}

bool PeerIsThisUser(int fd, int* pid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  // Filled in even when the user differs and the result is false.
  if (pid) *pid = cred.pid;
  return cred.uid == ::geteuid();
}

Io WriteAll(int fd, const char* data, size_t size, const Deadline& deadline) {
  size_t done = 0;
  while (done < size) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE that would end
    // the process.
    ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd, POLLOUT, deadline)) return Io::Timeout;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return errno == EPIPE || errno == ECONNRESET ? Io::Closed : Io::Failed;
    }
  }
  return Io::Ok;
}

Io ReadExact(int fd, char* data, size_t size, const Deadline& deadline) {
  // A size of 10 may arrive as 4 and then 6 bytes. On failure the bytes read so far stay in data,
  // but their count is not reported.
  for (size_t done = 0, got = 0; done < size; done += got) {
    Io r = RecvOnce(fd, data + done, size - done, deadline, got);
    if (r != Io::Ok) return r;
  }
  return Io::Ok;
}

Io ReadSome(int fd, std::string& out, size_t max, const Deadline& deadline) {
  size_t old = out.size(), got = 0;
  out.resize(old + max);
  Io r = RecvOnce(fd, out.data() + old, max, deadline, got);
  // With 3 bytes in out, a max of 10 and 4 arriving, the size goes 3, 13, 7. On a timeout got is
  // 0, so out ends as it began.
  out.resize(old + got);
  return r;
}

}  // namespace valdo::win::net
