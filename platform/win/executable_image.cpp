/*
 * Checks from a file's leading bytes whether it is an x64 PE image, and passes version-entry
 * queries to a reader installed at run time, answering false while none is set.
 */
#include "platform/win/executable_image.h"

#include <fstream>

#include "replaceable.h"

namespace valdo::win {

std::optional<PeHeaderStart> ReadPeHeaderStart(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  unsigned char offset[4] = {};
  if (!in.seekg(0x3C) || !in.read(reinterpret_cast<char*>(offset), 4)) return std::nullopt;
  unsigned header = offset[0] | offset[1] << 8;
  PeHeaderStart start;
  // Six bytes span the four-byte PE signature and the two-byte machine field after it; a file that
  // ends earlier yields nullopt.
  if (!in.seekg(header) || !in.read(reinterpret_cast<char*>(start.bytes.data()), 6)) return std::nullopt;
  return start;
}

bool IsX64Executable(const std::string& path) {
  std::optional<PeHeaderStart> start = ReadPeHeaderStart(path);
  return start && start->IsX64();
}

namespace {
Replaceable<VersionEntryReader>& VersionReader() {
  static Replaceable<VersionEntryReader> reader;
  return reader;
}
}  // namespace

bool HasVersionEntry(const std::string& path, const std::string& query) {
  auto reader = VersionReader().Get();
  return reader ? (*reader)(path, query) : false;
}

VersionEntryReader SetVersionEntryReader(VersionEntryReader reader) { return VersionReader().Set(std::move(reader)); }

}  // namespace valdo::win
