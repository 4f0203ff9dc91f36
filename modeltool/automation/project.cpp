/*
 * Gives the automation objects their shared services: access to the open database, user and time
 * text, and the keeping of error texts. The write guards hand the project's login to the security
 * functions, and so do the lock calls, which run in a transaction and turn failures into false
 * with a kept reason.
 */
#include "project.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "user_security.h"

namespace valdo::modeltool {

storage::Database& Project::database() const {
  if (!db) throw com::Error(kToolError, "No project is open.", "TL.Repository");
  return *db;
}

std::string LoginName() {
  // Uses the effective user; a process whose user has no account entry falls back to USER, and to
  // an empty name without that.
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

std::string LocalTimeText(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The formatted text must fit in 63 characters plus its terminator.
  char buf[64];
  std::strftime(buf, sizeof buf, format, &local);
  return buf;
}

void RaiseToolError(std::string& lastError, std::string_view source, const std::string& text) {
  lastError = text;
  throw com::Error(kToolError, text, std::string(source));
}

void GuardWrite(const Project& project, storage::Database& db,
                const std::vector<std::string>& guids) {
  security::CheckWriteAllowed(db, guids, project.loginUserId);
}

void GuardWriteOf(const Project& project, storage::Database& db,
                  const std::function<std::vector<std::string>()>& guids) {
  security::CheckWriteAllowedOf(db, guids, project.loginUserId);
}

namespace {

template <class F>
bool AnswerLockCall(const Project& project, std::string& lastError, const std::string& guid, F&& body) {
  try {
    // Fetched inside the try so that a closed project also answers false instead of raising.
    storage::Database& db = project.database();
    if (guid.empty()) throw com::Error(kToolError, "The object is not stored yet; call Update first.");
    storage::Transaction tx(db);
    body(db);
    tx.commit();
    // The old error text is cleared only after the commit, so a failing commit still reports its
    // own reason and gives false.
    lastError.clear();
    return true;
  } catch (const com::Error& e) {
    lastError = e.Description().empty() ? e.what() : e.Description();
  } catch (const std::exception& e) {
    lastError = e.what();
  }
  return false;
}

}  // namespace

bool ApplyUserLockOf(const Project& project, std::string& lastError, const std::string& guid,
                     const char* entityType) {
  return AnswerLockCall(project, lastError, guid, [&](storage::Database& db) {
    security::ApplyUserLock(db, guid, entityType, project.loginUserId);
  });
}

bool ReleaseUserLockOf(const Project& project, std::string& lastError, const std::string& guid) {
  return AnswerLockCall(project, lastError, guid, [&](storage::Database& db) {
    security::ReleaseUserLock(db, guid, project.loginUserId);
  });
}

}  // namespace valdo::modeltool
