/*
 * Picks the temporary folder and creates empty, uniquely named files that stay on disk until
 * somebody removes them.
 */
#include "platform/win/temp_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace valdo::win {

namespace {
constexpr std::string_view kSuffix = ".tmp";
}

std::string GetTempPath() {
  const char* dir = std::getenv("TMPDIR");
  // An unset, empty or relative TMPDIR gives /tmp, so path is never empty and back() is valid.
  std::string path = (dir && *dir == '/') ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  return path;
}

std::string GetTempFileName(std::string_view directory, std::string_view prefix) {
  if (prefix.find('/') != std::string_view::npos)
    throw std::invalid_argument("GetTempFileName: a prefix must not hold '/'");
  std::string path = directory.empty() ? GetTempPath() : std::string(directory);
  if (path.back() != '/') path += '/';
  path += prefix;
  path += "XXXXXX";
  path += kSuffix;
  // The call fills the six X in place, before the four suffix characters, so path then holds the
  // real name.
  int fd = ::mkostemps(path.data(), static_cast<int>(kSuffix.size()), O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "GetTempFileName in " + path);
  ::close(fd);
  return path;
}

}  // namespace valdo::win
