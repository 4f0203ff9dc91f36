// The rows of the string table, sorted by id (a test keeps them so).
#pragma once

#include <cstdint>
#include <span>

namespace dorvane::resources {

struct StringEntry {
  uint32_t id;
  const char* text;
};

std::span<const StringEntry> StringTable();

}  // namespace dorvane::resources
