// File attributes: the stand-in of the platform's GetFileAttributes and SetFileAttributes.
//
// Only what the platform's attributes mean here: a path exists, is a folder, is read-only, is
// a device (here: a pipe, a device or a socket, neither a regular file nor a folder).
// Read-only means the owner may not write (the mode has no owner write bit; the check does
// not ask access(), which answers yes to root). Setting read-only removes every write bit;
// clearing it gives the owner write permission back. Thread-safe; no call throws.
#pragma once

#include <string_view>

#include "platform/win/types.h"

namespace valdo::win {

// The platform's attribute numbers.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x40;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// INVALID_FILE_ATTRIBUTES when the path does not exist (links are followed).
DWORD GetFileAttributes(std::string_view path);
// Honours FILE_ATTRIBUTE_READONLY; other bits are ignored. False when the path cannot be changed.
bool SetFileAttributes(std::string_view path, DWORD attributes);

bool FileExists(std::string_view path);
bool IsDirectory(std::string_view path);
// The path exists and is neither a regular file nor a folder: opening it may wait for ever.
bool IsDevice(std::string_view path);
bool IsReadOnly(std::string_view path);
bool SetReadOnly(std::string_view path, bool readOnly);

}  // namespace valdo::win
