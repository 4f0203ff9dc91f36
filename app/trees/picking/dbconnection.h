// DbConnection: the direct reader's database connection (CAccesser), standing for the
// platform's command and record-set objects: statements with one bound integer "param1"
// (written "?" in the text), rows read forward only. A failure raises DbError with the
// database's text. One thread uses a connection at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dorvane {

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DbStatement {
 public:
  virtual ~DbStatement() = default;
  // The statement's one integer parameter, "param1".
  virtual void BindParam1(int32_t value) = 0;
  // The next row; false at the end.
  virtual bool Step() = 0;
  virtual bool IsNull(int column) const = 0;
  virtual std::string Text(int column) const = 0;
  virtual int32_t Int(int column) const = 0;
};

class DbConnection {
 public:
  virtual ~DbConnection() = default;
  virtual std::unique_ptr<DbStatement> Prepare(std::string_view sql) = 0;
};

// An SQLite database: a file, or ":memory:". Raises DbError.
std::unique_ptr<DbConnection> OpenSqliteConnection(const std::string& path);

// The connection a connection string names: a repository on a PostgreSQL server. A Jet
// project file cannot be opened on this system, nor a server of another kind: both raise
// DbError with a clear text, as does a server that cannot be reached (never with the password).
std::unique_ptr<DbConnection> OpenRepositoryConnection(const std::string& connectionString);

}  // namespace dorvane
