/*
 * Translates between POSIX file modes and Windows attribute bits. The queries go through
 * GetFileAttributes, whose stat follows symbolic links, so a dangling link counts as missing.
 */
#include "platform/win/file_attributes.h"

#include <sys/stat.h>

#include <string>

namespace valdo::win {

DWORD GetFileAttributes(std::string_view path) {
  struct stat st;
  if (::stat(std::string(path).c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  else if (!S_ISREG(st.st_mode)) attributes |= FILE_ATTRIBUTE_DEVICE;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  // NORMAL is returned only when no other bit applies; a writable regular file is the usual case.
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool SetFileAttributes(std::string_view path, DWORD attributes) {
  std::string p(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  // Setting the attribute clears all three write bits, but clearing it gives back the owner's
  // only: 0664 becomes 0444, and then 0644.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  return ::chmod(p.c_str(), mode) == 0;
}

bool FileExists(std::string_view path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(std::string_view path) {
  DWORD a = GetFileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDevice(std::string_view path) {
  DWORD a = GetFileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DEVICE);
}

bool IsReadOnly(std::string_view path) {
  DWORD a = GetFileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

bool SetReadOnly(std::string_view path, bool readOnly) {
  return SetFileAttributes(path, readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
}

}  // namespace valdo::win
