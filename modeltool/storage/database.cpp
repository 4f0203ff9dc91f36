#include "modeltool/storage/database.h"
#include "modeltool/storage/integrity.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "modeltool/storage/schema.h"
#include "modeltool/storage/server.h"
#include "modeltool/storage/server_sql.h"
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


// ---- The server backend -------------------------------------------------------------------

// The key of the project's one writer lock: a write transaction takes it as BEGIN IMMEDIATE
// takes a file's, so a read-then-write inside it is one step for every other writer.
constexpr long long kWriterLockKey = 0x544C5131;
constexpr int kServerConnectSeconds = 10;
// Writes that wait go out at the latest in exchanges of this many: the server's answers to a
// pipeline are read only once all of it is sent, so it must stay short enough for the socket.
constexpr size_t kMaxWaitingWrites = 256;

constexpr Oid kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23,
              kOidOid = 26, kFloat4Oid = 700, kFloat8Oid = 701, kNumericOid = 1700;

// A write of the form "update T set A = $1, B = $2 where K = $3": the form of a record's update,
// which a group of writes of one kind repeats row by row.
struct KeyedUpdate {
  std::string table;                 // as the statement spells it
  std::vector<std::string> columns;  // those set, then the key, as the server's catalogue names them
  std::vector<std::string> spelled;  // the same, as the statement spells them
};

std::shared_ptr<const KeyedUpdate> KeyedUpdateOf(std::string_view text);

struct ServerStatement {
  ServerSession* session = nullptr;
  ServerStatementText sql;
  std::string name;  // of the prepared statement; empty for a statement run once
  std::vector<std::string> values;
  std::vector<char> isNull;
  std::vector<int> formats;
  PGresult* result = nullptr;
  int row = -1;
  int rows = 0;
  bool executed = false;
  bool busy = false;
  // A check that a policy still holds the value assumed for it (ServerSession::assume).
  bool assertion = false;
  // Sends only the preparation of the text under name.
  bool preparesOnly = false;
  std::vector<std::string> names;
  // A write that must change a row: the server refuses it with this text when it changes none.
  std::string whenNone;
  // Where the key an insert answers goes when its answer comes back (an insert that waited).
  int64_t* keyOut = nullptr;
  // The form of this write that fails on the server when it changes no row (prepared when first
  // needed).
  std::unique_ptr<ServerStatement> changing;
  // Set on a waiting copy of the changing form of a keyed update: rows of it that wait together
  // go as one write.
  std::shared_ptr<const KeyedUpdate> keyed;

  ~ServerStatement() { clear(); }
  void clear() {
    if (result) PQclear(result);
    result = nullptr;
    executed = false;
    row = -1;
    rows = 0;
  }
  void param(int index, std::string value, bool null, int format);
  // Sends and waits for the answer.
  void execute();
  // Only sends (in a pipeline); take() then keeps the answer that came back for it.
  bool send();
  // A copy of the statement and its parameters that waits for the next exchange.
  std::unique_ptr<ServerStatement> waiting() const;
  ServerStatement& changingForm();
  void take(PGresult* r);
  template <class Call>
  PGresult* withParameters(Call&& call);
  const char* value(int column) const { return PQgetvalue(result, row, column); }
};

struct ServerSession {
  PGconn* conn = nullptr;
  ServerAddress address;
  std::string described;
  int64_t lastInsertId = 0;
  int changes = 0;
  int nextName = 0;
  std::unordered_map<std::string, std::unique_ptr<ServerStatement>> cache;
  uint64_t exchanges = 0;
  // A write transaction's begin and writer lock wait for its first statement and go to the
  // server in the same exchange: a round trip less for every write.
  bool beginPending = false;
  // The writes of a write transaction that nobody waits for: they go with the next statement
  // whose answer is needed, or with the commit. After a savepoint only its own writes wait.
  std::vector<std::unique_ptr<ServerStatement>> waiting;
  ServerStatement beginStatement, lockStatement, commitStatement, policyStatement;
  // The statements of every write transaction's begin are prepared on the connection with the
  // first begin, in its exchange, rather than parsed with each begin.
  ServerStatement prepareLock, preparePolicy, prepareCheck;
  bool beginPrepared = false;
  // The current write transaction's own wait for the writer lock, sent with its begin.
  std::optional<ServerStatement> lockWaitStatement;
  // The security policies as the begin of the current write transaction read them, and the
  // connection's write count then.
  std::optional<std::unordered_map<std::string, std::string>> policies;
  uint64_t policiesAt = 0;
  const uint64_t* writes = nullptr;
  // The policies as the begin of the previous write transaction read them, which a transaction
  // begun to be run again may assume while its begin waits, and the checks of what it assumed:
  // they go with its begin, before any of its writes.
  std::optional<std::unordered_map<std::string, std::string>> lastPolicies;
  bool mayRepeat = false;
  // Whether the current write transaction failed because a policy it assumed had changed.
  bool policyChanged = false;
  uint64_t writesAtBegin = 0;
  std::vector<std::unique_ptr<ServerStatement>> assertions;
  // The joined forms of keyed updates prepared on the connection, by text; an empty name for a
  // text the server refused.
  std::unordered_map<std::string, std::string> joinedNames;
  // Joined forms first sent inside a begun transaction, with their parameter counts: prepared
  // before the next begin, so that a save repeated on the same rows is not parsed each time.
  std::unordered_map<std::string, int> formsToPrepare;
  // Prepares a joined form in an exchange of its own, outside any transaction; its name, empty
  // when the server refused the text.
  const std::string& prepareJoined(const std::string& text, int parameters);
  // Per table of a joined form: its columns' types as the server declares them.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> columnTypes;
  const std::unordered_map<std::string, std::string>& typesOf(const std::string& table);

  ServerSession() {
    beginStatement.session = lockStatement.session = commitStatement.session = policyStatement.session = this;
    policyStatement.sql.text = "select Property, Value from t_secpolicies";
    beginStatement.sql.text = "begin";
    lockStatement.sql.text = "select pg_advisory_xact_lock(" + std::to_string(kWriterLockKey) + ")";
    commitStatement.sql.text = "commit";
    auto preparation = [&](ServerStatement& p, const char* name, const ServerStatement& of) {
      p.session = this;
      p.preparesOnly = true;
      p.name = name;
      p.sql = of.sql;
    };
    ServerStatement check;
    check.sql.text = kCheckSql;
    check.sql.parameters = 2;
    check.sql.unused = {0, 0};
    preparation(prepareLock, kLockName, lockStatement);
    preparation(preparePolicy, kPolicyName, policyStatement);
    preparation(prepareCheck, kCheckName, check);
  }
  static constexpr const char* kLockName = "tl_lock";
  static constexpr const char* kPolicyName = "tl_policies";
  static constexpr const char* kCheckName = "tl_check";
  static constexpr const char* kCheckSql =
      "select 1 / (case when coalesce((select Value from t_secpolicies where Property = $1), '') = $2 then 1 else 0 "
      "end)";
  ~ServerSession() {
    cache.clear();
    if (conn) PQfinish(conn);
  }

  // The error of a result (or of the connection), with the server and database named when the
  // connection itself failed.
  [[noreturn]] void fail(PGresult* r) const { throw errorOf(r); }
  // Takes the result.
  StorageError errorOf(PGresult* r) const {
    std::string message;
    if (r) {
      const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
      message = primary ? primary : PQresultErrorMessage(r);
    }
    bool broken = PQstatus(conn) != CONNECTION_OK;
    if (r && !broken) {
      // In a pipeline the server's last word arrives as a result while the connection still
      // counts as open.
      const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
      broken = severity && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0);
      // A failure libpq made itself (no SQLSTATE) on a connection that reads nothing more: the
      // server went away under a pipeline, which still counts the connection as open.
      broken = broken || (!PQresultErrorField(r, PG_DIAG_SQLSTATE) && PQconsumeInput(conn) == 0);
    }
    if (message.empty()) message = PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    const char* state = r && !broken ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const bool lockTimeout = state && std::strcmp(state, "55P03") == 0;
    if (r) PQclear(r);
    if (lockTimeout) return StorageError(kServerLockTimeout, message);
    if (broken)
      return StorageError(kServerUnreachable, std::string(kLostConnectionText) + described +
                                                  std::string(kLostConnectionReason) + message);
    return StorageError(kServerFailed, message);
  }

  std::vector<int> runPipelined(const std::vector<ServerStatement*>& statements);
  // The statements, after a begin that is still to be sent and the writes that wait.
  std::vector<int> runAfterBegin(std::vector<ServerStatement*> statements) {
    if (!beginPending && waiting.empty()) return runPipelined(statements);
    std::vector<ServerStatement*> all;
    const bool begins = beginPending;
    // Every write through the tool's objects first asks the policies: they go with the begin.
    std::vector<std::unique_ptr<ServerStatement>> checks = std::move(assertions);
    assertions.clear();
    const bool prepares = begins && !beginPrepared;
    if (prepares) {
      all = {&prepareLock, &preparePolicy, &prepareCheck};
      lockStatement.name = kLockName;
      policyStatement.name = kPolicyName;
    }
    if (begins) {
      all.push_back(&beginStatement);
      if (lockWaitStatement) all.push_back(&*lockWaitStatement);
      all.insert(all.end(), {&lockStatement, &policyStatement});
      for (auto& c : checks) {
        c->name = kCheckName;
        all.push_back(c.get());
      }
    }
    beginPending = false;
    if (begins && PQtransactionStatus(conn) == PQTRANS_IDLE) {
      for (const auto& [text, parameters] : formsToPrepare)
        if (!joinedNames.count(text)) prepareJoined(text, parameters);
      formsToPrepare.clear();
    }
    // A joined form is prepared in an exchange of its own, before the begin: a text the server
    // refuses then fails nothing, and its rows go one by one.
    std::vector<std::unique_ptr<ServerStatement>> sent = joined(std::move(waiting), begins);
    waiting.clear();
    for (auto& s : sent) all.push_back(s.get());
    const size_t before = all.size();
    all.insert(all.end(), statements.begin(), statements.end());
    std::vector<int> counts;
    try {
      counts = runPipelined(all);
    } catch (const StorageError& e) {
      if (e.code() == kServerPolicyChanged) {
        lastPolicies.reset();
        policyChanged = true;
      }
      // Prepared in order, first of all: the last prepared means all were.
      if (prepares && !prepareCheck.executed) lockStatement.name = policyStatement.name = "";
      if (prepares && prepareCheck.executed) beginPrepared = true;
      for (ServerStatement* p : {&prepareLock, &preparePolicy, &prepareCheck}) p->clear();
      throw;
    }
    if (prepares) {
      beginPrepared = true;
      for (ServerStatement* p : {&prepareLock, &preparePolicy, &prepareCheck}) p->clear();
    }
    if (begins) {
      ServerStatement& p = policyStatement;
      policies.emplace();
      for (int row = 0; row < p.rows; ++row)
        (*policies)[PQgetvalue(p.result, row, 0)] = PQgetisnull(p.result, row, 1) ? "" : PQgetvalue(p.result, row, 1);
      p.clear();
      policiesAt = *writes;
      lastPolicies = policies;
    }
    counts.erase(counts.begin(), counts.begin() + std::min(before, counts.size()));
    return counts;
  }
  std::vector<std::unique_ptr<ServerStatement>> joined(std::vector<std::unique_ptr<ServerStatement>> writes,
                                                       bool mayPrepare);
  // Answers a policy as the previous write transaction read it; the server checks it with the
  // begin of this one.
  std::string assume(const std::string& property) {
    auto it = lastPolicies->find(property);
    std::string value = it == lastPolicies->end() ? std::string() : it->second;
    for (const auto& a : assertions)
      if (a->values[0] == property) return value;
    auto check = std::make_unique<ServerStatement>();
    check->session = this;
    check->assertion = true;
    check->sql.text = kCheckSql;
    check->sql.parameters = 2;
    check->sql.unused = {0, 0};
    check->values = {property, value};
    check->isNull = {0, 0};
    check->formats = {0, 0};
    assertions.push_back(std::move(check));
    return value;
  }
  // Sends the writes that wait, if any.
  void flush() {
    if (!waiting.empty()) runAfterBegin({});
  }
  void wait(std::unique_ptr<ServerStatement> write) {
    waiting.push_back(std::move(write));
    if (waiting.size() >= kMaxWaitingWrites) flush();
  }

  enum class End { None, Commit, Rollback, RollbackToSavepoint };
  static End EndOf(std::string_view sql) {
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ')) sql.remove_suffix(1);
    while (!sql.empty() && sql.front() == ' ') sql.remove_prefix(1);
    auto is = [&](std::string_view word) {
      return sql.size() == word.size() && strncasecmp(sql.data(), word.data(), word.size()) == 0;
    };
    if (is("commit") || is("end")) return End::Commit;
    if (is("rollback") || is("abort")) return End::Rollback;
    if (sql.size() > 12 && strncasecmp(sql.data(), "rollback to ", 12) == 0) return End::RollbackToSavepoint;
    return End::None;
  }
  // Settles the waiting writes before sql runs; true when sql itself needs no exchange: an end
  // of a transaction whose begin was never sent, or a commit that went with the waiting writes.
  bool settledBefore(std::string_view sql) {
    const End end = EndOf(sql);
    if (end == End::Commit || end == End::Rollback) {
      policies.reset();
      mayRepeat = false;
    }
    switch (end) {
      case End::Rollback:
        waiting.clear();
        assertions.clear();
        if (!beginPending) return false;
        beginPending = false;
        return true;
      case End::RollbackToSavepoint:
        // A savepoint is sent only after every write before it (exec flushes first): what
        // waits belongs to the savepoint and is undone with it.
        waiting.clear();
        return false;
      case End::Commit:
        if (!waiting.empty()) {
          runAfterBegin({&commitStatement});
          return true;
        }
        // Nothing was sent nor written: what was assumed decided nothing that stays.
        assertions.clear();
        if (!beginPending) return false;
        beginPending = false;
        return true;
      case End::None:
        flush();
        return false;
    }
    return false;
  }
  std::string withBegin(const std::string& sql) {
    // What was assumed is checked with the begin, before anything else of the transaction.
    if (beginPending && !assertions.empty()) runAfterBegin({});
    if (!beginPending) return sql;
    beginPending = false;
    return beginStatement.sql.text + ";" + (lockWaitStatement ? lockWaitStatement->sql.text + ";" : std::string()) +
           lockStatement.sql.text + ";" + sql;
  }

  // Runs commands without parameters; throws on failure.
  void exec(const std::string& sql) {
    if (settledBefore(sql)) return;
    ++exchanges;
    PGresult* r = PQexec(conn, withBegin(sql).c_str());
    ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) fail(r);
    PQclear(r);
  }
  // For rollbacks, which drop what waits.
  void execQuietly(const std::string& sql) {
    try {
      exec(sql);
    } catch (const StorageError&) {
    }
  }
};

void ServerStatement::param(int index, std::string value, bool null, int format) {
  if (index < 1 || index > sql.parameters)
    throw StorageError(kServerFailed, "column index out of range");
  values[index - 1] = std::move(value);
  isNull[index - 1] = null;
  formats[index - 1] = format;
}

template <class Call>
PGresult* ServerStatement::withParameters(Call&& call) {
  std::vector<const char*> pointers(values.size());
  std::vector<int> lengths(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    pointers[i] = isNull[i] ? nullptr : values[i].c_str();
    lengths[i] = static_cast<int>(values[i].size());
  }
  return call(static_cast<int>(values.size()), pointers.data(), lengths.data());
}

void ServerStatement::execute() {
  if (ServerSession::EndOf(sql.text) != ServerSession::End::None) {
    // An end of a transaction settles what waits, as the same text through exec does.
    if (session->settledBefore(sql.text)) {
      clear();
      executed = true;
      return;
    }
  }
  if (session->beginPending || !session->waiting.empty()) {
    session->runAfterBegin({this});
    return;
  }
  ++session->exchanges;
  PGresult* r = withParameters([&](int n, const char* const* pointers, const int* lengths) {
    return name.empty() ? PQexecParams(session->conn, sql.text.c_str(), n, sql.unused.data(), pointers, lengths,
                                       formats.data(), 0)
                        : PQexecPrepared(session->conn, name.c_str(), n, pointers, lengths, formats.data(), 0);
  });
  ExecStatusType st = PQresultStatus(r);
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) session->fail(r);
  take(r);
}

bool ServerStatement::send() {
  if (preparesOnly)
    return PQsendPrepare(session->conn, name.c_str(), sql.text.c_str(), sql.parameters, sql.unused.data()) == 1;
  int sent = 0;
  withParameters([&](int n, const char* const* pointers, const int* lengths) {
    sent = name.empty() ? PQsendQueryParams(session->conn, sql.text.c_str(), n, sql.unused.data(), pointers, lengths,
                                            formats.data(), 0)
                        : PQsendQueryPrepared(session->conn, name.c_str(), n, pointers, lengths, formats.data(), 0);
    return nullptr;
  });
  return sent == 1;
}

std::unique_ptr<ServerStatement> ServerStatement::waiting() const {
  auto copy = std::make_unique<ServerStatement>();
  copy->session = session;
  copy->sql.text = sql.text;
  copy->sql.parameters = sql.parameters;
  copy->sql.unused = sql.unused;
  copy->sql.returnedKey = sql.returnedKey;
  copy->name = name;
  copy->values = values;
  copy->isNull = isNull;
  copy->formats = formats;
  copy->whenNone = whenNone;
  return copy;
}

// "with c as (<write> returning 1) select 1 / count(*) from c": a division by zero when the
// write changed nothing, which stops the exchange before the commit that follows it.
ServerStatement& ServerStatement::changingForm() {
  if (changing) return *changing;
  auto form = std::make_unique<ServerStatement>();
  form->session = session;
  std::string_view write = sql.text;
  while (!write.empty() && (write.back() == ';' || write.back() == ' ' || write.back() == '\n')) write.remove_suffix(1);
  form->sql.text = "with tl_changed as (" + std::string(write) + " returning 1) select 1 / count(*) from tl_changed";
  form->sql.parameters = sql.parameters;
  form->sql.unused = sql.unused;
  form->keyed = KeyedUpdateOf(write);
  if (!name.empty()) {
    form->name = name + "c";
    ++session->exchanges;
    PGresult* r = PQprepare(session->conn, form->name.c_str(), form->sql.text.c_str(), form->sql.parameters,
                            form->sql.unused.data());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) session->fail(r);
    PQclear(r);
  }
  changing = std::move(form);
  return *changing;
}

namespace {

// The words of a statement as the server reads it, outside literals; none when it has a literal.
std::optional<std::vector<std::string_view>> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\n' || c == '\t') {
      ++i;
    } else if (c == '\'') {
      return std::nullopt;
    } else if (c == ',' || c == '=') {
      words.push_back(text.substr(i++, 1));
    } else if (c == '"') {
      size_t end = text.find('"', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      words.push_back(text.substr(i, end + 1 - i));
      i = end + 1;
    } else {
      size_t end = i;
      while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '=' && text[end] != '\n')
        ++end;
      words.push_back(text.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

// A name as the server's catalogue holds it: quoted as written, else folded to lower case.
std::string CatalogName(std::string_view name) {
  if (name.size() >= 2 && name.front() == '"') return std::string(name.substr(1, name.size() - 2));
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

std::shared_ptr<const KeyedUpdate> KeyedUpdateOf(std::string_view text) {
  std::optional<std::vector<std::string_view>> words = Words(text);
  if (!words || words->size() < 10) return nullptr;
  const std::vector<std::string_view>& w = *words;
  auto is = [](std::string_view word, std::string_view keyword) {
    return word.size() == keyword.size() && strncasecmp(word.data(), keyword.data(), word.size()) == 0;
  };
  if (!is(w[0], "update") || !is(w[2], "set")) return nullptr;
  auto keyed = std::make_shared<KeyedUpdate>();
  keyed->table = std::string(w[1]);
  // "column = $n" at i, its parameter the next in order.
  auto assignment = [&](size_t i) {
    if (i + 3 > w.size() || w[i + 1] != "=" || w[i + 2] != "$" + std::to_string(keyed->columns.size() + 1))
      return false;
    keyed->columns.push_back(CatalogName(w[i]));
    keyed->spelled.emplace_back(w[i]);
    return true;
  };
  size_t i = 3;
  while (true) {
    if (!assignment(i)) return nullptr;
    i += 3;
    if (i < w.size() && w[i] == ",") {
      ++i;
      continue;
    }
    if (i < w.size() && is(w[i], "where")) break;
    return nullptr;
  }
  if (!assignment(i + 1) || i + 4 != w.size()) return nullptr;
  return keyed;
}

void ServerStatement::take(PGresult* r) {
  clear();
  result = r;
  executed = true;
  row = -1;
  const char* affected = PQcmdTuples(r);
  if (affected && *affected) session->changes = std::atoi(affected);
  if (!sql.returnedKey.empty()) {
    // The rows stand for SQLite's last insert row id; the insert itself answers none.
    int n = PQntuples(r);
    if (n > 0) session->lastInsertId = std::strtoll(PQgetvalue(r, n - 1, 0), nullptr, 10);
    if (keyOut && n > 0) *keyOut = session->lastInsertId;
    rows = 0;
  } else {
    rows = PQntuples(r);
  }
  if (names.empty()) {
    int columns = sql.returnedKey.empty() ? PQnfields(r) : 0;
    for (int c = 0; c < columns; ++c) names.push_back(SpelledColumnName(sql, c, PQfname(r, c)));
  }
}

namespace {

void ExecuteIfNeeded(ServerStatement* s) {
  if (!s->executed) s->execute();
}

}  // namespace

// Rows of one keyed update that wait side by side go to the server as one update over a list of
// values: for a group of tag writes, running a statement a row was most of the server's work. A
// run ends before a key it holds already, so that each row is changed once; like each of its
// rows, the joined write fails when any row it names is gone.
std::vector<std::unique_ptr<ServerStatement>> ServerSession::joined(std::vector<std::unique_ptr<ServerStatement>> writes,
                                                                   bool mayPrepare) {
  std::vector<std::unique_ptr<ServerStatement>> out;
  out.reserve(writes.size());
  for (size_t i = 0; i < writes.size();) {
    const ServerStatement& first = *writes[i];
    auto joins = [&](const ServerStatement& s) {
      return s.keyed && !s.whenNone.empty() && s.sql.text == first.sql.text && s.whenNone == first.whenNone &&
             s.values.size() == s.keyed->columns.size() && !s.isNull.back();
    };
    size_t end = i + 1;
    if (joins(first)) {
      std::unordered_set<std::string> keys{first.values.back()};
      while (end < writes.size() && joins(*writes[end]) && keys.insert(writes[end]->values.back()).second) ++end;
    }
    if (end - i < 2) {
      out.push_back(std::move(writes[i++]));
      continue;
    }
    const KeyedUpdate& k = *first.keyed;
    const size_t width = k.columns.size(), rows = end - i;
    // Each value is cast to its column's type: the server types no parameter in a list of values.
    const auto& declared = typesOf(k.table);
    std::vector<const std::string*> types;
    for (const std::string& column : k.columns) {
      auto type = declared.find(column);
      if (type == declared.end()) break;
      types.push_back(&type->second);
    }
    if (types.size() != width) {
      for (; i < end; ++i) out.push_back(std::move(writes[i]));
      continue;
    }
    auto write = std::make_unique<ServerStatement>();
    write->session = this;
    write->whenNone = first.whenNone;
    std::string& text = write->sql.text;
    text = "with tl_changed as (update " + k.table + " set ";
    for (size_t c = 0; c + 1 < width; ++c)
      text += (c ? ", " : "") + k.spelled[c] + " = v.c" + std::to_string(c + 1);
    text += " from (values ";
    int parameter = 0;
    for (size_t r = 0; r < rows; ++r) {
      text += r ? ", (" : "(";
      for (size_t c = 0; c < width; ++c)
        text += (c ? ", $" : "$") + std::to_string(++parameter) + "::" + *types[c];
      text += ")";
      const ServerStatement& row = *writes[i + r];
      write->values.insert(write->values.end(), row.values.begin(), row.values.end());
      write->isNull.insert(write->isNull.end(), row.isNull.begin(), row.isNull.end());
      write->formats.insert(write->formats.end(), row.formats.begin(), row.formats.end());
    }
    text += ") as v(";
    for (size_t c = 0; c + 1 < width; ++c) text += "c" + std::to_string(c + 1) + ", ";
    text += "k) where " + k.table + "." + k.spelled.back() + " = v.k returning 1) select 1 / (count(*) / " +
            std::to_string(rows) + ") from tl_changed";
    write->sql.parameters = parameter;
    write->sql.unused.assign(parameter, 0);
    auto named = joinedNames.find(text);
    if (named == joinedNames.end() && mayPrepare) {
      prepareJoined(text, parameter);
      named = joinedNames.find(text);
    }
    if (named != joinedNames.end() && named->second.empty()) {
      for (; i < end; ++i) out.push_back(std::move(writes[i]));
      continue;
    }
    // Inside a transaction already begun the form goes unprepared: a preparation the server
    // refused there would end the transaction.
    if (named != joinedNames.end())
      write->name = named->second;
    else
      formsToPrepare.emplace(text, parameter);
    out.push_back(std::move(write));
    i = end;
  }
  return out;
}

const std::string& ServerSession::prepareJoined(const std::string& text, int parameters) {
  std::string name = "tl_joined" + std::to_string(joinedNames.size() + 1);
  ++exchanges;
  const std::vector<Oid> types(parameters, 0);
  PGresult* r = PQprepare(conn, name.c_str(), text.c_str(), parameters, types.data());
  if (PQresultStatus(r) != PGRES_COMMAND_OK) name.clear();
  PQclear(r);
  return joinedNames.emplace(text, std::move(name)).first->second;
}

const std::unordered_map<std::string, std::string>& ServerSession::typesOf(const std::string& table) {
  auto known = columnTypes.find(table);
  if (known != columnTypes.end()) return known->second;
  auto& types = columnTypes[table];
  // to_regclass answers null for a table it does not know, where a cast would fail the transaction.
  static constexpr const char* kSql =
      "select attname, format_type(atttypid, atttypmod) from pg_attribute where attrelid = to_regclass($1) and "
      "attnum > 0 and not attisdropped";
  const char* values[] = {table.c_str()};
  ++exchanges;
  PGresult* r = PQexecParams(conn, kSql, 1, nullptr, values, nullptr, nullptr, 0);
  if (PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int row = 0; row < PQntuples(r); ++row) types.emplace(PQgetvalue(r, row, 0), PQgetvalue(r, row, 1));
  PQclear(r);
  return types;
}

// Every statement is sent before the first answer is read: one exchange with the server for
// all of them. After a failure the server skips the rest, so nothing after it is applied.
std::vector<int> ServerSession::runPipelined(const std::vector<ServerStatement*>& statements) {
  if (statements.empty()) return {};
  ++exchanges;
  if (PQenterPipelineMode(conn) != 1) fail(nullptr);
  bool sent = true;
  for (ServerStatement* s : statements) {
    if (!s->send()) {
      sent = false;
      break;
    }
  }
  if (!sent || PQpipelineSync(conn) != 1) {
    StorageError error = errorOf(nullptr);
    PQexitPipelineMode(conn);
    throw error;
  }
  std::vector<int> counts;
  counts.reserve(statements.size());
  std::optional<StorageError> first;
  for (ServerStatement* s : statements) {
    PGresult* r = PQgetResult(conn);
    if (!r) {  // the connection broke
      if (!first) first = errorOf(nullptr);
      break;
    }
    ExecStatusType st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
      changes = 0;
      s->take(r);
      counts.push_back(changes);
    } else if (st == PGRES_PIPELINE_ABORTED) {
      PQclear(r);
    } else {
      const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
      const bool zero = state && std::strcmp(state, "22012") == 0;
      const bool none = !s->whenNone.empty() && zero;
      StorageError e = errorOf(r);
      if (!first && s->assertion && zero)
        first = StorageError(kServerPolicyChanged, "A security policy changed while the write was sent.");
      if (!first) first = none ? StorageError(0, s->whenNone) : e;
    }
    // Each statement's answers end with a null result.
    while (PGresult* more = PQgetResult(conn)) PQclear(more);
  }
  // Up to the synchronisation point, then the connection leaves the pipeline.
  for (PGresult* r; (r = PQgetResult(conn)) != nullptr;) {
    bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    PQclear(r);
    if (sync) break;
  }
  PQexitPipelineMode(conn);
  if (first) throw *first;
  return counts;
}

namespace {

bool IsLoginRefusal(PGconn* conn) {
  if (PQconnectionNeedsPassword(conn)) return true;
  std::string message = PQerrorMessage(conn);
  return message.find("password authentication failed") != std::string::npos ||
         message.find("no password supplied") != std::string::npos;
}

std::unique_ptr<ServerSession> ConnectServer(const ServerAddress& a) {
  auto session = std::make_unique<ServerSession>();
  session->address = a;
  session->described = a.Describe();
  const std::string timeout = std::to_string(kServerConnectSeconds);
  std::vector<const char*> keys = {"host", "dbname", "connect_timeout", "client_encoding",
                                   "application_name", "options"};
  std::vector<const char*> values = {a.host.c_str(), a.database.c_str(), timeout.c_str(), "UTF8",
                                     "tl-repository",
                                     // The open sorts every tag row of the project: in memory rather than on disk.
                                     "-c datestyle=ISO,YMD -c lock_timeout=10000 -c client_min_messages=warning "
                                     "-c work_mem=64MB"};
  if (!a.port.empty()) {
    keys.push_back("port");
    values.push_back(a.port.c_str());
  }
  if (!a.user.empty()) {
    keys.push_back("user");
    values.push_back(a.user.c_str());
  }
  if (a.hasPassword) {
    keys.push_back("password");
    values.push_back(a.password.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  session->conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (!session->conn) throw StorageError(kServerUnreachable, "Out of memory connecting to the " + session->described + ".");
  if (PQstatus(session->conn) != CONNECTION_OK) {
    if (IsLoginRefusal(session->conn)) throw StorageError(kServerWrongPassword, kWrongPasswordText);
    std::string message = PQerrorMessage(session->conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    throw StorageError(kServerUnreachable, "The " + session->described + " cannot be reached: " + message);
  }
  return session;
}

bool ServerHasTable(ServerSession& s, const char* table) {
  const char* values[] = {table};
  ++s.exchanges;
  static const std::string sql = TranslateForServer(kServerTableCountSql).text;
  PGresult* r = PQexecParams(s.conn, sql.c_str(), 1, nullptr, values, nullptr, nullptr, 0);
  if (PQresultStatus(r) != PGRES_TUPLES_OK) s.fail(r);
  bool present = std::atoll(PQgetvalue(r, 0, 0)) > 0;
  PQclear(r);
  return present;
}

}  // namespace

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

Statement::Statement(Database* db, ServerStatement* server, bool cached)
    : db_(db), stmt_(nullptr), server_(server), cached_(cached) {}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), server_(other.server_), cached_(other.cached_) {
  other.stmt_ = nullptr;
  other.server_ = nullptr;
}

Statement::~Statement() {
  if (stmt_) db_->release(stmt_, cached_);
  if (server_) db_->release(server_, cached_);
}

Statement& Statement::bind(int index, int64_t value) {
  if (server_) {
    server_->param(index, std::to_string(value), false, 0);
    return *this;
  }
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  if (server_) {
    server_->param(index, std::string(value), false, 0);
    return *this;
  }
  int rc = sqlite3_bind_text64(stmt_, index, value.data() ? value.data() : "", value.size(),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (server_) {
    server_->param(index, {}, true, 0);
    return *this;
  }
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

bool Statement::step() {
  if (!readOnly()) ++db_->writes_;
  if (server_) {
    ExecuteIfNeeded(server_);
    return ++server_->row < server_->rows;
  }
  if (!sqlite3_stmt_readonly(stmt_)) db_->refuseWriteIfDamaged();
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The statement's own error text is more precise than the connection's after a reset.
  std::string message = LastErrorText(db_->handle());
  int code = sqlite3_extended_errcode(db_->handle());
  sqlite3_reset(stmt_);
  if (((code ? code : rc) & 0xff) == SQLITE_CORRUPT) {
    // A read alone keeps SQLite's words (the open's checks name the file with them).
    if (!sqlite3_stmt_readonly(stmt_) || !sqlite3_get_autocommit(db_->handle())) db_->refuseDamaged(message);
    db_->noteDamage(message);
  }
  throw StorageError(code ? code : rc, message);
}

bool Statement::waitsForNextExchange() const {
  return server_ && db_->transactionDepth_ > 0 && !server_->sql.readOnly && server_->sql.returnedKey.empty();
}

void Statement::run() {
  if (waitsForNextExchange()) {
    ++db_->writes_;
    db_->server_->wait(server_->waiting());
    return;
  }
  while (step()) {
  }
}

void Statement::runInsert(int64_t& key) {
  if (server_ && db_->transactionDepth_ > 0 && !server_->sql.returnedKey.empty()) {
    ++db_->writes_;
    key = 0;
    std::unique_ptr<ServerStatement> copy = server_->waiting();
    copy->keyOut = &key;
    db_->server_->wait(std::move(copy));
    return;
  }
  run();
  key = db_->lastInsertId();
}

void Statement::runChanging(const std::string& whenNone) {
  if (waitsForNextExchange()) {
    ++db_->writes_;
    ServerStatement& form = server_->changingForm();
    std::unique_ptr<ServerStatement> copy = server_->waiting();
    copy->sql.text = form.sql.text;
    copy->name = form.name;
    copy->keyed = form.keyed;
    copy->whenNone = whenNone;
    db_->server_->wait(std::move(copy));
    return;
  }
  run();
  if (db_->changes() == 0) throw StorageError(0, whenNone);
}

void Statement::reset() {
  if (server_) {
    server_->clear();
    std::fill(server_->isNull.begin(), server_->isNull.end(), 1);
    return;
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const {
  if (server_) {
    ExecuteIfNeeded(server_);
    return static_cast<int>(server_->names.size());
  }
  return sqlite3_column_count(stmt_);
}

bool Statement::isNull(int column) const {
  if (server_) return PQgetisnull(server_->result, server_->row, column);
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t Statement::int64(int column) const {
  if (server_) {
    const char* v = server_->value(column);
    if (PQftype(server_->result, column) == kBoolOid) return *v == 't';
    return std::strtoll(v, nullptr, 10);
  }
  return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const {
  if (server_) return std::strtod(server_->value(column), nullptr);
  return sqlite3_column_double(stmt_, column);
}

std::string Statement::blob(int column) const {
  if (server_) {
    if (PQftype(server_->result, column) != kByteaOid) return text(column);
    size_t length = 0;
    unsigned char* bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(server_->value(column)), &length);
    std::string out(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return out;
  }
  const void* p = sqlite3_column_blob(stmt_, column);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

ColumnType Statement::columnType(int column) const {
  if (server_) {
    if (PQgetisnull(server_->result, server_->row, column)) return ColumnType::Null;
    switch (PQftype(server_->result, column)) {
      case kBoolOid:
      case kInt2Oid:
      case kInt4Oid:
      case kInt8Oid:
      case kOidOid: return ColumnType::Integer;
      case kFloat4Oid:
      case kFloat8Oid:
      case kNumericOid: return ColumnType::Real;
      case kByteaOid: return ColumnType::Blob;
      default: return ColumnType::Text;
    }
  }
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL: return ColumnType::Null;
    case SQLITE_INTEGER: return ColumnType::Integer;
    case SQLITE_FLOAT: return ColumnType::Real;
    case SQLITE_BLOB: return ColumnType::Blob;
    default: return ColumnType::Text;
  }
}

std::string Statement::columnName(int column) const {
  if (server_) {
    ExecuteIfNeeded(server_);
    return server_->names.at(static_cast<size_t>(column));
  }
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? name : "";
}

bool Statement::readOnly() const {
  if (server_) return server_->sql.readOnly;
  return sqlite3_stmt_readonly(stmt_) != 0;
}

Statement& Statement::bind(int index, double value) {
  if (server_) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    server_->param(index, buf, false, 0);
    return *this;
  }
  int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
  if (server_) {
    server_->param(index, std::string(bytes), false, 1);
    return *this;
  }
  int rc = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) db_->fail(rc);
  return *this;
}

std::string_view Statement::textView(int column) const {
  if (server_) {
    // The server's truth values read as SQLite's comparisons answer: 1 and 0.
    if (PQftype(server_->result, column) == kBoolOid) return *server_->value(column) == 't' ? "1" : "0";
    return {server_->value(column), static_cast<size_t>(PQgetlength(server_->result, server_->row, column))};
  }
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  if (!p) return {};
  return {reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, column))};
}

// ---- Database ----------------------------------------------------------------------------

Database::Database(const std::string& path, OpenMode mode) : path_(path), cache_(new Cache) {
  if (!IsServerProjectString(path)) {
    openFile(mode);
    return;
  }
  openServer(ParseServerProjectString(path), mode);
}

Database::Database(const ServerAddress& address, OpenMode mode) : cache_(new Cache) { openServer(address, mode); }

void Database::openServer(const ServerAddress& address, OpenMode mode) {
  server_ = ConnectServer(address);
  server_->writes = &writes_;
  path_ = server_->described;
  bool project = ServerHasTable(*server_, "t_package");
  if (mode == OpenMode::Create && project)
    throw StorageError(kServerFailed, "The " + path_ + " already holds a project.");
  if (mode != OpenMode::Create && !project)
    throw StorageError(kServerFailed, "The " + path_ + " holds no project (the table t_package is missing).");
}

void Database::openFile(OpenMode mode) {
  const std::string& path = path_;
  namespace fs = std::filesystem;
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  if (mode != OpenMode::Create && !exists)
    throw StorageError(SQLITE_CANTOPEN, "The project file \"" + path + "\" does not exist.");
  if (mode == OpenMode::Create && exists)
    throw StorageError(SQLITE_CANTOPEN, "The file \"" + path + "\" already exists.");
  if (exists && fs::is_directory(path, ec))
    throw StorageError(SQLITE_CANTOPEN, "\"" + path + "\" is a folder, not a project file.");
  // A pipe, a device or a socket would hold the open (or answer anything): never opened.
  if (exists && !fs::is_regular_file(path, ec))
    throw StorageError(SQLITE_CANTOPEN, "\"" + path + "\" is not a regular file, not a project file.");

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
  // The last connection's close folds the write-ahead journal into the file and deletes it: a
  // journal that does not belong to the file would damage it for good. Until the file has
  // passed its checks, a close leaves the file and its journals as they were found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  auto refuse = [&](const StorageError& e) {
    for (auto& [sql, entry] : cache_->bySql) sqlite3_finalize(entry.stmt);
    cache_->bySql.clear();
    cache_->sqlOf.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    const std::string journal = path + "-wal";
    const bool withJournal = fs::file_size(journal, ec) > 0 && !ec;
    if (withJournal && CheckedWithoutJournal(path) == std::optional<std::string>("ok")) {
      std::string why = e.what();
      if (!why.empty() && why.back() != '.') why += '.';
      throw StorageError(e.code(), "The journal \"" + journal + "\" does not belong to the project file \"" + path +
                                       "\" or is damaged (the file alone is sound): " + why +
                                       " The file and its journal were left as they are.");
    }
    throw e;
  };
  busyTimeoutMs_ = kDefaultBusyTimeoutMs;

  // Reading the schema is the cheapest test that the file is a database at all.
  char* err = nullptr;
  rc = sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string message = err ? err : LastErrorText(db_);
    sqlite3_free(err);
    if ((rc & 0xff) == SQLITE_NOTADB)
      refuse(StorageError(rc, "\"" + path + "\" is not a project file (not an SQLite database)."));
    refuse(StorageError(rc, "The project file \"" + path + "\" cannot be read: " + message));
  }
  if (mode == OpenMode::Project) {
    // The journal switch writes the file's header: a damaged file, or a database that holds no
    // project (an empty file is one), must stay as it was found.
    try {
      CheckIntegrity(*this);
      CheckSchema(*this);
    } catch (const StorageError& e) {
      refuse(e);
    }
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (!readOnly_) useWriteAheadJournal();
}

// Every call of the tool commits on its own, so a commit must not wait for the disk: with the
// write-ahead journal and normal sync it does not, and a killed process still loses nothing
// committed. It also lets one user read while another writes. The switch needs the file to
// itself for a moment: it waits for that as for a busy writer, so that two users opening the
// file at once both end up in it (in the rollback journal each user's commit would wait for
// the other's reads); while another program holds the file longer it stays in the rollback
// journal, with full sync.
void Database::useWriteAheadJournal() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "pragma journal_mode=WAL", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* mode = sqlite3_column_text(st, 0);
    writeAhead_ = mode && std::string_view(reinterpret_cast<const char*>(mode)) == "wal";
  }
  sqlite3_finalize(st);
  if (writeAhead_) sqlite3_exec(db_, "pragma synchronous=NORMAL", nullptr, nullptr, nullptr);
}

Database::~Database() {
  if (server_) {
    // Statements go before the connection they were prepared on.
    server_.reset();
    return;
  }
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
  if (((sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc) & 0xff) == SQLITE_CORRUPT)
    const_cast<Database*>(this)->noteDamage(LastErrorText(db_));
  throw StorageError(sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc,
                     LastErrorText(db_));
}

namespace {

// Whether a statement may change the security policies (a query of them does not).
bool WritesPolicies(std::string_view sql) {
  if (sql.find("secpolicies") == std::string_view::npos) return false;
  const size_t first = sql.find_first_not_of(" \t\r\n(");
  if (first == std::string_view::npos || sql.size() - first < 6) return true;
  std::string word(sql.substr(first, 6));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word != "select";
}

}  // namespace

Statement Database::prepare(std::string_view sql, bool cache) {
  if (!filePolicies_.empty() && WritesPolicies(sql)) filePolicies_.clear();
  if (server_) {
    ServerSession& s = *server_;
    if (cache) {
      auto it = s.cache.find(std::string(sql));
      if (it != s.cache.end() && !it->second->busy) {
        it->second->busy = true;
        return Statement(this, it->second.get(), true);
      }
    }
    auto st = std::make_unique<ServerStatement>();
    st->session = &s;
    st->sql = TranslateForServer(sql);
    st->values.resize(st->sql.parameters);
    st->isNull.assign(st->sql.parameters, 1);
    st->formats.assign(st->sql.parameters, 0);
    if (!cache || s.cache.count(std::string(sql))) return Statement(this, st.release(), false);
    if (s.cache.size() >= kMaxCachedStatements) {
      std::string drop;
      for (auto e = s.cache.begin(); e != s.cache.end();) {
        if (e->second->busy) {
          ++e;
          continue;
        }
        drop += "deallocate " + e->second->name + ";";
        if (e->second->changing && !e->second->changing->name.empty())
          drop += "deallocate " + e->second->changing->name + ";";
        e = s.cache.erase(e);
      }
      // The waiting writes name statements that are about to go.
      s.flush();
      s.execQuietly(drop);
    }
    st->name = "tl" + std::to_string(++s.nextName);
    ++s.exchanges;
    PGresult* r = PQprepare(s.conn, st->name.c_str(), st->sql.text.c_str(), st->sql.parameters,
                             st->sql.unused.data());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) s.fail(r);
    PQclear(r);
    st->busy = true;
    ServerStatement* raw = st.get();
    s.cache.emplace(std::string(sql), std::move(st));
    return Statement(this, raw, true);
  }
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

void Database::release(ServerStatement* stmt, bool cached) {
  if (!cached) {
    delete stmt;
    return;
  }
  stmt->clear();
  std::fill(stmt->isNull.begin(), stmt->isNull.end(), 1);
  stmt->busy = false;
}

void Database::execScript(std::string_view sql) {
  ++writes_;
  if (!filePolicies_.empty() && WritesPolicies(sql)) filePolicies_.clear();
  if (server_) {
    server_->exec(TranslateScriptForServer(sql));
    return;
  }
  std::string text(sql);
  if (text.rfind("rollback", 0) != 0) refuseWriteIfDamaged();
  if (text == "begin immediate" || text == "commit") {
    // Every write begins and ends with these: kept prepared rather than parsed each time.
    prepare(text).run();
    return;
  }
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string message = err ? err : LastErrorText(db_);
    sqlite3_free(err);
    if ((sqlite3_extended_errcode(db_) & 0xff) == SQLITE_CORRUPT) refuseDamaged(message);
    throw StorageError(sqlite3_extended_errcode(db_), message);
  }
}

void Database::runControl(const std::string& sql) {
  if (server_) {
    execScript(sql);
    return;
  }
  // A savepoint of every store inside a group: kept prepared rather than parsed each time.
  ++writes_;
  prepare(sql).run();
}

std::vector<int> Database::runAll(std::vector<Statement>& statements) {
  std::vector<int> counts;
  if (statements.empty()) return counts;
  ++writes_;
  if (!server_) {
    counts.reserve(statements.size());
    for (Statement& s : statements) {
      s.run();
      counts.push_back(changes());
    }
    return counts;
  }
  std::vector<ServerStatement*> list;
  list.reserve(statements.size());
  for (Statement& s : statements) list.push_back(s.server_);
  return server_->runAfterBegin(std::move(list));
}

void Database::readAll(const std::vector<Statement*>& reads) {
  if (!server_ || reads.empty()) return;
  std::vector<ServerStatement*> list;
  list.reserve(reads.size());
  for (Statement* s : reads) list.push_back(s->server_);
  server_->runAfterBegin(std::move(list));
}

std::vector<int> Database::runAllAndCommit(std::vector<Statement>& statements) {
  if (!server_) {
    std::vector<int> counts = runAll(statements);
    execScript("commit");
    return counts;
  }
  ++writes_;
  std::vector<ServerStatement*> list;
  list.reserve(statements.size() + 1);
  for (Statement& s : statements) list.push_back(s.server_);
  list.push_back(&server_->commitStatement);
  std::vector<int> counts = server_->runAfterBegin(std::move(list));
  // As the commit through exec leaves the session.
  server_->policies.reset();
  server_->mayRepeat = false;
  server_->assertions.clear();
  counts.pop_back();
  return counts;
}

int64_t Database::lastInsertId() const {
  return server_ ? server_->lastInsertId : sqlite3_last_insert_rowid(db_);
}
int Database::changes() const {
  if (!server_) return sqlite3_changes(db_);
  server_->flush();
  return server_->changes;
}
uint64_t Database::exchanges() const { return server_ ? server_->exchanges : 0; }

void Database::keepPolicyInWrite(const std::string& property, const std::string& value) {
  if (server_ || transactionDepth_ == 0) return;
  filePolicies_.emplace_back(property, value);
}

std::optional<std::string> Database::policyInWrite(const std::string& property,
                                                   bool (*assumable)(std::string_view)) {
  if (!server_) {
    // Every store of a save asks: on a file the first answer in the transaction serves the rest.
    if (transactionDepth_ == 0) return std::nullopt;
    for (const auto& [name, value] : filePolicies_)
      if (name == property) return value;
    return std::nullopt;
  }
  if (transactionDepth_ == 0) return std::nullopt;
  ServerSession& s = *server_;
  // In a group every write goes under the policies of its begin, the assumed ones as well.
  if (s.beginPending && assumable && s.mayRepeat && s.lastPolicies && (s.writesAtBegin == writes_ || grouped_)) {
    auto it = s.lastPolicies->find(property);
    if (assumable(it == s.lastPolicies->end() ? std::string_view() : std::string_view(it->second)))
      return s.assume(property);
  }
  if (server_->beginPending) server_->runAfterBegin({});
  if (!server_->policies || (server_->policiesAt != writes_ && !grouped_)) return std::nullopt;
  auto it = server_->policies->find(property);
  return it == server_->policies->end() ? std::string() : it->second;
}
bool Database::inTransaction() const {
  if (server_) return server_->beginPending || PQtransactionStatus(server_->conn) != PQTRANS_IDLE;
  return sqlite3_get_autocommit(db_) == 0;
}
void Database::setBusyTimeout(int milliseconds) {
  if (server_)
    server_->exec("set lock_timeout = " + std::to_string(milliseconds));
  else
    sqlite3_busy_timeout(db_, milliseconds);
  busyTimeoutMs_ = milliseconds;
}

void Database::beginWrite(bool mayRepeat, std::optional<int> lockWaitMilliseconds) {
  if (server_) {
    // What was read before this transaction may be another writer's past.
    ++writes_;
    server_->beginPending = true;
    server_->policies.reset();
    server_->mayRepeat = mayRepeat;
    server_->policyChanged = false;
    server_->writesAtBegin = writes_;
    server_->assertions.clear();
    server_->lockWaitStatement.reset();
    if (lockWaitMilliseconds) {
      ServerStatement& wait = server_->lockWaitStatement.emplace();
      wait.session = server_.get();
      wait.sql.text = "set local lock_timeout = " + std::to_string(*lockWaitMilliseconds);
    }
  } else if (lockWaitMilliseconds) {
    sqlite3_busy_timeout(db_, *lockWaitMilliseconds);
    struct Restore {
      Database& db;
      ~Restore() { sqlite3_busy_timeout(db.db_, db.busyTimeoutMs_); }
    } restore{*this};
    execScript("begin immediate");
  } else {
    execScript("begin immediate");
  }
}

void Database::rollbackQuietly(const std::string& sql) {
  // What was read inside the transaction may be gone with it.
  ++writes_;
  if (server_)
    server_->execQuietly(sql);
  else
    sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

void Database::requireWritable() const {
  if (readOnly_)
    throw StorageError(SQLITE_READONLY,
                       "The project file \"" + path_ + "\" is read-only; nothing was changed.");
  refuseWriteIfDamaged();
}

// A write into a damaged file would spread the damage (a row left out of an index drops out of
// every list read through it): what the transaction wrote so far is undone, and the session
// writes nothing more.
void Database::noteDamage(const std::string& words) {
  if (damage_.empty()) damage_ = words;
}

void Database::refuseDamaged(const std::string& words) {
  noteDamage(words);
  if (db_ && sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
  refuseWriteIfDamaged();
  throw StorageError(SQLITE_CORRUPT, damage_);
}

void Database::refuseWriteIfDamaged() const {
  if (!damage_.empty())
    throw StorageError(SQLITE_CORRUPT, "The project file is damaged (" + damage_ + "); it was left as it is.");
}

// ---- Transaction -------------------------------------------------------------------------

Transaction::Transaction(Database& db, bool mayRepeat, std::optional<int> lockWaitMilliseconds)
    : db_(db), depth_(db.transactionDepth_) {
  db_.requireWritable();
  if (depth_ == 0) db_.filePolicies_.clear();
  if (depth_ == 0 && !db_.inTransaction())
    db_.beginWrite(mayRepeat, lockWaitMilliseconds);
  else if (!db_.grouped_)
    db_.runControl("savepoint tl_nested_" + std::to_string(depth_));
  ++db_.transactionDepth_;
}

Transaction::~Transaction() {
  if (done_) return;
  --db_.transactionDepth_;
  if (depth_ == 0) db_.filePolicies_.clear();
  if (db_.grouped_ && depth_ > 0) {
    // Undone with the whole group.
    db_.groupFailed_ = true;
  } else if (depth_ == 0) {
    db_.rollbackQuietly("rollback");
  } else {
    std::string name = "tl_nested_" + std::to_string(depth_);
    db_.rollbackQuietly("rollback to " + name + "; release " + name);
  }
}

void Transaction::commit() {
  if (depth_ == 0)
    db_.execScript("commit");
  else if (!db_.grouped_)  // inside a group the group's commit commits it
    db_.runControl("release tl_nested_" + std::to_string(depth_));
  done_ = true;
  --db_.transactionDepth_;
  if (depth_ == 0) db_.filePolicies_.clear();
}

// ---- WriteGroup --------------------------------------------------------------------------

WriteGroup::WriteGroup(Database& db, bool mayRepeat, std::optional<int> lockWaitMilliseconds)
    : db_(db), mayRepeat_(mayRepeat) {
  const bool inside = db_.grouped_ || db_.transactionDepth_ > 0 || db_.inTransaction();
  if (!db_.onServer()) {
    // Inside a transaction the stores are savepoints of that one already.
    if (inside) return;
    // Each store stays a savepoint of its own, so that one that fails undoes only itself.
    tx_.emplace(db_, false, lockWaitMilliseconds);
    return;
  }
  // Its stores are the outer group's.
  if (db_.grouped_) return;
  if (inside) throw StorageError(kServerFailed, "A group of writes cannot begin inside a transaction.");
  tx_.emplace(db_, mayRepeat, lockWaitMilliseconds);
  db_.grouped_ = true;
  db_.groupFailed_ = false;
  db_.groupUndo_.clear();
}

WriteGroup::~WriteGroup() {
  if (!tx_) return;
  db_.groupUndo_.clear();
  db_.grouped_ = false;
  tx_.reset();  // rolls back unless committed
}

bool WriteGroup::mustRepeat() {
  if (!mayRepeat_ || !tx_ || !db_.server_ || !db_.server_->policyChanged) return false;
  db_.grouped_ = false;
  tx_.reset();
  for (auto undo = db_.groupUndo_.rbegin(); undo != db_.groupUndo_.rend(); ++undo) (*undo)();
  db_.groupUndo_.clear();
  return true;
}

void Database::settleKey(const int64_t* key) {
  if (!server_) return;
  for (const auto& write : server_->waiting)
    if (write->keyOut == key) {
      server_->flush();
      return;
    }
}

void Database::forgetKey(const int64_t* key) {
  if (!server_) return;
  for (auto& write : server_->waiting)
    if (write->keyOut == key) write->keyOut = nullptr;
}

void Database::keepForRepeat(std::function<void()> undo) {
  if (grouped_) groupUndo_.push_back(std::move(undo));
}

void WriteGroup::commit() {
  if (!tx_) return;
  db_.grouped_ = false;
  if (db_.groupFailed_) {
    tx_.reset();
    throw StorageError(kServerFailed, "A write of the group failed; nothing of the group was written.");
  }
  tx_->commit();
  tx_.reset();
}

void WriteGroup::endAfterFailure() {
  if (!tx_) return;
  if (db_.onServer() || !db_.inTransaction()) {
    db_.grouped_ = false;
    tx_.reset();
    return;
  }
  tx_->commit();
  tx_.reset();
}

}  // namespace valdo::modeltool::storage
