// The check a project file passes before it is used. A file up to kFullCheckBytes gets SQLite's
// full integrity check, which also compares every index with its table (a broken index would
// take a save and spread the damage); a larger one the quick check of every page and b-tree,
// which costs a fraction of it. A damaged file is refused with a text naming the file, so that
// nothing reads from or writes into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace valdo::modeltool::storage {

class Database;

// The full check of a file this size costs under half a second on a loaded machine (measured:
// 0.25 s for 32 MiB, 0.57 s for 60 MiB, 1.9 s for the 144 MiB of 100,000 requirements, whose
// quick check costs 0.4 s).
inline constexpr uintmax_t kFullCheckBytes = 48u << 20;

// Throws StorageError (SQLITE_CORRUPT, or the code the check failed with) when damaged.
void CheckIntegrity(Database& db);

// The quick check's first finding ("ok" for a sound file) of the file at path read alone, as if
// no journal stood beside it; nullopt when it cannot be read so. Writes nothing anywhere.
std::optional<std::string> CheckedWithoutJournal(const std::string& path);

}  // namespace valdo::modeltool::storage
