// The clipboard of the session: the stand-in of the platform's EmptyClipboard,
// SetClipboardData, GetClipboardData and IsClipboardFormatAvailable, and of the picture loader
// that reads a bitmap file for it.
//
// The clipboard is one file, "clipboard" in the runtime folder (runtime::Root(), private to the
// user), so every process of the session sees the same content; the main program's Qt side
// reads it there. A writer holds the exclusive lock of "clipboard.lock" beside it and replaces
// the file whole (new file, then rename), so a reader never sees half a content and two
// writers never mix theirs. Format numbers are the platform's; CF_BITMAP holds the bytes of a
// BMP file (any image reader takes it as it is). Thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdo::win {

inline constexpr uint32_t CF_BITMAP = 2;

struct ClipboardData {
  uint32_t format = 0;
  std::string bytes;
};

// Empties the clipboard and puts the given formats on it, in one step (an empty list only
// empties it). Throws std::system_error when the runtime folder or the file cannot be used.
void ReplaceClipboard(const std::vector<ClipboardData>& data);
// The bytes of the format, or nullopt when the clipboard does not hold it. A damaged file
// reads as an empty clipboard. Throws std::system_error when the file cannot be read.
std::optional<std::string> GetClipboardData(uint32_t format);
bool IsClipboardFormatAvailable(uint32_t format);

// The picture loader: the bytes of a BMP file, checked to be a whole uncompressed or
// bit-field bitmap. Throws std::runtime_error naming the file when it is not one.
std::string LoadBitmapFile(const std::string& path);

}  // namespace valdo::win
