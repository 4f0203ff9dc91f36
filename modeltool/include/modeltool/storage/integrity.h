// The check a project file passes before it is used: SQLite's quick check of every page and
// b-tree (not the slower cross-check of indexes against their tables). A damaged file is
// refused with a text naming the file, so that nothing reads from or writes into it.
#pragma once

namespace valdo::modeltool::storage {

class Database;

// Throws StorageError (SQLITE_CORRUPT, or the code the check failed with) when damaged.
void CheckIntegrity(Database& db);

}  // namespace valdo::modeltool::storage
