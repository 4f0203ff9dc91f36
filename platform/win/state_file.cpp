/*
 * Reads and replaces small whole files below Root(). Both public writers end in Change, which
 * takes the process mutex, then the file lock, lets the callback turn the old bytes into new ones,
 * and publishes the result by a rename. Readers share no state with it: they open whichever file
 * the name points to at that moment.
 */
#include "state_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#include "runtime_folder.h"
#include "unique_fd.h"

namespace valdo::win::runtime {

namespace {

// flock excludes other processes; threads of this one share the mutex.
std::mutex g_mutex;

[[noreturn]] void Throw(int err, const std::string& what, const std::string& action) {
  throw std::system_error(err, std::generic_category(), what + ": cannot " + action);
}

std::string ReadAll(int fd, const std::string& path, const std::string& what) {
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Throw(errno, what, "read " + path);
    if (n == 0) return text;
    text.append(buf, static_cast<size_t>(n));
  }
}

std::string Read(const std::string& path, const std::string& what) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.Valid()) {
    // A file not yet written reads as empty, so a first edit starts from an empty string. A link
    // at the path fails on O_NOFOLLOW and throws.
    if (errno == ENOENT) return {};
    Throw(errno, what, "read " + path);
  }
  return ReadAll(fd.Get(), path, what);
}

void WriteAll(int fd, const std::string& text, const std::string& path, const std::string& what) {
  size_t done = 0;
  // write may take fewer bytes than asked; the next turn goes on at done.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Throw(errno, what, "write " + path);
    done += static_cast<size_t>(n);
  }
}

void Change(const std::string& name, const std::string& what,
            const std::function<std::string(const std::string&)>& change, bool readOld) {
  // The mutex is not recursive, so the change callback must not edit or replace a state file
  // itself; reading one is fine.
  std::lock_guard inProcess(g_mutex);
  const std::string folder = Root();
  EnsurePrivateFolder(folder);
  const std::string path = folder + "/" + name;
  const std::string lockPath = path + ".lock";
  // The lock has a file of its own because the rename gives path a new inode, and a lock on the
  // old one would no longer exclude anybody.
  UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock.Valid()) Throw(errno, what, "lock " + lockPath);
  while (::flock(lock.Get(), LOCK_EX) != 0)
    if (errno != EINTR) Throw(errno, what, "lock " + lockPath);
  // When change throws, nothing has been written yet and the old file stays as it was.
  std::string text = change(readOld ? Read(path, what) : std::string());
  // Only the holder of the lock writes the new file, so a leftover of a killed writer is overwritten.
  const std::string fresh = path + ".new";
  UniqueFd file(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.Valid()) Throw(errno, what, "write " + fresh);
  WriteAll(file.Get(), text, fresh, what);
  // Closed by hand, so that a late write error is seen before the rename makes the new bytes
  // visible.
  if (::close(file.Release()) != 0) Throw(errno, what, "write " + fresh);
  if (::rename(fresh.c_str(), path.c_str()) != 0) Throw(errno, what, "replace " + path);
}

}  // namespace

std::string ReadStateFile(const std::string& name) { return Read(Root() + "/" + name, name); }

void EditStateFile(const std::string& name, const std::string& what,
                   const std::function<std::string(const std::string&)>& change) {
  Change(name, what, change, true);
}

void ReplaceStateFile(const std::string& name, const std::string& what, const std::string& bytes) {
  Change(name, what, [&](const std::string&) { return bytes; }, false);
}

}  // namespace valdo::win::runtime
