#include "modeltool/storage/integrity.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "modeltool/storage/database.h"

namespace valdo::modeltool::storage {
namespace {

// A copy in memory of a file larger than this is not made to tell its journal's damage apart.
constexpr uintmax_t kMaxCopiedBytes = 512u << 20;

}  // namespace

void CheckIntegrity(Database& db) {
  std::string finding;
  std::error_code ec;
  // The journal's pages count as much as the file's.
  const uintmax_t size = std::filesystem::file_size(db.path(), ec) + [&] {
    std::error_code none;
    uintmax_t wal = std::filesystem::file_size(db.path() + "-wal", none);
    return none ? 0 : wal;
  }();
  const char* check = !ec && size <= kFullCheckBytes ? "pragma integrity_check(1)" : "pragma quick_check(1)";
  try {
    // The first finding is enough to refuse the file.
    auto st = db.prepare(check, false);
    if (st.step()) finding = st.text(0);
  } catch (const StorageError& e) {
    throw StorageError(e.code(), "The project file \"" + db.path() + "\" is damaged: " + e.what());
  }
  if (finding != "ok")
    throw StorageError(SQLITE_CORRUPT, "The project file \"" + db.path() + "\" is damaged (" + finding +
                                           "); it cannot be used until it is repaired.");
}

std::optional<std::string> CheckedWithoutJournal(const std::string& path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size < 100 || size > kMaxCopiedBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(size));
  if (!bytes) return std::nullopt;
  if (!in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(size))) {
    sqlite3_free(bytes);
    return std::nullopt;
  }
  // A copy in memory has no journal; the header's write-ahead mark would make it look for one.
  if (bytes[18] == 2) bytes[18] = 1;
  if (bytes[19] == 2) bytes[19] = 1;
  sqlite3* copy = nullptr;
  if (sqlite3_open_v2(":memory:", &copy, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(copy);
    sqlite3_free(bytes);
    return std::nullopt;
  }
  std::optional<std::string> finding;
  if (sqlite3_deserialize(copy, "main", bytes, static_cast<sqlite3_int64>(size), static_cast<sqlite3_int64>(size),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(copy, "pragma quick_check(1)", -1, &st, nullptr) == SQLITE_OK) {
      int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        finding = text ? reinterpret_cast<const char*>(text) : "";
      } else {
        finding = sqlite3_errmsg(copy);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(copy);
  return finding;
}

}  // namespace valdo::modeltool::storage
