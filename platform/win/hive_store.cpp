/*
 * Loads and edits the registry's hive files through a process-wide cache of parsed trees. A load
 * compares the file's stat data with the cached copy and parses only on a mismatch. An edit takes
 * the in-process mutex, then the lock file, loads the current tree, changes a private copy and, if
 * asked to, renames a complete new file over the old one. Cached trees are shared and const, so a
 * reader keeps its snapshot while later edits replace the cache entry.
 */
#include "hive_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <map>
#include <mutex>

#include "hive_format.h"
#include "unique_fd.h"

namespace valdo::win::hive {

namespace {

// File format: hive file names in the registry folder; the lock and the replacement beside it.
constexpr const char* kHiveSuffix = ".reg";
constexpr const char* kLockSuffix = ".lock";
constexpr const char* kNewSuffix = ".new";

// A parsed file stays open while cached: its inode number cannot be reused for a newer file,
// so an equal (device, inode, size, mtime) proves the cached tree is still the file's content.
struct CachedFile {
  // Owned by the cache entry; Remember and Forget close it when the entry is replaced or dropped.
  int fd = -1;
  struct stat st {};
  std::shared_ptr<const Key> root;
};

// Guards g_cache and is not held while a file is read or parsed.
std::mutex g_cacheMutex;
std::map<std::string, CachedFile> g_cache;
// Indexed by the numeric value of Hive, so adding a hive means enlarging this array.
std::mutex g_editMutex[3];

[[noreturn]] void Throw(const std::string& what, const std::string& path, int err) {
  throw RegistryError("registry: cannot " + what + " " + path + ": " + std::strerror(err));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::shared_ptr<const Key> EmptyRoot(Hive hive) {
  auto root = std::make_shared<Key>();
  root->name = std::string(registry::HiveName(hive));
  return root;
}

void Remember(const std::string& path, int fd, const struct stat& st, std::shared_ptr<const Key> root) {
  std::lock_guard lock(g_cacheMutex);
  CachedFile& c = g_cache[path];
  if (c.fd >= 0) ::close(c.fd);
  c = CachedFile{fd, st, std::move(root)};
}

void Forget(const std::string& path) {
  std::lock_guard lock(g_cacheMutex);
  auto it = g_cache.find(path);
  if (it == g_cache.end()) return;
  if (it->second.fd >= 0) ::close(it->second.fd);
  g_cache.erase(it);
}

std::string ReadAll(int fd, const std::string& path) {
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Throw("read", path, errno);
    if (n == 0) return text;
    text.append(buf, static_cast<size_t>(n));
  }
}

// Reads take no lock: a writer replaces the file whole, so any open file is a complete one.
std::shared_ptr<const Key> LoadPath(Hive hive, const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) Throw("read", path, errno);
    // Drops the stale entry, which also closes the descriptor that kept the deleted file's inode
    // in use.
    Forget(path);
    return EmptyRoot(hive);
  }
  {
    std::lock_guard lock(g_cacheMutex);
    auto it = g_cache.find(path);
    if (it != g_cache.end() && SameFile(it->second.st, st)) return it->second.root;
  }
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    // Starts over from stat, so a file that is really gone ends as an empty tree.
    if (errno == ENOENT) return LoadPath(hive, path);  // replaced or removed meanwhile
    Throw("open", path, errno);
  }
  // Takes the stat data again from the open descriptor: the path may have been replaced since the
  // first call, and the cache must describe the file actually parsed.
  if (::fstat(file.Get(), &st) != 0) Throw("read", path, errno);
  std::string name(registry::HiveName(hive));
  auto root = std::make_shared<const Key>(ParseHiveText(ReadAll(file.Get(), path), name, path));
  // The descriptor passes to the cache only after parsing succeeded, so a damaged file is never
  // cached.
  Remember(path, file.Release(), st, root);
  return root;
}

void MakeDirectories(const std::string& dir) {
  // Creates each prefix in turn: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the leading
  // slash, and existing folders are accepted.
  for (size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    std::string part = dir.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) Throw("create the folder", part, errno);
  }
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Throw("write", path, errno);
    done += static_cast<size_t>(n);
  }
}

void Replace(Hive hive, const std::string& dir, const std::string& path, Key root) {
  std::string name(registry::HiveName(hive));
  std::string text = FormatHiveText(root, name);
  std::string fresh = path + kNewSuffix;
  // Only the holder of the lock writes here, so a leftover of a killed writer is just overwritten.
  UniqueFd file(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (file.Get() < 0) Throw("write", fresh, errno);
  struct stat old;
  // Carries over the permissions of the file being replaced; a first write keeps those from the
  // open call.
  if (::stat(path.c_str(), &old) == 0) ::fchmod(file.Get(), old.st_mode & 07777);
  WriteAll(file.Get(), text, fresh);
  // The data must reach the disk before the rename, or a crash could leave the real name on an
  // incomplete file.
  if (::fsync(file.Get()) != 0) Throw("write", fresh, errno);
  if (::rename(fresh.c_str(), path.c_str()) != 0) Throw("replace", path, errno);
  UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Makes the rename itself durable. A failure is ignored, as the new content is already in place.
  if (folder.Get() >= 0) ::fsync(folder.Get());
  struct stat st;
  // Read after the last write, so the cached size and time match what the next load sees. The
  // descriptor is write-only, but the cache needs it just to hold the inode.
  if (::fstat(file.Get(), &st) != 0) Throw("read", path, errno);
  Remember(path, file.Release(), st, std::make_shared<const Key>(std::move(root)));
}

}  // namespace

std::string FilePath(Hive hive) {
  return registry::Directory() + "/" + std::string(registry::HiveName(hive)) + kHiveSuffix;
}

std::shared_ptr<const Key> Load(Hive hive) { return LoadPath(hive, FilePath(hive)); }

void Edit(Hive hive, const std::function<bool(Key&)>& change) {
  // flock excludes other processes; threads of this one wait here first.
  std::lock_guard inProcess(g_editMutex[static_cast<int>(hive)]);
  std::string dir = registry::Directory();
  std::string path = FilePath(hive);
  // The folder must exist before the lock file can be created in it.
  MakeDirectories(dir);
  std::string lockPath = path + kLockSuffix;
  // A separate file carries the lock because each edit replaces the hive file: a lock on that
  // would stay with the old inode and not stop a process opening the new one.
  UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.Get() < 0) Throw("lock", lockPath, errno);
  while (::flock(lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) Throw("lock", lockPath, errno);
  }
  // Loaded under the lock, so the change builds on the latest content. It is a deep copy; if
  // change returns false or throws, the copy is dropped and file and cache keep their content.
  Key root = *LoadPath(hive, path);
  if (change(root)) Replace(hive, dir, path, std::move(root));
}

}  // namespace valdo::win::hive
