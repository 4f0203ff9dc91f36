// Executable files: what their header says about the machine they were built for.
//
// The platform's executables begin with a DOS header whose 32-bit value at byte 60 gives the
// offset of the PE header ("PE\0\0", then the 16-bit machine field); only the low 16 bits of
// that offset are honoured. x64 is the machine 0x8664.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace valdo::win {

// The first six bytes at the PE header offset: signature and machine field.
struct PeHeaderStart {
  std::array<uint8_t, 6> bytes{};
  uint8_t MachineLowByte() const { return bytes[4]; }
  bool IsX64() const { return bytes[1] == 'E' && bytes[4] == 0x64; }
};

// nullopt when the file cannot be read that far.
std::optional<PeHeaderStart> ReadPeHeaderStart(const std::string& path);

// True when the executable's header names the x64 machine; false for every other file, one
// that cannot be read included.
bool IsX64Executable(const std::string& path);

// Whether the executable's version resource holds the entry at the query path
// ("\\StringFileInfo\\041104b0\\CompanyName"). Executables here carry no version resources,
// so the answer is false unless a reader has been put in place (tests); an empty reader
// restores that default. Thread-safe.
using VersionEntryReader = std::function<bool(const std::string& path, const std::string& query)>;
bool HasVersionEntry(const std::string& path, const std::string& query);
VersionEntryReader SetVersionEntryReader(VersionEntryReader reader);

}  // namespace valdo::win
