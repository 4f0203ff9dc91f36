// One connection to a project file: the storage layer of the modelling-tool stand-in.
//
// A Database owns one SQLite connection. It promises:
//  - a busy timeout, so that a second connection on the same file (a second user, a second
//    repository object) waits for a writer instead of failing;
//  - rollback-journal mode ("DELETE"): a "-journal" file beside the project exists only while a
//    write transaction runs, so a leftover one means a writer is busy or died mid-write;
//  - no transaction outlives the call that opened it (Transaction rolls back unless committed);
//  - prepared statements cached by their SQL text, so that repeated queries are parsed once.
// A file that is not writable is opened read-only; every write then fails with StorageError.
// Errors are StorageError carrying SQLite's result code and message.
//
// A server project string (a name, " --- ", then items with "Connect=", server.h) opens the
// project's database on a PostgreSQL server instead. The same SQL runs there: the statements are
// rewritten once per text for the server (server_sql.h), a write transaction holds the
// project's one writer lock as BEGIN IMMEDIATE holds the file's, and result columns keep the
// schema's and the query's spelling of their names. path() is then the server and database,
// never the password.
// Not thread-safe: one thread uses a Database at a time (each repository object has its own).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace valdo::modeltool::storage {

class StorageError : public std::runtime_error {
 public:
  // code: SQLite's extended result code, or 0 for the stand-in's own checks.
  StorageError(int code, const std::string& message);
  int code() const { return code_; }

 private:
  int code_;
};

class Database;
struct ServerAddress;
struct ServerStatement;
struct ServerSession;

// What a result column holds in the current row.
enum class ColumnType { Null, Integer, Real, Text, Blob };

// A prepared statement borrowed from the connection; reset and unbound when it goes away.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Parameters count from 1, as in SQL.
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bindNull(int index);
  Statement& bind(int index, double value);
  Statement& bindBlob(int index, std::string_view bytes);

  // Advances to the next row; false at the end. Throws StorageError.
  bool step();
  // Runs to completion (statements without rows). Inside a write transaction on a server a
  // write goes with the next exchange (the next statement whose answer is needed, or the
  // commit); its failure is thrown there, and nothing after it is applied.
  void run();
  // run() of an insert, key set to the new row's key: at once, or inside a write transaction on
  // a server when the insert's exchange comes back (the insert then waits as run() lets a write
  // wait, and key must outlive that exchange).
  void runInsert(int64_t& key);
  // run() of a write that must change a row: throws StorageError(0, whenNone) when it changes
  // none, before the transaction can commit.
  void runChanging(const std::string& whenNone);
  // Rewinds for another run with new parameters.
  void reset();

  int columnCount() const;
  bool isNull(int column) const;
  int64_t int64(int column) const;
  int int32(int column) const { return static_cast<int>(int64(column)); }
  // Empty for NULL. The view is valid until the next step or reset.
  std::string_view textView(int column) const;
  std::string text(int column) const { return std::string(textView(column)); }
  double real(int column) const;
  std::string blob(int column) const;
  ColumnType columnType(int column) const;
  // The column's name as the schema or the query spells it.
  std::string columnName(int column) const;
  // True for a statement that changes nothing.
  bool readOnly() const;

  // The SQLite statement; null for a statement on a server.
  sqlite3_stmt* raw() const { return stmt_; }

 private:
  friend class Database;
  Statement(Database* db, sqlite3_stmt* stmt, bool cached);
  Statement(Database* db, ServerStatement* server, bool cached);
  bool waitsForNextExchange() const;
  Database* db_;
  sqlite3_stmt* stmt_;
  ServerStatement* server_ = nullptr;
  bool cached_;
};

class Database {
 public:
  enum class OpenMode {
    Existing,  // an existing file; read-only when it cannot be written
    Create,    // a new file; fails when it exists
    Project,   // an existing project file of the tool: refused when damaged, before anything is written
  };

  // Throws StorageError with a clear text for a missing file or one that is not a database.
  // A server project string opens the database it names (Create: one without the schema).
  Database(const std::string& path, OpenMode mode);
  // The project's database on the server at the address.
  Database(const ServerAddress& address, OpenMode mode);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& path() const { return path_; }
  bool readOnly() const { return readOnly_; }

  // A statement of exactly one SQL command (trailing blanks and ";" allowed), cached by text
  // unless cache is false (texts that are run once).
  Statement prepare(std::string_view sql, bool cache = true);
  // Runs a script of several commands (schema creation); not cached.
  void execScript(std::string_view sql);

  // Runs bound statements without rows, in order, and answers the rows each changed. On a
  // server they go in one exchange (each statement is otherwise a round trip of its own). A
  // failure throws; the statements after the failing one do not run.
  std::vector<int> runAll(std::vector<Statement>& statements);
  // runAll, then the commit of the write transaction that beginWrite began (with no Transaction
  // open): on a server in the same exchange, so that writes whose counts decide nothing before
  // the commit cost one round trip with it. A failure throws; nothing of the transaction is
  // committed then, and it waits for its rollback.
  std::vector<int> runAllAndCommit(std::vector<Statement>& statements);
  // Sends bound reads together: on a server in one exchange (with a begin and writes that wait),
  // their rows then stepped through as those of any read; on a file each runs at its first step.
  void readAll(const std::vector<Statement*>& reads);

  // Counts the statements that may have changed something on this connection, and the begins
  // (on a server) and rollbacks of its transactions: what was read before stays current while it
  // is unchanged (as far as this connection goes).
  uint64_t writeCount() const { return writes_; }

  int64_t lastInsertId() const;
  // The rows the last statement changed (on a server the writes that wait are sent first).
  int changes() const;
  // The round trips to the server so far on this connection; 0 on a file.
  uint64_t exchanges() const;
  // A security policy's value ("" when unset) as the current write transaction on a server read
  // it with its begin (sent now if it waits); nullopt elsewhere, and once this connection wrote
  // since. In a transaction begun to be run again (Transaction's mayRepeat), a value for which
  // assumable answers true is answered, while the begin still waits, as the previous write
  // transaction read it: the server checks it with the begin, before anything of the
  // transaction can commit, and a change fails the transaction with kServerPolicyChanged.
  std::optional<std::string> policyInWrite(const std::string& property,
                                           bool (*assumable)(std::string_view) = nullptr);
  // Inside a WriteGroup the policies its begin read hold for every write of the group; in one
  // begun to be run again, those it assumed as well. On a file inside a Transaction: the value
  // keepPolicyInWrite kept in it, until it ends or this connection writes the policies (no
  // other connection can change what the transaction reads).
  void keepPolicyInWrite(const std::string& property, const std::string& value);
  bool inTransaction() const;
  // Inside a WriteGroup on a server: undo puts an object stored in the group back as it was
  // before, when the group is to run again (WriteGroup::mustRepeat).
  void keepForRepeat(std::function<void()> undo);

  // On a server inside a transaction, the key of a row inserted by Statement::runInsert reaches
  // its variable with the next exchange. settleKey sends the writes that wait if that key is
  // among them; forgetKey, for a variable about to go, lets its row go without it.
  void settleKey(const int64_t* key);
  void forgetKey(const int64_t* key);

  // Waits at most this long for another connection's lock (default 10 s).
  void setBusyTimeout(int milliseconds);

  // Throws StorageError with the stand-in's read-only text when the file cannot be written, and
  // with the damage's text once SQLite found the file damaged in this session.
  void requireWritable() const;

  // Begins a write transaction that holds the project's one writer lock until it ends
  // (BEGIN IMMEDIATE on a file); Transaction is the scoped form. lockWait replaces the
  // connection's wait for that lock: on a server in this transaction, on a file for the begin.
  void beginWrite(bool mayRepeat = false, std::optional<int> lockWaitMilliseconds = std::nullopt);

  // The SQLite connection; null on a server.
  sqlite3* handle() const { return db_; }
  // True when the project lives on a database server.
  bool onServer() const { return server_ != nullptr; }
  ServerSession* server() const { return server_.get(); }

 private:
  friend class Statement;
  friend class Transaction;
  friend class WriteGroup;
  struct Cache;
  void release(sqlite3_stmt* stmt, bool cached);
  void release(ServerStatement* stmt, bool cached);
  [[noreturn]] void fail(int rc) const;
  // An answer SQLITE_CORRUPT: the transaction is rolled back and this and every later write of
  // the connection are refused with the damage's text.
  [[noreturn]] void refuseDamaged(const std::string& words);
  // Any answer SQLITE_CORRUPT: every later write of the connection is refused.
  void noteDamage(const std::string& words);
  void refuseWriteIfDamaged() const;
  void useWriteAheadJournal();
  void openFile(OpenMode mode);
  void openServer(const ServerAddress& address, OpenMode mode);
  void rollbackQuietly(const std::string& sql);
  // A transaction's savepoint or release: execScript, kept prepared on a file.
  void runControl(const std::string& sql);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
  bool writeAhead_ = false;
  // SQLite's words for the damage it found in this session; empty while none was found.
  std::string damage_;
  int busyTimeoutMs_ = 0;
  int transactionDepth_ = 0;
  // Inside a WriteGroup: its writes' transactions are parts of the group's; one that failed
  // fails the group.
  bool grouped_ = false;
  bool groupFailed_ = false;
  std::vector<std::function<void()>> groupUndo_;
  // On a file: the policies read in the current Transaction (keepPolicyInWrite).
  std::vector<std::pair<std::string, std::string>> filePolicies_;
  uint64_t writes_ = 0;
  std::unique_ptr<Cache> cache_;
  std::unique_ptr<ServerSession> server_;
};

// One atomic write: BEGIN IMMEDIATE (a savepoint when nested); rolled back unless committed.
class Transaction {
 public:
  // mayRepeat: the caller runs the transaction again when it fails with kServerPolicyChanged
  // (policyInWrite). lockWaitMilliseconds: how long the begin waits for another connection's
  // writer lock, in place of the connection's wait (the nested ones wait for nothing).
  explicit Transaction(Database& db, bool mayRepeat = false,
                       std::optional<int> lockWaitMilliseconds = std::nullopt);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  int depth_;
  bool done_ = false;
};

// The writes of several objects' stores as one transaction of the project, rather than a
// commit each. On a server their writes wait for the group's commit and go to the server with
// it, rather than a round trip each; the stores inside make no transactions of their own; the
// security policies the group's begin read hold for all of them, so a group holds object writes
// only. A store that fails inside fails the group there: commit() then rolls everything back and
// throws, as it throws when the commit itself fails; nothing of the group is written then, and
// the objects stored inside stand as if stored. On a file each store is a savepoint of the
// group: one that fails undoes only itself, and the stores before it are kept by
// endAfterFailure() as if each had committed on its own. A group begun inside another group is
// a part of that one (its commit and failure are the outer group's). mayRepeat: as a
// Transaction's, for the whole group; the caller asks mustRepeat() after a failure.
// lockWaitMilliseconds: as a Transaction's.
class WriteGroup {
 public:
  explicit WriteGroup(Database& db, bool mayRepeat = false,
                      std::optional<int> lockWaitMilliseconds = std::nullopt);
  ~WriteGroup();
  WriteGroup(const WriteGroup&) = delete;
  WriteGroup& operator=(const WriteGroup&) = delete;
  void commit();
  // After a store inside failed (the caller then raises its failure): on a file commits the
  // stores before it; on a server rolls back the whole group.
  void endAfterFailure();
  // After a failure (of a store inside or of commit()): whether the group failed because a policy
  // it assumed had changed; then nothing of it was written, it is rolled back, every object
  // stored in it stands as it was before, and the caller runs the group once more, with
  // mayRepeat false.
  bool mustRepeat();

 private:
  Database& db_;
  bool mayRepeat_;
  std::optional<Transaction> tx_;
};

// The text SQLite gives for a failed call on this connection.
std::string LastErrorText(sqlite3* db);

}  // namespace valdo::modeltool::storage
