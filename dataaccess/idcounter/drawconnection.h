// The connection a counter draw runs its read-and-write transaction on: the open project's
// direct connection, else a connection of its own to the project file when the project is an
// SQLite file, else none (a server repository: the tool's SQL calls then, without a lock).
#pragma once

#include <memory>

namespace tessaly {

class DbConnection;

class DrawConnection {
 public:
  DrawConnection();
  ~DrawConnection();
  DrawConnection(const DrawConnection&) = delete;
  DrawConnection& operator=(const DrawConnection&) = delete;

  DbConnection* get() const { return connection_; }

 private:
  std::unique_ptr<DbConnection> own_;
  DbConnection* connection_ = nullptr;
};

}  // namespace tessaly
