/*
 * Runs SQL statements with bound parameters on a SQLite file or on a server database, and hands
 * back rows as optional byte strings. The two Open functions check their input and build one of
 * two private classes; callers then see just the abstract connection. Errors from either database,
 * and refusals made here, leave as DocumentDatabaseError with E_FAIL; a refusal carries an empty
 * error collection. Both classes keep one owned handle that Close clears, so a Run after Close is
 * refused instead of reaching a dead connection.
 */
#include "baselines/documentconnection.h"

#include <sqlite3.h>

#include <utility>

#include "modeltool/storage/database.h"
#include "modeltool/storage/server.h"
#include "platform/com/hresult.h"
#include "platform/win/file_attributes.h"

namespace dorvane {

DocumentDatabaseError::DocumentDatabaseError(int32_t code, std::vector<std::string> descriptions,
                                             const std::string& what)
    : std::runtime_error(what), code_(code), descriptions_(std::move(descriptions)) {}

namespace {

namespace storage = valdo::modeltool::storage;

// A failure that did not come from the database: no error collection.
[[noreturn]] void Refuse(const std::string& text) { throw DocumentDatabaseError(valdo::com::E_FAIL, {}, text); }

// Owns the sqlite3 handle from construction on. Closing a null handle does nothing, so destruction
// after Close is harmless.
class SqliteDocumentConnection final : public DocumentConnection {
 public:
  explicit SqliteDocumentConnection(sqlite3* db) : db_(db) {}
  ~SqliteDocumentConnection() override { sqlite3_close_v2(db_); }

  // Steps the statement until it is done or maxRows rows are kept. With 0 it still steps to the
  // end and drops the rows, so an update runs completely.
  std::vector<DocumentRow> Run(std::string_view sql, const std::vector<DocumentParameter>& parameters,
                               size_t maxRows) override {
    if (!db_) Refuse("The connection is closed.");
    sqlite3_stmt* raw = nullptr;
    // The length is passed because a string_view need not end in a zero. With no tail pointer,
    // anything behind the first statement is ignored.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) Fail();
    // Finalizes on every way out. Fail reads the error text before unwinding reaches this owner,
    // so the message is still that of the failing call.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    for (size_t i = 0; i < parameters.size(); ++i) {
      const DocumentParameter& p = parameters[i];
      // SQLite numbers its parameters from 1, the vector from 0.
      int index = static_cast<int>(i + 1);
      // The caller keeps the bytes alive for the call, so nothing is copied (a blob may be large).
      int rc = p.kind == DocumentParameter::Kind::Binary
                   ? sqlite3_bind_blob64(st.get(), index, p.data.data(), p.data.size(), SQLITE_STATIC)
                   : sqlite3_bind_text64(st.get(), index, p.data.data(), p.data.size(), SQLITE_STATIC, SQLITE_UTF8);
      if (rc != SQLITE_OK) Fail();
    }
    std::vector<DocumentRow> rows;
    for (;;) {
      // Tested before stepping: with maxRows 1 the second row is never fetched.
      if (maxRows != 0 && rows.size() == maxRows) break;
      int rc = sqlite3_step(st.get());
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) Fail();
      if (maxRows == 0) continue;
      DocumentRow row;
      for (int c = 0, n = sqlite3_column_count(st.get()); c < n; ++c) {
        // The type is asked first because a zero-length blob also yields a null pointer; without
        // this test an empty value could not be told from NULL.
        if (sqlite3_column_type(st.get(), c) == SQLITE_NULL) {
          row.emplace_back();
          continue;
        }
        // The order matters: reading the blob first turns a number into text, and the byte count
        // then refers to that text. An integer 12 comes back as "12" with size 2.
        const void* bytes = sqlite3_column_blob(st.get(), c);
        int size = sqlite3_column_bytes(st.get(), c);
        row.emplace_back(std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  void Close() override {
    // The member is cleared before anything can throw, so a second Close, or the destructor after
    // a failed one, finds null.
    sqlite3* db = std::exchange(db_, nullptr);
    if (db && sqlite3_close(db) != SQLITE_OK) {
      // sqlite3_close fails while statements are still open. The message belongs to the handle, so
      // it is copied before sqlite3_close_v2 gives the handle up.
      std::string text = sqlite3_errmsg(db);
      sqlite3_close_v2(db);
      Refuse(text);
    }
  }

 private:
  // The error collection of SQLite's last failure: its message and, when it says more, the
  // description of the extended result code.
  [[noreturn]] void Fail() const {
    std::vector<std::string> collection{sqlite3_errmsg(db_)};
    std::string general = sqlite3_errstr(sqlite3_extended_errcode(db_));
    // A unique violation gives two entries, the message naming the column and then "constraint
    // failed"; a lock gives "database is locked" for both and is kept once.
    if (general != collection.front()) collection.push_back(general);
    // Copied, since the collection itself is moved into the exception on the next line.
    std::string what = collection.front();
    throw DocumentDatabaseError(valdo::com::E_FAIL, std::move(collection), what);
  }

  sqlite3* db_;
};

// A repository's database on a PostgreSQL server, through the stand-in's storage layer, which
// runs the same statements there.
class ServerDocumentConnection final : public DocumentConnection {
 public:
  explicit ServerDocumentConnection(std::unique_ptr<storage::Database> db) : db_(std::move(db)) {}

  std::vector<DocumentRow> Run(std::string_view sql, const std::vector<DocumentParameter>& parameters,
                               size_t maxRows) override {
    if (!db_) Refuse("The connection is closed.");
    try {
      storage::Statement st = db_->prepare(sql, false);
      for (size_t i = 0; i < parameters.size(); ++i) {
        const DocumentParameter& p = parameters[i];
        int index = static_cast<int>(i + 1);
        if (p.kind == DocumentParameter::Kind::Binary)
          st.bindBlob(index, p.data);
        else
          st.bind(index, p.data);
      }
      std::vector<DocumentRow> rows;
      // The row limit is tested before step, so no row beyond it is fetched.
      while ((maxRows == 0 || rows.size() < maxRows) && st.step()) {
        if (maxRows == 0) continue;
        DocumentRow row;
        for (int c = 0, n = st.columnCount(); c < n; ++c) {
          // Whatever is neither NULL nor a blob is read as text, so numbers arrive in their
          // written form as they do from the SQLite class.
          switch (st.columnType(c)) {
            case storage::ColumnType::Null: row.emplace_back(); break;
            case storage::ColumnType::Blob: row.emplace_back(st.blob(c)); break;
            default: row.emplace_back(st.text(c)); break;
          }
        }
        rows.push_back(std::move(row));
      }
      return rows;
    } catch (const storage::StorageError& e) {
      throw DocumentDatabaseError(valdo::com::E_FAIL, {e.what()}, e.what());
    }
  }

  void Close() override { db_.reset(); }

 private:
  std::unique_ptr<storage::Database> db_;
};

}  // namespace

std::unique_ptr<DocumentConnection> OpenProjectFileConnection(const std::string& path, int timeoutSeconds) {
  if (!valdo::win::FileExists(path) || valdo::win::IsDirectory(path))
    Refuse("The project file \"" + path + "\" does not exist.");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still leaves a handle that holds the message and must be closed; it is
    // null when SQLite could not allocate one.
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    Refuse("The project file \"" + path + "\" cannot be opened: " + text);
  }
  // Takes ownership before the probe, so the refusals below close the handle while unwinding.
  auto connection = std::make_unique<SqliteDocumentConnection>(db);
  // SQLite counts in milliseconds: 30 seconds become 30000.
  sqlite3_busy_timeout(db, timeoutSeconds * 1000);
  // The first read tells a database from another kind of file.
  sqlite3_stmt* probe = nullptr;
  rc = sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &probe, nullptr);
  // Opening does not read the file's header, so a foreign file may show up in prepare or in step;
  // both results end in rc.
  if (rc == SQLITE_OK) rc = sqlite3_step(probe) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
  sqlite3_finalize(probe);
  if (rc == SQLITE_NOTADB)
    Refuse("The project file \"" + path +
           "\" is no SQLite project; Jet project files (.tlp, .tlpx) cannot be opened on this system.");
  if (rc != SQLITE_OK) Refuse("The project file \"" + path + "\" cannot be read: " + sqlite3_errmsg(db));
  return connection;
}

// Parsing the text, opening the database and setting the timeout can each raise StorageError; it
// is turned into a refusal with an empty collection.
std::unique_ptr<DocumentConnection> OpenServerConnection(const std::string& connectionString, int timeoutSeconds) {
  try {
    auto db = std::make_unique<storage::Database>(storage::ParseConnectText(connectionString),
                                                  storage::Database::OpenMode::Existing);
    db->setBusyTimeout(timeoutSeconds * 1000);
    return std::make_unique<ServerDocumentConnection>(std::move(db));
  } catch (const storage::StorageError& e) {
    Refuse(e.what());
  }
}

}  // namespace dorvane
