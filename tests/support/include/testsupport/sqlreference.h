// What the SQL references of the benchmarks share. A reference writes the rows a command writes
// at the durability of an open project (the write-ahead journal with normal sync, as the tool
// sets it) and commits where the command commits; the rows of every table afterwards show
// that it did the same work. Header only: the benchmark links SQLite itself.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace valdo::testsupport {

// The file opened as an open project writes to it.
inline sqlite3* OpenAsProject(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::fprintf(stderr, "%s: %s\n", path.c_str(), sqlite3_errmsg(db));
  for (const char* pragma : {"pragma journal_mode=WAL", "pragma synchronous=NORMAL"})
    sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
  return db;
}

// The number of rows of every table of the file.
inline std::map<std::string, int64_t> RowCounts(const std::string& path) {
  std::map<std::string, int64_t> counts;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* tables = nullptr;
  sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table'", -1, &tables, nullptr);
  while (sqlite3_step(tables) == SQLITE_ROW) {
    const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, ("select count(*) from \"" + table + "\"").c_str(), -1, &count, nullptr);
    counts[table] = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
  }
  sqlite3_finalize(tables);
  sqlite3_close(db);
  return counts;
}

// True when both files hold as many rows in every table; otherwise the tables that differ are
// printed, with what is meant by each file.
inline bool SameRowCounts(const std::string& ours, const std::string& reference, const char* what) {
  const auto a = RowCounts(ours), b = RowCounts(reference);
  if (a == b) return true;
  std::fprintf(stderr, "%s: the reference did not write the rows the command wrote\n", what);
  for (const auto& [table, count] : a) {
    const auto other = b.find(table);
    const long long theirs = other == b.end() ? -1 : other->second;
    if (theirs != count)
      std::fprintf(stderr, "  %s: %lld rows after the command, %lld after the reference\n", table.c_str(),
                   static_cast<long long>(count), theirs);
  }
  return false;
}

}  // namespace valdo::testsupport
