/*
 * Gives the direct reader one statement interface over two databases: SQLite through its C API,
 * and a PostgreSQL repository through the storage layer. An opener returns a connection, Prepare
 * makes a statement from it, BindParam1 sets the parameter, and Step moves to a row before its
 * columns are read. Failures while opening, preparing, binding or stepping reach the caller as
 * DbError, whichever database is behind.
 */
#include "trees/picking/dbconnection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

#include "modeltool/storage/database.h"
#include "modeltool/storage/server.h"

namespace dorvane {

namespace {

namespace storage = valdo::modeltool::storage;

// Owns the prepared statement but only borrows the connection handle, which it needs for error
// texts; the connection must therefore outlive it.
class SqliteStatement : public DbStatement {
 public:
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~SqliteStatement() override { sqlite3_finalize(stmt_); }
  void BindParam1(int32_t value) override {
    if (sqlite3_bind_int(stmt_, 1, value) != SQLITE_OK) throw DbError(sqlite3_errmsg(db_));
  }
  bool Step() override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Anything but a row or the normal end is raised, so a read that breaks off is not taken for a
    // complete list.
    throw DbError(sqlite3_errmsg(db_));
  }
  bool IsNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string Text(int column) const override {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    // The length is asked for after the text, because fetching the text may convert the value and
    // change its byte count. NULL becomes an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : std::string();
  }
  int32_t Int(int column) const override { return static_cast<int32_t>(sqlite3_column_int64(stmt_, column)); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

class SqliteConnection : public DbConnection {
 public:
  SqliteConnection(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // SQLite can hand back a handle even when opening fails. Its message is copied before the
      // close frees it, and the close is needed here because a throwing constructor never reaches
      // the destructor.
      std::string text = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
      sqlite3_close(db_);
      throw DbError(text);
    }
  }
  ~SqliteConnection() override { sqlite3_close(db_); }
  std::unique_ptr<DbStatement> Prepare(std::string_view sql) override {
    sqlite3_stmt* stmt = nullptr;
    // The length is passed along because a string_view need not end in a zero byte.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
      throw DbError(sqlite3_errmsg(db_));
    return std::make_unique<SqliteStatement>(db_, stmt);
  }
 private:
  sqlite3* db_ = nullptr;
};

// A repository's database on a PostgreSQL server, through the stand-in's storage layer.
class ServerStatement : public DbStatement {
 public:
  explicit ServerStatement(storage::Statement statement) : st_(std::move(statement)) {}
  void BindParam1(int32_t value) override {
    OnStorage([&] { st_.bind(1, value); });
  }
  bool Step() override {
    return OnStorage([&] { return st_.step(); });
  }
  bool IsNull(int column) const override { return st_.isNull(column); }
  std::string Text(int column) const override { return st_.text(column); }
  int32_t Int(int column) const override { return st_.int32(column); }

 private:
  template <class F>
  static auto OnStorage(F&& body) -> decltype(body()) {
    try {
      return body();
    } catch (const storage::StorageError& e) {
      throw DbError(e.what());
    }
  }
  storage::Statement st_;
};

class ServerConnection : public DbConnection {
 public:
  // A StorageError raised while connecting leaves this constructor as it is;
  // OpenRepositoryConnection turns it into DbError.
  explicit ServerConnection(const storage::ServerAddress& address)
      : db_(address, storage::Database::OpenMode::Existing) {}
  std::unique_ptr<DbStatement> Prepare(std::string_view sql) override {
    try {
      return std::make_unique<ServerStatement>(db_.prepare(sql));
    } catch (const storage::StorageError& e) {
      throw DbError(e.what());
    }
  }

 private:
  storage::Database db_;
};

std::string Lower(std::string text) {
  // Taking each character as unsigned char keeps tolower defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::unique_ptr<DbConnection> OpenSqliteConnection(const std::string& path) {
  // The reader never writes; an in-memory database is filled by its maker through Prepare.
  const int flags = path == ":memory:" ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  return std::make_unique<SqliteConnection>(path, flags);
}

std::unique_ptr<DbConnection> OpenRepositoryConnection(const std::string& connectionString) {
  // The lower-case copy serves only the provider test; the original text is what gets parsed,
  // since values such as passwords depend on case.
  const std::string lower = Lower(connectionString);
  if (lower.find("microsoft.jet") != std::string::npos)
    throw DbError("Jet project files cannot be opened on this system.");
  try {
    return std::make_unique<ServerConnection>(storage::ParseConnectText(connectionString));
  } catch (const storage::StorageError& e) {
    throw DbError(e.what());
  }
}

}  // namespace dorvane
