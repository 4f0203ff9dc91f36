/*
 * Keeps one temporary folder path per process behind a mutex: the first request makes the folder,
 * later ones reuse it, and removal clears the path, so a request after that makes a new folder.
 */
#include "shell/tempfiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/win/temp_files.h"

namespace dorvane {

namespace {

std::mutex g_folderMutex;
std::string g_folder;  // "" until made

// The caller must hold g_folderMutex; locking it again here would deadlock.
std::string FolderLocked() {
  if (!g_folder.empty()) return g_folder;
  std::string pattern = valdo::win::GetTempPath() + "dorvane-" + std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp makes the folder with mode 0700.
  if (!::mkdtemp(pattern.data()))
    throw std::system_error(errno, std::generic_category(), "MakeTempFileName: " + pattern);
  // mkdtemp has replaced the X's in place, so `pattern` now holds the real path.
  g_folder = pattern + "/";
  return g_folder;
}

}  // namespace

std::string ProcessTempFolder() {
  std::lock_guard lock(g_folderMutex);
  return FolderLocked();
}

std::string MakeTempFileName() {
  std::string folder = ProcessTempFolder();
  std::string file = valdo::win::GetTempFileName(folder, "dv");
  return file.substr(0, file.size() - 4);  // without ".tmp"
}

void RemoveProcessTempFolder() noexcept {
  std::lock_guard lock(g_folderMutex);
  if (g_folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
  g_folder.clear();
}

}  // namespace dorvane
