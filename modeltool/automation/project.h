// What every automation object of one open project shares: the connection, and the one
// convention for failures (keep the text for GetLastError, raise com::Error(kToolError)).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "modeltool/ids.h"
#include "modeltool/progress.h"
#include "modeltool/tool_apartment.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/server.h"
#include "platform/com/error.h"

namespace valdo::modeltool {

struct Project {
  std::unique_ptr<storage::Database> db;  // null once the repository closed the project
  std::string path;
  // The user logged in through this repository object ("" when none): each repository object
  // on a file stands for one user.
  std::string loginUserId;
  std::string loginName;
  // The host's progress for the long services (none: they report nowhere).
  com::ComPtr<IToolProgress> progress;

  // Raise "No project is open." when the repository has closed this project.
  storage::Database& database() const;
};
using ProjectRef = std::shared_ptr<Project>;

// The name of the system user the tool runs as.
std::string LoginName();
// The local time now in strftime's format.
std::string LocalTimeText(const char* format);

// Keeps text as the last error and raises it with the stand-in's error number.
[[noreturn]] void RaiseToolError(std::string& lastError, std::string_view source,
                                 const std::string& text);

// Runs body under the failure convention: storage errors and raised errors become the last
// error and are raised as com::Error.
template <class F>
auto ToolCall(std::string& lastError, std::string_view source, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const storage::StorageError& e) {
    RaiseToolError(lastError, source, e.what());
  } catch (const com::Error& e) {
    lastError = e.Description().empty() ? e.what() : e.Description();
    throw;
  } catch (const std::exception& e) {
    RaiseToolError(lastError, source, e.what());
  }
}

// Runs body(db) in one write transaction of the project under the failure convention.
template <class F>
void WriteAtomically(const Project& project, std::string& lastError, std::string_view source,
                     F&& body) {
  ToolCall(lastError, source, [&] {
    storage::Database& db = project.database();
    storage::Transaction tx(db);
    body(db);
    tx.commit();
  });
}

// The guard of every write through the tool's objects (security/user_security.h): with user
// security on, somebody must be logged in and no other user may hold a lock on these GUIDs.
void GuardWrite(const Project& project, storage::Database& db,
                const std::vector<std::string>& guids);
// The same with the GUIDs found only when security is on.
void GuardWriteOf(const Project& project, storage::Database& db,
                  const std::function<std::vector<std::string>()>& guids);

// One write transaction of body(db), committed. On a server it may take the security policies
// as the previous write read them, so that it goes in one exchange with its begin: when they
// changed, nothing was written, and it runs once more, after again(), reading them. Inside
// another transaction or group, that one runs again if any.
template <class F, class G>
void WriteRepeatably(storage::Database& db, F&& body, G&& again) {
  for (bool mayRepeat = db.onServer() && !db.inTransaction();; mayRepeat = false) {
    try {
      storage::Transaction tx(db, mayRepeat);
      body(db);
      tx.commit();
      return;
    } catch (const storage::StorageError& e) {
      if (!mayRepeat || e.code() != storage::kServerPolicyChanged) throw;
      again();
    }
  }
}

// WriteAtomically behind the guard of the given GUIDs; body only writes, so it may run again.
template <class F>
void GuardedWrite(const Project& project, std::string& lastError, std::string_view source,
                  const std::vector<std::string>& guids, F&& body) {
  ToolCall(lastError, source, [&] {
    WriteRepeatably(
        project.database(),
        [&](storage::Database& db) {
          GuardWrite(project, db, guids);
          body(db);
        },
        [] {});
  });
}

// ApplyUserLock / ReleaseUserLock of an element, package or diagram (entityType "Element",
// "Package", "Diagram"): true when done; false with the reason kept as the last error (the
// tool's lock calls answer, they do not raise).
bool ApplyUserLockOf(const Project& project, std::string& lastError, const std::string& guid,
                     const char* entityType);
bool ReleaseUserLockOf(const Project& project, std::string& lastError, const std::string& guid);

}  // namespace valdo::modeltool
