#include "modeltool/storage/database.h"
#include "modeltool/storage/integrity.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/file_attributes.h"

namespace valdo::modeltool::storage {
namespace {

constexpr int kDefaultBusyTimeoutMs = 10000;
// Beyond this many cached statements the idle ones are dropped; the hot set stays small.
constexpr size_t kMaxCachedStatements = 256;

bool OnlyBlanksAndSemicolons(const char* tail) {
  for (; tail && *tail; ++tail) {
    char c = *tail;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') return false;
  }
  return true;
}

}  // namespace

StorageError::StorageError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

std::string LastErrorText(sqlite3* db) {
  const char* m = db ? sqlite3_errmsg(db) : nullptr;
  return m ? m : "unknown SQLite error";
}

struct Database::Cache {
  struct Entry {
    sqlite3_stmt* stmt;
    bool busy;
  };
  std::unordered_map<std::string, Entry> bySql;
  std::unordered_map<sqlite3_stmt*, std::string> sqlOf;
};

// ---- Statement ---------------------------------------------------------------------------

Statement::Statement(Database* db, sqlite3_stmt* stmt, bool cached)
    : db_(db), stmt_(stmt), cached_(cached) {}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), cached_(other.cached_) {
  other.stmt_ = nullptr;
}

Statement::~Statement() {
  if (stmt_) db_->release(stmt_, cached_);
}

Statement& Statement::bind(int index, int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  int rc = sqlite3_bind_text64(stmt_, index, value.data() ? value.data() : "", value.size(),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

Statement& Statement::bindNull(int index) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The statement's own error text is more precise than the connection's after a reset.
  std::string message = LastErrorText(db_->handle());
  int code = sqlite3_extended_errcode(db_->handle());
  sqlite3_reset(stmt_);
  throw StorageError(code ? code : rc, message);
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string_view Statement::textView(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  if (!p) return {};
  return {reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
}

// ---- Database ----------------------------------------------------------------------------

Database::Database(const std::string& path, OpenMode mode) : path_(path), cache_(new Cache) {
  namespace fs = std::filesystem;
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  if (mode != OpenMode::Create && !exists)
    throw StorageError(SQLITE_CANTOPEN, "The project file \"" + path + "\" does not exist.");
  if (mode == OpenMode::Create && exists)
    throw StorageError(SQLITE_CANTOPEN, "The file \"" + path + "\" already exists.");
  if (exists && fs::is_directory(path, ec))
    throw StorageError(SQLITE_CANTOPEN, "\"" + path + "\" is a folder, not a project file.");

  int flags = SQLITE_OPEN_NOMUTEX;
  if (mode == OpenMode::Create) {
    flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  } else if (!win::IsReadOnly(path) && ::access(path.c_str(), W_OK) == 0) {
    flags |= SQLITE_OPEN_READWRITE;
  } else {
    flags |= SQLITE_OPEN_READONLY;
    readOnly_ = true;
  }
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = LastErrorText(db_);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw StorageError(rc, "The project file \"" + path + "\" cannot be opened: " + message);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kDefaultBusyTimeoutMs);

  // Reading the schema is the cheapest test that the file is a database at all.
  char* err = nullptr;
  rc = sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string message = err ? err : LastErrorText(db_);
    sqlite3_free(err);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    if ((rc & 0xff) == SQLITE_NOTADB)
      throw StorageError(rc, "\"" + path + "\" is not a project file (not an SQLite database).");
    throw StorageError(rc, "The project file \"" + path + "\" cannot be read: " + message);
  }
  if (mode == OpenMode::Project) {
    // The journal switch writes the file's header: a damaged file must stay as it was found.
    try {
      CheckIntegrity(*this);
    } catch (...) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw;
    }
  }
  if (!readOnly_) useWriteAheadJournal();
}

// Every call of the tool commits on its own, so a commit must not wait for the disk: with the
// write-ahead journal and normal sync it does not, and a killed process still loses nothing
// committed. The switch needs the file to itself for a moment; while another program holds it
// in the rollback journal the file stays there, with full sync.
void Database::useWriteAheadJournal() {
  sqlite3_busy_timeout(db_, 0);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "pragma journal_mode=WAL", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* mode = sqlite3_column_text(st, 0);
    writeAhead_ = mode && std::string_view(reinterpret_cast<const char*>(mode)) == "wal";
  }
  sqlite3_finalize(st);
  if (writeAhead_) sqlite3_exec(db_, "pragma synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db_, kDefaultBusyTimeoutMs);
}

Database::~Database() {
  if (!db_) return;
  for (auto& [sql, entry] : cache_->bySql) sqlite3_finalize(entry.stmt);
  if (writeAhead_) {
    // The last connection to leave folds the journal back into the one file and leaves it in
    // the rollback journal, so that a copy of a closed project holds every save. While others
    // still use the file the switch fails at once and the last of them does it.
    sqlite3_busy_timeout(db_, 0);
    sqlite3_exec(db_, "pragma journal_mode=DELETE", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db_);
}

void Database::fail(int rc) const {
  throw StorageError(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc,
                     LastErrorText(db_));
}

Statement Database::prepare(std::string_view sql, bool cache) {
  std::string key(sql);
  auto it = cache ? cache_->bySql.find(key) : cache_->bySql.end();
  if (it != cache_->bySql.end() && !it->second.busy) {
    it->second.busy = true;
    return Statement(this, it->second.stmt, true);
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) fail(rc);
  if (!stmt) throw StorageError(SQLITE_MISUSE, "The SQL text holds no statement.");
  if (!OnlyBlanksAndSemicolons(tail)) {
    sqlite3_finalize(stmt);
    throw StorageError(SQLITE_MISUSE, "The SQL text holds more than one statement.");
  }
  if (!cache || it != cache_->bySql.end()) return Statement(this, stmt, false);
  if (cache_->bySql.size() >= kMaxCachedStatements) {
    for (auto e = cache_->bySql.begin(); e != cache_->bySql.end();) {
      if (e->second.busy) {
        ++e;
        continue;
      }
      cache_->sqlOf.erase(e->second.stmt);
      sqlite3_finalize(e->second.stmt);
      e = cache_->bySql.erase(e);
    }
  }
  cache_->bySql.emplace(key, Cache::Entry{stmt, true});
  cache_->sqlOf.emplace(stmt, std::move(key));
  return Statement(this, stmt, true);
}

void Database::release(sqlite3_stmt* stmt, bool cached) {
  if (!cached) {
    sqlite3_finalize(stmt);
    return;
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  auto s = cache_->sqlOf.find(stmt);
  if (s != cache_->sqlOf.end()) cache_->bySql[s->second].busy = false;
}

void Database::execScript(std::string_view sql) {
  std::string text(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string message = err ? err : LastErrorText(db_);
    sqlite3_free(err);
    throw StorageError(sqlite3_extended_errcode(db_), message);
  }
}

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Database::changes() const { return sqlite3_changes(db_); }
bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }
void Database::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

void Database::requireWritable() const {
  if (readOnly_)
    throw StorageError(SQLITE_READONLY,
                       "The project file \"" + path_ + "\" is read-only; nothing was changed.");
}

// ---- Transaction -------------------------------------------------------------------------

Transaction::Transaction(Database& db) : db_(db), depth_(db.transactionDepth_) {
  db_.requireWritable();
  if (depth_ == 0 && !db_.inTransaction())
    db_.execScript("begin immediate");
  else
    db_.execScript("savepoint tl_nested_" + std::to_string(depth_));
  ++db_.transactionDepth_;
}

Transaction::~Transaction() {
  if (done_) return;
  --db_.transactionDepth_;
  if (depth_ == 0) {
    sqlite3_exec(db_.handle(), "rollback", nullptr, nullptr, nullptr);
  } else {
    std::string name = "tl_nested_" + std::to_string(depth_);
    sqlite3_exec(db_.handle(), ("rollback to " + name + "; release " + name).c_str(), nullptr,
                 nullptr, nullptr);
  }
}

void Transaction::commit() {
  if (depth_ == 0)
    db_.execScript("commit");
  else
    db_.execScript("release tl_nested_" + std::to_string(depth_));
  done_ = true;
  --db_.transactionDepth_;
}

}  // namespace valdo::modeltool::storage
