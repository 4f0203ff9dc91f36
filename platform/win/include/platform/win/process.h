// Processes: the stand-in of the platform's CreateProcess / ShellExecute with their waits.
//
// A process is started from an argument vector with posix_spawn: the program receives exactly
// these arguments; no shell runs and no command line is ever built or split, so outside text
// in an argument cannot become a command. ShellOpen opens a file or an address with the
// desktop's opener (xdg-open, or the program named by VALDO_SHELL_OPEN), again through argv.
// Descriptors of this library are close-on-exec; the child inherits the environment and the
// standard descriptors unless the options redirect them. Thread-safe.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace valdo::win {

struct ProcessOptions {
  std::string workingDirectory;  // empty: this process's
  std::string outputFile;        // not empty: standard output and error go to this file (emptied
                                 // first) and standard input is empty
};

class Process {
 public:
  // argv[0] is the program; without a '/' it is looked up in PATH. Throws std::system_error
  // (code: the errno, ENOENT for a missing program) when it cannot start, and
  // std::invalid_argument for an empty argv.
  static std::unique_ptr<Process> Start(const std::vector<std::string>& argv,
                                        const ProcessOptions& options = {});
  // A process nobody waited for keeps running; it is reaped in the background.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  int Id() const { return pid_; }
  // The exit code once the process has ended (128 + the signal number when a signal ended it),
  // or nullopt when it still runs after the timeout. Repeatable once ended.
  std::optional<int> Wait(std::chrono::milliseconds timeout = kInfinite);
  // Kills the process (SIGKILL); false when it has already ended and was waited for.
  bool Terminate();

 private:
  Process(int pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  int pid_;
  int pidfd_;
  std::optional<int> exitCode_;
};

struct RunResult {
  enum class Status { Exited, TimedOut, NotStarted };
  Status status = Status::NotStarted;
  int exitCode = 0;  // Exited: the exit code
  int error = 0;     // NotStarted: the errno
};

// Starts and waits. A process still running at the timeout keeps running.
RunResult RunProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = kInfinite,
                     const ProcessOptions& options = {});

// Opens a file or an address ("https://...", "mailto:...") with the desktop's opener. True when
// the opener started and did not report a failure within a short wait; otherwise false with
// the reason in *error.
bool ShellOpen(std::string_view fileOrAddress, std::string* error = nullptr);
// The opener started on the target without waiting for it, for callers that must not block
// (a window's thread): they watch the process for a failure exit. nullptr, with the reason in
// *error, when it cannot start.
std::unique_ptr<Process> StartShellOpen(std::string_view fileOrAddress, std::string* error = nullptr);
// The reason for an opener's exit code, empty for success.
std::string ShellOpenFailure(int exitCode);

}  // namespace valdo::win
