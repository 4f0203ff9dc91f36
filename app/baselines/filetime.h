// The creation time of a file, as the baseline records and archives date themselves.
//
// The system's answer is the file's birth time (statx), or its modification time where the
// file system keeps no birth time. Tests replace the provider to give a file any creation time
// (a birth time cannot be set on this platform). Thread-safe while no provider is being set.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace dorvane {

// Seconds since the epoch (UTC); nothing when the file's times cannot be read.
using FileTimeProvider = std::function<std::optional<std::time_t>(const std::string& path)>;

std::optional<std::time_t> FileCreationTime(const std::string& path);

// Replaces the provider (an empty one restores the system's); answers the previous one.
FileTimeProvider SetFileTimeProvider(FileTimeProvider provider);

}  // namespace dorvane
