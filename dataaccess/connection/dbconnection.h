// DbConnection: the direct database connection (the stand-in of the ADO connection that the
// library opens beside the modelling tool's own connection).
//
// It opens an SQLite project file by path and offers what the library's direct paths use of a
// connection: forward-only recordsets over a statement with "?" parameters, commands that
// answer the number of records affected, and transactions. A write transaction starts with
// BEGIN IMMEDIATE, so a read-then-write inside it is one atomic step on the file: another
// connection (the tool's, a second user's) waits for it (busy timeout) and never sees half of
// it. No transaction outlives the DbTransaction that began it.
// Failures raise valdo::com::Error(E_FAIL) with SQLite's message, as a database failure
// reaches the library's handlers. One thread uses a connection at a time.
//
// OnServer opens a project's database on a PostgreSQL server instead, through the stand-in's
// storage layer, which runs the same SQL there; a write transaction holds the project's writer
// lock as BEGIN IMMEDIATE holds the file's.
#pragma once

#include <chrono>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace valdo::modeltool::storage {
class Database;
class Statement;
}  // namespace valdo::modeltool::storage

namespace tessaly {

// Bytes bound as a BLOB (a text would be taken for characters).
struct SqlBlob {
  std::string bytes;
};
// A parameter or field value: NULL, an integer, a text or bytes.
using SqlValue = std::variant<std::monostate, int64_t, std::string, SqlBlob>;
using SqlParams = std::vector<SqlValue>;
struct SqlCommand {
  std::string sql;
  SqlParams params;
};

class DbConnection {
 public:
  // Opens the project file read-write, or read-only when the file is marked read-only (every
  // write then fails); raises when it does not exist or is no database.
  explicit DbConnection(std::string path);
  // The database named by an ADO connection text of a PostgreSQL server ("Provider=...;Data
  // Source=...;Database=...;User ID=...;Password=..."); raises with the server and database
  // named, never the password.
  static std::unique_ptr<DbConnection> OnServer(std::string_view connectText);
  // Whether the connection text names a PostgreSQL server.
  static bool NamesServer(std::string_view connectText);
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  // The path the connection was opened on (the server and database for a server).
  const std::string& ConnectionString() const { return path_; }
  bool OnServer() const { return server_ != nullptr; }
  // The round trips to the server so far on this connection; 0 on a file.
  uint64_t Exchanges() const;

  // A forward-only, read-only pass over the rows of one statement.
  class Recordset {
   public:
    Recordset(Recordset&& other) noexcept;
    Recordset& operator=(Recordset&&) = delete;
    ~Recordset();
    // Moves to the next record; false at the end.
    bool Next();
    int FieldCount() const;
    bool IsNull(int field) const;
    // "" for NULL; the bytes of a BLOB as they are.
    std::string Text(int field) const;

   private:
    friend class DbConnection;
    Recordset(DbConnection* owner, sqlite3_stmt* stmt);
    Recordset(DbConnection* owner, valdo::modeltool::storage::Statement&& server);
    DbConnection* owner_;
    sqlite3_stmt* stmt_;
    std::unique_ptr<valdo::modeltool::storage::Statement> server_;
  };

  Recordset Open(std::string_view sql, const SqlParams& params = {});
  // Runs one statement; the number of records it changed.
  int Execute(std::string_view sql, const SqlParams& params = {});
  // Runs the commands in order, as Execute runs each; the number of records each changed. On
  // a server they go in one exchange. A failure raises; the commands after it do not run.
  std::vector<int> ExecuteAll(const std::vector<SqlCommand>& commands);

  // A write transaction. The begin, and every statement of the transaction, waits writerWait for
  // another writer's write lock of the project file or database (the connection's wait, 10 s,
  // without one); a wait that runs out raises a text that names that lock.
  void BeginTrans(std::optional<std::chrono::milliseconds> writerWait = std::nullopt);
  void CommitTrans();
  // ExecuteAll and CommitTrans, on a server in one exchange.
  std::vector<int> ExecuteAllAndCommit(const std::vector<SqlCommand>& commands);
  void RollbackTrans();
  bool InTransaction() const;

 private:
  DbConnection();
  sqlite3_stmt* Prepare(std::string_view sql, const SqlParams& params);
  void Bind(sqlite3_stmt* stmt, const SqlParams& params);
  // The statement of the text as Execute last ran it, bound anew: a walk that runs one text per
  // row parses it once.
  sqlite3_stmt* Kept(std::string_view sql, const SqlParams& params);
  void DropKept();
  valdo::modeltool::storage::Statement PrepareOnServer(std::string_view sql, const SqlParams& params);
  [[noreturn]] void Fail(int rc) const;
  [[noreturn]] void FailWaitingForWriter(const std::string& reason) const;
  // Raises the damage's text once SQLite found the file damaged on this connection.
  void RefuseWriteIfDamaged() const;
  // Runs body with the storage layer's errors raised as the connection's own.
  template <class F>
  auto OnStorage(F&& body) const -> decltype(body());
  void WaitForWriters(std::chrono::milliseconds wait);

  std::string path_;
  sqlite3* db_ = nullptr;
  // SQLite's words for the damage found on this connection; empty while none was.
  mutable std::string damage_;
  std::chrono::milliseconds writerWait_{std::chrono::seconds(10)};
  std::unique_ptr<valdo::modeltool::storage::Database> server_;
  static constexpr size_t kMaxSeenTexts = 4096;
  std::unordered_set<std::string> seenOnServer_;
  static constexpr size_t kMaxKept = 64;
  std::map<std::string, sqlite3_stmt*, std::less<>> kept_;
};

// BeginTrans now; RollbackTrans when it goes away without Commit.
class DbTransaction {
 public:
  explicit DbTransaction(DbConnection& connection,
                         std::optional<std::chrono::milliseconds> writerWait = std::nullopt)
      : connection_(connection) {
    connection_.BeginTrans(writerWait);
  }
  ~DbTransaction();
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;
  void Commit();
  // Runs the commands as ExecuteAll runs them and commits: on a server the commands and the
  // commit go in one exchange. The number of records each changed; a failure raises and
  // commits nothing.
  std::vector<int> CommitWith(const std::vector<SqlCommand>& commands);

 private:
  DbConnection& connection_;
  bool done_ = false;
};

}  // namespace tessaly
