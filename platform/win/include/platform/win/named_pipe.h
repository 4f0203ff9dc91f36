// Named pipes: the stand-in of the platform's byte-mode named pipes ("\\.\pipe\NamedPipe\dv1234").
//
// A pipe is a local stream socket at the same relative name below the user's runtime folder:
// "\\.\pipe\NamedPipe\dv1234" is $XDG_RUNTIME_DIR/valdo-systems/pipes/NamedPipe/dv1234 (the
// system temp folder's valdo-systems-<uid>/ without XDG_RUNTIME_DIR). The listener serves any
// number of clients, one PipeConnection each; a connection is a byte stream both ways, read and
// written with timeouts. Line protocols are built on top by their users.
//
// Promises:
//  - A name can never reach outside the pipes folder: "." and ".." parts, '/', control
//    characters and empty parts are refused (std::invalid_argument).
//  - Only processes of the same user connect or are connected to (folder mode 0700, peer uid
//    check on both ends).
//  - A pipe left behind by a server that died refuses connections and is replaced by the next
//    listener of the same name.
// One thread at a time per connection for reading and one for writing; Stop/Shutdown from any.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace valdo::win {

enum class PipeStatus { Ok, Timeout, Closed, Failed };

class PipeConnection {
 public:
  explicit PipeConnection(int fd, int peerProcessId);
  ~PipeConnection();
  PipeConnection(const PipeConnection&) = delete;
  PipeConnection& operator=(const PipeConnection&) = delete;

  // Appends what arrives (at least one byte, at most maxBytes) to out; Closed once the other end
  // has closed and everything was read.
  PipeStatus Read(std::string& out, std::chrono::milliseconds timeout = kInfinite, size_t maxBytes = 4096);
  // Writes every byte, or says why not.
  PipeStatus Write(std::string_view bytes, std::chrono::milliseconds timeout = kInfinite);
  // Ends both directions; a Read or Write waiting in another thread returns Closed.
  void Shutdown();

  int PeerProcessId() const { return peerPid_; }
  int Fd() const { return fd_; }

 private:
  int fd_;
  int peerPid_;
};

class PipeListener {
 public:
  // Throws std::invalid_argument for a bad name and std::system_error when the pipe cannot be
  // made (EADDRINUSE: a live server holds the name).
  explicit PipeListener(std::string_view pipeName);
  ~PipeListener();  // removes the pipe
  PipeListener(const PipeListener&) = delete;
  PipeListener& operator=(const PipeListener&) = delete;

  // The next client, or null on timeout and once Stop was called.
  std::unique_ptr<PipeConnection> Accept(std::chrono::milliseconds timeout = kInfinite);
  void Stop();
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::string path_;
  int fd_;
  int wake_;
};

// The socket path of a pipe name ("\\.\pipe\" may be left out).
std::string PipePath(std::string_view pipeName);

// Waits up to timeout for a server of the name; null when none answered.
std::unique_ptr<PipeConnection> ConnectPipe(std::string_view pipeName, std::chrono::milliseconds timeout);

// The pipes whose names begin with the prefix ("\\.\pipe\NamedPipe\dv"), as full names
// ("\\.\pipe\NamedPipe\dv4711"), sorted. A server that died may still be listed.
std::vector<std::string> EnumeratePipes(std::string_view namePrefix);

}  // namespace valdo::win
