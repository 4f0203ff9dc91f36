/*
 * Answers a file's creation time from a replaceable provider, or from statx while the provider is
 * empty.
 */
#include "baselines/filetime.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

namespace dorvane {
namespace {

std::optional<std::time_t> SystemCreationTime(const std::string& path) {
  struct statx sx {};
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return std::nullopt;
  // statx can succeed without filling a requested field, so stx_mask is checked before a time is
  // used.
  if (sx.stx_mask & STATX_BTIME) return static_cast<std::time_t>(sx.stx_btime.tv_sec);
  if (sx.stx_mask & STATX_MTIME) return static_cast<std::time_t>(sx.stx_mtime.tv_sec);
  return std::nullopt;
}

// Built on first use, so it is ready even during static initialization.
FileTimeProvider& Provider() {
  static FileTimeProvider provider;
  return provider;
}

}  // namespace

std::optional<std::time_t> FileCreationTime(const std::string& path) {
  const FileTimeProvider& p = Provider();
  return p ? p(path) : SystemCreationTime(path);
}

FileTimeProvider SetFileTimeProvider(FileTimeProvider provider) { return std::exchange(Provider(), std::move(provider)); }

}  // namespace dorvane
