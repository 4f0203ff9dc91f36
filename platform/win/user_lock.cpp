/*
 * Holds a named lock between processes for the life of the object, by an exclusive flock on a file
 * in the runtime folder; the constructor blocks until it is granted.
 */
#include "platform/win/user_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "runtime_folder.h"

namespace valdo::win {

UserLock::UserLock(const std::string& name) {
  const std::string folder = runtime::Root();
  runtime::EnsurePrivateFolder(folder);
  const std::string path = folder + "/" + name + ".lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "lock " + path);
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    ::close(fd_);
    throw std::system_error(error, std::generic_category(), "lock " + path);
  }
}

UserLock::~UserLock() {
  // Closing releases the lock. The file stays, since deleting it could leave two holders locking
  // different files.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace valdo::win
