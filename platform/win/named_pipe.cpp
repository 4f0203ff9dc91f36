/*
 * Implements named pipes as Unix sockets: a pipe name becomes a socket path below the runtime's
 * pipes folder, its backslash-separated parts becoming subfolders. PipeListener creates the socket
 * and hands out a PipeConnection for an accepted client, and ConnectPipe gives the client side the
 * same type. Both drop a peer that PeerIsThisUser rejects. A call that waits counts its retries
 * against a single deadline, and names pass through Parse before they touch the file system.
 */
#include "platform/win/named_pipe.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/text/utf.h"
#include "runtime_folder.h"
#include "unix_socket.h"

namespace valdo::win {

namespace {

// The platform's namespace of pipe names.
constexpr std::string_view kPipeNamespace = "\\\\.\\pipe\\";
// How often a client looks again for a server that is not there yet.
constexpr std::chrono::milliseconds kConnectRetry{10};

struct PipeName {
  std::vector<std::string> folders;
  std::string last;  // the pipe itself, or a prefix of names
};

// Splits "\\.\pipe\A\B\c"; refuses every part that could leave the pipes folder.
PipeName Parse(std::string_view name, bool lastMayBeEmpty) {
  // The namespace prefix is optional and matched without regard to case, so "\\.\PIPE\x" and "x"
  // name the same pipe.
  if (name.size() >= kPipeNamespace.size() && text::EqualsNoCase(name.substr(0, kPipeNamespace.size()), kPipeNamespace))
    name.remove_prefix(kPipeNamespace.size());
  PipeName parsed;
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = name.find('\\', start);
    // "A\B\c" gives the parts A, B and c; a trailing backslash gives an empty last part, which
    // only a prefix for EnumeratePipes may have.
    parts.emplace_back(name.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    bool isLast = i + 1 == parts.size();
    // A leading '.' is refused too: it covers "." and ".." and the listeners' hidden names.
    bool ok = (!p.empty() || (isLast && lastMayBeEmpty)) && (p.empty() || p.front() != '.') &&
              p.find('/') == std::string::npos;
    for (char c : p) ok = ok && static_cast<unsigned char>(c) >= 0x20;
    if (!ok) throw std::invalid_argument("not a usable pipe name: \"" + std::string(name) + "\"");
  }
  parsed.last = parts.back();
  parts.pop_back();
  parsed.folders = std::move(parts);
  return parsed;
}

std::string FolderOf(const PipeName& n) {
  std::string folder = runtime::PipesFolder();
  for (const std::string& f : n.folders) folder += "/" + f;
  return folder;
}

PipeStatus StatusOf(net::Io io) {
  switch (io) {
    case net::Io::Ok: return PipeStatus::Ok;
    case net::Io::Timeout: return PipeStatus::Timeout;
    case net::Io::Closed: return PipeStatus::Closed;
    default: return PipeStatus::Failed;
  }
}

}  // namespace

// Takes ownership of fd and closes it in the destructor.
PipeConnection::PipeConnection(int fd, int peerProcessId) : fd_(fd), peerPid_(peerProcessId) {}

PipeConnection::~PipeConnection() { ::close(fd_); }

PipeStatus PipeConnection::Read(std::string& out, std::chrono::milliseconds timeout, size_t maxBytes) {
  // At least one byte is asked for, so a maxBytes of 0 acts as 1.
  return StatusOf(net::ReadSome(fd_, out, std::max<size_t>(maxBytes, 1), net::Deadline(timeout)));
}

PipeStatus PipeConnection::Write(std::string_view bytes, std::chrono::milliseconds timeout) {
  return StatusOf(net::WriteAll(fd_, bytes.data(), bytes.size(), net::Deadline(timeout)));
}

// Ends traffic both ways but keeps the descriptor open, so its number cannot be reused while
// another thread is still inside Read or Write.
void PipeConnection::Shutdown() { ::shutdown(fd_, SHUT_RDWR); }

PipeListener::PipeListener(std::string_view pipeName) : name_(pipeName), fd_(-1), wake_(-1) {
  PipeName parsed = Parse(pipeName, false);
  std::string folder = FolderOf(parsed);
  runtime::EnsurePrivateFolder(folder);
  // Made before the socket, so a failure here leaves no socket file behind. Both descriptors stay
  // in their UniqueFd until nothing more can throw, because the destructor does not run for a
  // half-built listener.
  UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake.Valid()) throw std::system_error(errno, std::generic_category(), "PipeListener");
  UniqueFd fd = net::Listen(folder, parsed.last);
  path_ = folder + "/" + parsed.last;
  fd_ = fd.Release();
  wake_ = wake.Release();
}

PipeListener::~PipeListener() {
  ::unlink(path_.c_str());
  ::close(fd_);
  ::close(wake_);
}

// Returns null on a timeout, after Stop, or when poll fails. A rejected peer is closed and the
// wait goes on under the same deadline.
std::unique_ptr<PipeConnection> PipeListener::Accept(std::chrono::milliseconds timeout) {
  net::Deadline deadline(timeout);
  for (;;) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    int rc = ::poll(p, 2, deadline.PollMs());
    if (rc < 0 && errno != EINTR) return nullptr;
    if (p[1].revents) return nullptr;  // stopped; the signal stays for later calls
    if (rc == 0 && deadline.Passed()) return nullptr;
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    int pid = 0;
    if (net::PeerIsThisUser(fd, &pid)) return std::make_unique<PipeConnection>(fd, pid);
    ::close(fd);
  }
}

void PipeListener::Stop() {
  // Nothing reads the eventfd's counter, so it stays readable: this wakes an Accept in progress
  // and makes later ones return null.
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
}

std::string PipePath(std::string_view pipeName) {
  PipeName parsed = Parse(pipeName, false);
  return FolderOf(parsed) + "/" + parsed.last;
}

std::unique_ptr<PipeConnection> ConnectPipe(std::string_view pipeName, std::chrono::milliseconds timeout) {
  std::string path = PipePath(pipeName);
  net::Deadline deadline(timeout);
  for (;;) {
    UniqueFd fd = net::Connect(path);
    if (fd.Valid()) {
      int pid = 0;
      if (!net::PeerIsThisUser(fd.Get(), &pid)) return nullptr;
      return std::make_unique<PipeConnection>(fd.Release(), pid);
    }
    // ENOENT means no socket file yet, ECONNREFUSED a file nobody listens on, and EAGAIN a full
    // queue; each may pass, so they are tried again. Other errors end the attempt.
    if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN) return nullptr;
    int left = deadline.PollMs();
    if (left == 0) return nullptr;
    // A negative rest is treated as no limit. Otherwise the pause never outlasts the deadline:
    // with 4 ms left it sleeps 4 ms, not 10.
    auto pause = left < 0 ? kConnectRetry : std::min(kConnectRetry, std::chrono::milliseconds(left));
    std::this_thread::sleep_for(pause);
  }
}

// The last part filters by prefix, with case: "A\lo" lists the sockets in folder A whose names
// start with "lo", as full pipe names in sorted order. Subfolders are not searched, and a folder
// that cannot be opened gives an empty list.
std::vector<std::string> EnumeratePipes(std::string_view namePrefix) {
  PipeName parsed = Parse(namePrefix, true);
  std::string folder = FolderOf(parsed);
  std::string shown = std::string(kPipeNamespace);
  for (const std::string& f : parsed.folders) shown += f + "\\";
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (dirent* ent = ::readdir(d)) {
    std::string_view name = ent->d_name;
    struct stat st;
    if (name.empty() || name.front() == '.' || !name.starts_with(parsed.last)) continue;
    // The entry itself is examined, not a link's target, so links and subfolders are left out.
    if (::fstatat(::dirfd(d), ent->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) continue;
    names.push_back(shown + std::string(name));
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace valdo::win
