/*
 * Starts child processes with posix_spawn, waits for them with a timeout, and opens files or
 * addresses through the desktop's opener. Process::Start yields a Process that owns the child's
 * pid and, where the kernel provides it, a pidfd to wait on. Wait stores the exit code once the
 * child is reaped, and that stored code then governs Terminate and the destructor. RunProcess and
 * ShellOpen are built on these and leave a child running when their wait runs out.
 */
#include "platform/win/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace valdo::win {

namespace {

// How long ShellOpen waits for the opener to report a failure before it counts as started.
constexpr std::chrono::milliseconds kShellOpenWait{2000};

std::string ShellOpener() {
  const char* configured = std::getenv("VALDO_SHELL_OPEN");
  return configured && *configured ? configured : "xdg-open";
}

// Follows the shell's convention for a child ended by a signal: SIGKILL (9) gives 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Holds the spawn settings for one start; it must outlive the posix_spawn call, which reads both
// members.
class SpawnSetup {
 public:
  explicit SpawnSetup(const ProcessOptions& options) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
    // The child starts with default signal handling even if this process ignores SIGPIPE.
    sigset_t none, defaults;
    // An empty mask unblocks all signals in the child, whatever the calling thread has blocked.
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (!options.outputFile.empty()) {
      posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, options.outputFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // File actions run in the order they were added. Standard output must already be the file
      // here, so that both streams share it and its write position.
      posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
    }
    // Added last, so a relative outputFile is resolved against this process's folder, not against
    // workingDirectory.
    if (!options.workingDirectory.empty())
      posix_spawn_file_actions_addchdir_np(&actions_, options.workingDirectory.c_str());
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

}  // namespace

std::unique_ptr<Process> Process::Start(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (argv.empty() || argv[0].empty()) throw std::invalid_argument("Process::Start: no program");
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the spawn call; the list has to end with a null
  // pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  SpawnSetup setup(options);
  pid_t pid = 0;
  const char* program = argv[0].c_str();
  // As in a shell, a name with a slash is used as a path and one without is searched for in PATH.
  int rc = argv[0].find('/') != std::string::npos
               ? ::posix_spawn(&pid, program, &setup.actions_, &setup.attr_, args.data(), environ)
               : ::posix_spawnp(&pid, program, &setup.actions_, &setup.attr_, args.data(), environ);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start " + argv[0]);
  // The result is -1 where the kernel lacks the call; Wait then does without it.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return std::unique_ptr<Process>(new Process(pid, pidfd));
}

// Does not end the child. If no exit code was collected, a detached thread waits for it so that no
// zombie remains; it works on a copy of the pid because this object is going away.
Process::~Process() {
  if (pidfd_ >= 0) ::close(pidfd_);
  if (exitCode_) return;
  std::thread([pid = pid_] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// A negative timeout waits without limit, and zero checks once. The code is kept, so later calls
// return it at once.
std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + timeout;
  while (!exitCode_) {
    int status = 0;
    bool forever = timeout < std::chrono::milliseconds::zero();
    // Blocks in waitpid only for an endless wait without a pidfd; otherwise it just asks, and the
    // waiting happens below.
    pid_t r = ::waitpid(pid_, &status, forever && pidfd_ < 0 ? 0 : WNOHANG);
    if (r == pid_) {
      exitCode_ = ExitCodeOf(status);
      break;
    }
    if (r < 0 && errno != EINTR) {
      exitCode_ = -1;  // reaped elsewhere: the code is lost
      break;
    }
    if (r < 0) continue;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (!forever && left <= std::chrono::milliseconds::zero()) return std::nullopt;
    if (pidfd_ >= 0) {
      // The rest was rounded down to whole milliseconds, so one is added: 2.7 ms left becomes 2,
      // and poll waits up to 3 instead of waking too early.
      pollfd p{pidfd_, POLLIN, 0};
      ::poll(&p, 1, forever ? -1 : static_cast<int>(left.count()) + 1);
    } else {
      // Reached only with a finite timeout, so left is positive here and the child is checked
      // about every 5 ms.
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
    }
  }
  return exitCode_;
}

bool Process::Terminate() {
  // Until it is waited for, the pid stays ours (a zombie at worst), so no other process is hit.
  return !exitCode_ && ::kill(pid_, SIGKILL) == 0;
}

RunResult RunProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                     const ProcessOptions& options) {
  RunResult result;
  std::unique_ptr<Process> p;
  try {
    p = Process::Start(argv, options);
  } catch (const std::system_error& e) {
    result.error = e.code().value();
    return result;
  }
  std::optional<int> code = p->Wait(timeout);
  result.status = code ? RunResult::Status::Exited : RunResult::Status::TimedOut;
  // On a timeout this is 0 as well, so status has to be looked at first.
  result.exitCode = code.value_or(0);
  return result;
}

std::unique_ptr<Process> StartShellOpen(std::string_view fileOrAddress, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (fileOrAddress.empty()) return fail("nothing to open");
  std::string target(fileOrAddress);
  if (target.front() == '-') target = "./" + target;  // a file name is never read as an option
  try {
    return Process::Start({ShellOpener(), target});
  } catch (const std::system_error& e) {
    return fail(e.what());
  }
}

std::string ShellOpenFailure(int exitCode) {
  return exitCode == 0 ? std::string() : ShellOpener() + " failed with exit code " + std::to_string(exitCode);
}

// Success means the opener returned 0 or was still running after kShellOpenWait; some openers stay
// alive as long as the program they launch.
bool ShellOpen(std::string_view fileOrAddress, std::string* error) {
  std::unique_ptr<Process> opener = StartShellOpen(fileOrAddress, error);
  if (!opener) return false;
  std::optional<int> code = opener->Wait(kShellOpenWait);
  if (code && *code != 0) {
    if (error) *error = ShellOpenFailure(*code);
    return false;
  }
  return true;
}

}  // namespace valdo::win
