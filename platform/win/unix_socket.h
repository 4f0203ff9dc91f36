// Local stream sockets with deadlines: what window endpoints and pipes share.
#pragma once

#include <chrono>
#include <string>

#include "unique_fd.h"

namespace valdo::win::net {

class Deadline {
 public:
  // A negative timeout never ends.
  explicit Deadline(std::chrono::milliseconds timeout);
  // Milliseconds left for poll(): -1 without an end, 0 once passed.
  int PollMs() const;
  bool Passed() const { return PollMs() == 0; }

 private:
  bool forever_;
  std::chrono::steady_clock::time_point end_;
};

enum class Io { Ok, Timeout, Closed, Failed };

// A listening socket published at folder/name only once it accepts: bound under a hidden
// name first, then renamed into place. A socket already there whose listener is gone is
// replaced; a live one gives std::system_error EADDRINUSE.
UniqueFd Listen(const std::string& folder, const std::string& name);

// A non-blocking connection to the socket at path, or an invalid fd with errno set
// (ENOENT or ECONNREFUSED: nobody listens; EAGAIN: the listener's queue is full).
UniqueFd Connect(const std::string& path);

// True when the peer runs as this user (SO_PEERCRED); pid receives its process id.
bool PeerIsThisUser(int fd, int* pid = nullptr);

Io WriteAll(int fd, const char* data, size_t size, const Deadline& deadline);
Io ReadExact(int fd, char* data, size_t size, const Deadline& deadline);
// Appends what is available (waiting for at least one byte) up to max bytes.
Io ReadSome(int fd, std::string& out, size_t max, const Deadline& deadline);

}  // namespace valdo::win::net
