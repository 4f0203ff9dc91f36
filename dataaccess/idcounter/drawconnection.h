// The connection a counter draw runs its read-and-write transaction on: the open project's
// direct connection, else one to the project's SQLite file (kept while the project is open) or a
// connection of its own to its PostgreSQL database, else none (another server kind, or one that cannot be reached: the tool's SQL
// calls then, without a lock; or a save's batch is open: the tool's SQL calls inside it, under
// the writer lock the batch holds).
#pragma once

#include <chrono>
#include <memory>

namespace tessaly {

class DbConnection;

// How long a draw waits for another writer's write lock on a project file or database before it fails: a
// loaded machine may hold a writer back for seconds, and a number must not be lost for that.
inline constexpr std::chrono::seconds kDrawWriterWait{60};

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
