/*
 * Chooses the per-user folder for runtime files and creates the folders below it, insisting that
 * each belongs to this user and is closed to others.
 */
#include "runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "unique_fd.h"

namespace valdo::win::runtime {

namespace {

// The mask 077 covers the rights of group and others: mode 0700 passes, while 0750 leaves 050 and
// fails.
bool IsPrivate(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string Root() {
  if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x == '/') return std::string(x) + "/valdo-systems";
  std::error_code ec;
  std::string tmp = std::filesystem::temp_directory_path(ec).string();
  if (ec || tmp.empty()) tmp = "/tmp";
  // The temp folder is shared between users, so the user id keeps their folders apart.
  return tmp + "/valdo-systems-" + std::to_string(::geteuid());
}

std::string WindowsFolder() { return Root() + "/windows"; }
std::string PipesFolder() { return Root() + "/pipes"; }

// Asks about the open descriptor, so the answer concerns the folder that was opened, whatever its
// path names by now.
bool IsPrivateFolder(int dirFd) {
  struct stat st;
  return ::fstat(dirFd, &st) == 0 && IsPrivate(st);
}

void EnsurePrivateFolder(const std::string& path) {
  std::string root = Root();
  if (path.compare(0, root.size(), root) != 0) throw std::system_error(EINVAL, std::generic_category(), path);
  // The parent of the root (XDG_RUNTIME_DIR or the temp folder) is the system's; it may be missing.
  std::filesystem::path parent = std::filesystem::path(root).parent_path();
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  // Stops at each slash after the root, so for the root plus "/pipes/A" it makes and checks the
  // root, then pipes, then A. A parent is thus verified before anything is created in it.
  for (size_t pos = root.size(); pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      throw std::system_error(errno, std::generic_category(), "cannot create " + part);
    struct stat st;
    // lstat does not follow links, so a link in place of a folder fails the directory test and is
    // refused.
    if (::lstat(part.c_str(), &st) != 0)
      throw std::system_error(errno, std::generic_category(), "cannot use " + part);
    // Our own folder made with a looser umask is closed; anybody else's is refused.
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) && ::chmod(part.c_str(), 0700) == 0)
      st.st_mode &= ~mode_t{077};
    if (!IsPrivate(st))
      throw std::system_error(EACCES, std::generic_category(),
                              part + " is not a private folder of this user");
  }
}

}  // namespace valdo::win::runtime
