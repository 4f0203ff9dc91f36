// DocumentConnection: the direct database connection the baseline accessor runs its
// statements on, beside the modelling tool's own connection to the same repository.
//
// It stands for the platform's database objects: one open connection, statements with bound
// parameters (texts and one binary value), rows answered whole. A failure raises
// DocumentDatabaseError with the database's error collection (its descriptions, first the
// main one) and a result code. SQLite project files are opened here, and repositories on a
// PostgreSQL server through the stand-in's storage layer; any other kind is refused with a
// clear text. One thread uses a connection at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

class DocumentDatabaseError : public std::runtime_error {
 public:
  // code: a result code of the platform's kind (E_FAIL for a database's own errors).
  DocumentDatabaseError(int32_t code, std::vector<std::string> descriptions, const std::string& what);
  int32_t code() const { return code_; }
  // The connection's error collection; empty for a failure outside the database.
  const std::vector<std::string>& descriptions() const { return descriptions_; }

 private:
  int32_t code_;
  std::vector<std::string> descriptions_;
};

// A bound parameter: a text, or bytes stored as a binary value. The view must outlive the call.
struct DocumentParameter {
  enum class Kind { Text, Binary };
  Kind kind = Kind::Text;
  std::string_view data;
  static DocumentParameter Text(std::string_view t) { return {Kind::Text, t}; }
  static DocumentParameter Binary(std::string_view b) { return {Kind::Binary, b}; }
};

// One answered row: each column's bytes, nothing for NULL.
using DocumentRow = std::vector<std::optional<std::string>>;

class DocumentConnection {
 public:
  virtual ~DocumentConnection() = default;
  // Runs one statement; answers at most maxRows rows (0: none are read).
  virtual std::vector<DocumentRow> Run(std::string_view sql, const std::vector<DocumentParameter>& parameters,
                                       size_t maxRows) = 0;
  // Closes the connection; raises when the database reports a failure (callers may ignore it).
  virtual void Close() = 0;
};

// Opens the SQLite project file at path (never creating one), waiting up to timeoutSeconds for
// another connection's lock; the file's journal mode stays as it is. Raises with a clear text for
// a missing file or one that is no SQLite database (a Jet project file).
std::unique_ptr<DocumentConnection> OpenProjectFileConnection(const std::string& path, int timeoutSeconds);

// Opens a server repository from the database connection string that follows "Connect=" in the
// tool's server project string, waiting up to timeoutSeconds for another writer's lock. Raises
// with a clear text naming the server and database (never the password) when it cannot be
// reached or holds no project, and for a server of another kind than PostgreSQL.
std::unique_ptr<DocumentConnection> OpenServerConnection(const std::string& connectionString, int timeoutSeconds);

}  // namespace dorvane
