// A named lock that one process of this user holds at a time: a file of the per-user runtime
// folder locked with flock. It is given back when the holder closes it or ends, killed or not,
// so a dead holder never blocks the others. Not for threads of one process (flock counts per
// open file: each holder opens the file itself, so two threads exclude each other too, but a
// thread that takes the lock twice waits for itself).
#pragma once

#include <string>

namespace valdo::win {

class UserLock {
 public:
  // Waits until the lock "<runtime folder>/<name>.lock" is this process's; throws
  // std::system_error when the file cannot be made or locked.
  explicit UserLock(const std::string& name);
  ~UserLock();
  UserLock(const UserLock&) = delete;
  UserLock& operator=(const UserLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace valdo::win
