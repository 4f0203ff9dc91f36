/*
 * Runs SQL either on a SQLite file or on a server through one interface; server_ decides the path,
 * and db_ is used when it is not set. Open returns rows that are stepped one by one, while Execute
 * runs a statement to its end and gives the number of changed rows. Write transactions carry a
 * waiting time for other writers, which is also quoted in the error when the wait fails. Storage
 * errors are turned into COM errors, and DbTransaction rolls back whatever was not committed.
 * Recordsets point to their connection and must not be used after it is gone.
 */
#include "connection/dbconnection.h"

#include <sqlite3.h>

#include <utility>

#include "modeltool/storage/database.h"
#include "modeltool/storage/server.h"
#include "platform/com/error.h"
#include "platform/win/file_attributes.h"

namespace tessaly {

namespace {

// As long as the modelling tool waits for a busy writer.
constexpr std::chrono::milliseconds kBusyTimeout{10000};

[[noreturn]] void Raise(std::string message) { throw valdo::com::Error(valdo::com::E_FAIL, std::move(message)); }

namespace storage = valdo::modeltool::storage;

}  // namespace

// Runs a server call and turns its storage error into the error type that file connections raise,
// so callers need not know the backend. A lock timeout is told apart because its message names the
// lock and the waiting time.
template <class F>
auto DbConnection::OnStorage(F&& body) const -> decltype(body()) {
  try {
    return body();
  } catch (const storage::StorageError& e) {
    if (e.code() == storage::kServerLockTimeout) FailWaitingForWriter(e.what());
    Raise(e.what());
  }
}

// Only parses the text and opens nothing: true means that it has the form of a server address, not
// that the server answers.
bool DbConnection::NamesServer(std::string_view connectText) {
  try {
    storage::ParseConnectText(connectText);
    return true;
  } catch (const storage::StorageError&) {
    return false;
  }
}

std::unique_ptr<DbConnection> DbConnection::OnServer(std::string_view connectText) {
  std::unique_ptr<DbConnection> c(new DbConnection());
  // The object exists before the connection is opened because OnStorage is a member; a failure
  // throws and the unique_ptr discards the unfinished object.
  c->OnStorage([&] {
    storage::ServerAddress address = storage::ParseConnectText(connectText);
    c->server_ = std::make_unique<storage::Database>(address, storage::Database::OpenMode::Existing);
    c->path_ = c->server_->path();
  });
  return c;
}

storage::Statement DbConnection::PrepareOnServer(std::string_view sql, const SqlParams& params) {
  return OnStorage([&] {
    // Many texts the library builds hold values and run once: a text is kept prepared (parsed
    // and planned once on the server) from its second run on.
    if (seenOnServer_.size() > kMaxSeenTexts) seenOnServer_.clear();
    // emplace reports false in second when the text was already there, so the first run gives
    // repeated = false and the second one true.
    const bool repeated = !seenOnServer_.emplace(sql).second;
    storage::Statement st = server_->prepare(sql, repeated);
    for (size_t i = 0; i < params.size(); ++i) {
      // Parameters are numbered from 1, the vector from 0. A value that is no number, text or blob
      // is bound as null.
      int index = static_cast<int>(i) + 1;
      const SqlValue& v = params[i];
      if (const auto* n = std::get_if<int64_t>(&v))
        st.bind(index, *n);
      else if (const auto* s = std::get_if<std::string>(&v))
        st.bind(index, std::string_view(*s));
      else if (const auto* b = std::get_if<SqlBlob>(&v))
        st.bindBlob(index, b->bytes);
      else
        st.bindNull(index);
    }
    return st;
  });
}

DbConnection::DbConnection(std::string path) : path_(std::move(path)) {
  // A file marked read-only is opened read-only: the mark holds for every user, root too.
  const int mode = valdo::win::IsReadOnly(path_) ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  // The create flag is not given, so a wrong path fails instead of leaving a new empty database
  // behind.
  int rc = sqlite3_open_v2(path_.c_str(), &db_, mode, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails. Its message has to be copied
    // before the close, and the close is needed here because a constructor that throws gets no
    // destructor call.
    std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    Raise("Cannot open the database \"" + path_ + "\": " + reason);
  }
  WaitForWriters(kBusyTimeout);
  // Results now carry detail in their upper bits, which is why Fail masks them with 0xff before
  // comparing.
  sqlite3_extended_result_codes(db_, 1);
}

DbConnection::~DbConnection() {
  if (server_) {
    try {
      if (server_->inTransaction()) server_->execScript("rollback");
    } catch (const storage::StorageError&) {
      // Closing the connection rolls back what is left.
    }
    return;
  }
  // Kept statements belong to the connection and are finalized before it closes.
  DropKept();
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
  // The v2 form accepts statements that are still open and completes the close when the last one
  // is finalized, so a Recordset destroyed later does no harm.
  sqlite3_close_v2(db_);
}

void DbConnection::WaitForWriters(std::chrono::milliseconds wait) {
  // Remembered for both backends, since the message of FailWaitingForWriter quotes it.
  writerWait_ = wait;
  // A server's wait goes with each write transaction's begin.
  if (db_) sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
}

// Never returns: each path ends in a raised error, and Recordset::Next relies on that. The message
// is copied first because the rollback below would replace it.
void DbConnection::Fail(int rc) const {
  std::string message = sqlite3_errmsg(db_);
  if (message.empty()) message = sqlite3_errstr(rc);
  // The low byte holds the primary code. SQLITE_BUSY_SNAPSHOT, for example, is 517, and 517 & 0xff
  // is 5, SQLITE_BUSY.
  if ((rc & 0xff) == SQLITE_BUSY) FailWaitingForWriter(message);
  if ((rc & 0xff) == SQLITE_CORRUPT) {
    // A write into a damaged file spreads the damage: what the transaction wrote is undone, and
    // the connection writes nothing more.
    if (damage_.empty()) damage_ = message;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
    // damage_ is set by now, so this call raises and the general error below is not reached.
    RefuseWriteIfDamaged();
  }
  Raise(message);
}

void DbConnection::RefuseWriteIfDamaged() const {
  if (!damage_.empty()) Raise("The project file is damaged (" + damage_ + "); it was left as it is.");
}

void DbConnection::FailWaitingForWriter(const std::string& reason) const {
  const std::string lock = server_ ? "the write lock of the project " + path_
                                   : "the write lock of the project file \"" + path_ + "\"";
  Raise("Another writer holds " + lock + "; it was not released within " +
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(writerWait_).count()) + " seconds (" + reason +
        ").");
}

// The caller owns the statement and must finalize it or hand it on. A text with nothing but blanks
// or comments compiles without error to no statement, which is refused because stepping a null
// statement would fail later and less clearly.
sqlite3_stmt* DbConnection::Prepare(std::string_view sql, const SqlParams& params) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) Fail(rc);
  if (!stmt) Raise("No statement to run");
  Bind(stmt, params);
  return stmt;
}

// Text and blobs are bound as copies, so the parameters may go away before the statement is
// stepped, as happens with a Recordset. On failure the statement is finalized here and the caller
// must not touch it again.
void DbConnection::Bind(sqlite3_stmt* stmt, const SqlParams& params) {
  for (size_t i = 0; i < params.size(); ++i) {
    int index = static_cast<int>(i) + 1;
    const SqlValue& v = params[i];
    int rc;
    if (const auto* n = std::get_if<int64_t>(&v))
      rc = sqlite3_bind_int64(stmt, index, *n);
    else if (const auto* s = std::get_if<std::string>(&v))
      rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else if (const auto* b = std::get_if<SqlBlob>(&v))
      rc = sqlite3_bind_blob(stmt, index, b->bytes.data(), static_cast<int>(b->bytes.size()), SQLITE_TRANSIENT);
    else
      rc = sqlite3_bind_null(stmt, index);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      Fail(rc);
    }
  }
}

// Gives a statement for repeated use that stays the property of kept_: the caller resets it and
// does not finalize it. It must have been reset since its last run, because SQLite refuses to bind
// to a statement in progress; Execute sees to that.
sqlite3_stmt* DbConnection::Kept(std::string_view sql, const SqlParams& params) {
  auto it = kept_.find(sql);
  if (it == kept_.end()) {
    // A full store is emptied as a whole, with no tracking of use; texts still needed are simply
    // prepared again.
    if (kept_.size() >= kMaxKept) DropKept();
    // Prepared without values, since the binding further down is done for new and kept statements
    // alike.
    sqlite3_stmt* stmt = Prepare(sql, {});
    it = kept_.emplace(std::string(sql), stmt).first;
  }
  sqlite3_stmt* stmt = it->second;
  // A failing bind finalizes the statement: it must not stay kept.
  kept_.erase(it);
  Bind(stmt, params);
  kept_.emplace(std::string(sql), stmt);
  return stmt;
}

void DbConnection::DropKept() {
  for (auto& [sql, stmt] : kept_) sqlite3_finalize(stmt);
  kept_.clear();
}

DbConnection::Recordset DbConnection::Open(std::string_view sql, const SqlParams& params) {
  if (server_) return Recordset(this, PrepareOnServer(sql, params));
  // Each Recordset gets a statement of its own instead of a kept one: two readers of the same text
  // would otherwise share one position, and an Execute could reset it under them.
  return Recordset(this, Prepare(sql, params));
}

int DbConnection::Execute(std::string_view sql, const SqlParams& params) {
  if (server_) {
    storage::Statement st = PrepareOnServer(sql, params);
    return OnStorage([&] {
      st.run();
      return server_->changes();
    });
  }
  sqlite3_stmt* stmt = Kept(sql, params);
  // On a damaged file reads still run, and a rollback is let through so that an open transaction
  // can be ended.
  if (!damage_.empty() && !sqlite3_stmt_readonly(stmt) && sql.rfind("rollback", 0) != 0) {
    // The statement is already back in kept_, so it is reset before the error leaves, or its next
    // use could not bind.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    RefuseWriteIfDamaged();
  }
  int rc;
  // Rows are passed over; a statement that returns some still has to be stepped to its end to take
  // full effect.
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  // Comes before the check of rc, so a failed statement is also ready for reuse and lets go of its
  // copied values.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc != SQLITE_DONE) Fail(rc);
  return sqlite3_changes(db_);
}

// Gives one count per command, in their order. It opens no transaction itself: on a file, commands
// that ran before a failing one stay in effect unless the caller rolls back.
std::vector<int> DbConnection::ExecuteAll(const std::vector<SqlCommand>& commands) {
  if (!server_) {
    std::vector<int> counts;
    counts.reserve(commands.size());
    for (const SqlCommand& c : commands) counts.push_back(Execute(c.sql, c.params));
    return counts;
  }
  // All texts are prepared before the first one runs, so a command that cannot be prepared stops
  // the batch before anything is executed.
  std::vector<storage::Statement> statements;
  statements.reserve(commands.size());
  for (const SqlCommand& c : commands) statements.push_back(PrepareOnServer(c.sql, c.params));
  return OnStorage([&] { return server_->runAll(statements); });
}

void DbConnection::BeginTrans(std::optional<std::chrono::milliseconds> writerWait) {
  if (server_) {
    // Without a wait of its own the connection's holds, as long as on a file.
    WaitForWriters(writerWait.value_or(kBusyTimeout));
    OnStorage([&] {
      server_->beginWrite(false, writerWait ? std::optional<int>(static_cast<int>(writerWait->count())) : std::nullopt);
    });
    return;
  }
  if (writerWait) WaitForWriters(*writerWait);
  try {
    // Takes the write lock at once, so waiting for another writer happens here and not in the
    // middle of the work.
    Execute("begin immediate");
  } catch (...) {
    // No commit or rollback follows a failed begin, so the usual wait has to be put back at this
    // point.
    WaitForWriters(kBusyTimeout);
    throw;
  }
}
void DbConnection::CommitTrans() {
  // The transaction's wait ends with it, whatever the commit answers.
  struct Restore {
    // Works through its destructor, so the usual wait also returns when the commit raises an
    // error.
    DbConnection& c;
    ~Restore() { c.WaitForWriters(kBusyTimeout); }
  } restore{*this};
  Execute("commit");
}
// Lets the server receive the last commands and the commit as one call. On a file the two steps
// follow each other, and a failing command leaves the transaction open for the caller to roll
// back.
std::vector<int> DbConnection::ExecuteAllAndCommit(const std::vector<SqlCommand>& commands) {
  if (!server_) {
    std::vector<int> counts = ExecuteAll(commands);
    CommitTrans();
    return counts;
  }
  std::vector<storage::Statement> statements;
  statements.reserve(commands.size());
  for (const SqlCommand& c : commands) statements.push_back(PrepareOnServer(c.sql, c.params));
  std::vector<int> counts = OnStorage([&] { return server_->runAllAndCommit(statements); });
  WaitForWriters(kBusyTimeout);
  return counts;
}
void DbConnection::RollbackTrans() {
  // SQLite or Fail may already have ended the transaction after an error; a rollback without one
  // would itself be an error.
  if (!InTransaction()) return;
  struct Restore {
    DbConnection& c;
    ~Restore() { c.WaitForWriters(kBusyTimeout); }
  } restore{*this};
  Execute("rollback");
}
uint64_t DbConnection::Exchanges() const { return server_ ? server_->exchanges() : 0; }

bool DbConnection::InTransaction() const {
  if (server_) return server_->inTransaction();
  // SQLite leaves autocommit mode when a transaction begins and returns to it when that ends, also
  // when it ended it by itself.
  return !sqlite3_get_autocommit(db_);
}

DbConnection::DbConnection() = default;

// Takes over the statement; the owner pointer is used for reporting errors and does not keep the
// connection alive.
DbConnection::Recordset::Recordset(DbConnection* owner, sqlite3_stmt* stmt) : owner_(owner), stmt_(stmt) {}

DbConnection::Recordset::Recordset(DbConnection* owner, storage::Statement&& server)
    : owner_(owner), stmt_(nullptr), server_(std::make_unique<storage::Statement>(std::move(server))) {}

// The source is left without a statement, so its destructor finalizes nothing and the statement is
// released once.
DbConnection::Recordset::Recordset(Recordset&& other) noexcept
    : owner_(other.owner_), stmt_(std::exchange(other.stmt_, nullptr)), server_(std::move(other.server_)) {}

DbConnection::Recordset::~Recordset() {
  if (stmt_) sqlite3_finalize(stmt_);
}

bool DbConnection::Recordset::Next() {
  if (server_) return owner_->OnStorage([&] { return server_->step(); });
  // The first call moves to the first row, so Next has to be called before any field is read.
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  owner_->Fail(rc);
}

int DbConnection::Recordset::FieldCount() const {
  if (server_) return owner_->OnStorage([&] { return server_->columnCount(); });
  return sqlite3_column_count(stmt_);
}

bool DbConnection::Recordset::IsNull(int field) const {
  // The range is checked because SQLite leaves the result for a column outside it undefined. Text
  // relies on this check through its own call of IsNull.
  if (field < 0 || field >= FieldCount()) Raise("Item cannot be found in the collection");
  if (server_) return server_->isNull(field);
  return sqlite3_column_type(stmt_, field) == SQLITE_NULL;
}

// Null and an empty text both come back as an empty string; a caller that must tell them apart
// asks IsNull. Numbers come back in their text form.
std::string DbConnection::Recordset::Text(int field) const {
  if (IsNull(field)) return {};
  if (server_)
    return server_->columnType(field) == storage::ColumnType::Blob ? server_->blob(field) : server_->text(field);
  if (sqlite3_column_type(stmt_, field) == SQLITE_BLOB) {
    const void* blob = sqlite3_column_blob(stmt_, field);
    return std::string(static_cast<const char*>(blob), static_cast<size_t>(sqlite3_column_bytes(stmt_, field)));
  }
  // The text is fetched before its size, because the fetch may convert the value: the integer 12
  // becomes two bytes of text. Taking the length from SQLite also keeps zero bytes inside the
  // value.
  const unsigned char* text = sqlite3_column_text(stmt_, field);
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, field)));
}

// Rolls back unless a commit succeeded. Errors are swallowed because an exception leaving a
// destructor, possibly while another is under way, would end the program.
DbTransaction::~DbTransaction() {
  if (done_) return;
  try {
    connection_.RollbackTrans();
  } catch (...) {
    // Closing the connection rolls back what is left.
  }
}

void DbTransaction::Commit() {
  connection_.CommitTrans();
  // Set after the commit has returned, so one that throws leaves the flag unset and the destructor
  // still rolls back.
  done_ = true;
}

std::vector<int> DbTransaction::CommitWith(const std::vector<SqlCommand>& commands) {
  std::vector<int> counts = connection_.ExecuteAllAndCommit(commands);
  // As in Commit, a failure in the commands or in the commit skips this line and leaves the
  // rollback to the destructor.
  done_ = true;
  return counts;
}

}  // namespace tessaly
