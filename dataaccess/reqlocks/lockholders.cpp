/*
 * Keeps one row per element GUID in tl_lockholders, saying which process, and on a server which
 * session, holds its exclusive lock. ThisHolder describes the running process. RecordHolder stores
 * that description, FindHolder reads it back, and HolderIsGone compares it with the process table
 * or the server's session list. TakeOverFrom then swaps a dead holder's row for a new one, and
 * ForgetHolder deletes the caller's own. Reading and forgetting treat a missing table as no row;
 * RecordHolder creates it.
 */
#include "reqlocks/lockholders.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "modeltool/repository.h"

namespace tessaly {
namespace {

// The same text serves the file and the server; the stand-in's schema makes the table for new
// projects, a lock made in an older one makes it at its first take.
constexpr const char* kCreateTable =
    "create table if not exists tl_lockholders (ElementGUID text not null primary key, UserName text, "
    "Machine text, ProcessID integer, ProcessStart text, BackendPID integer, BackendStart text)";

// A file that can't be opened gives an empty line, which ProcessStart relies on for a process that
// has ended.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string MachineName() {
  // The size passed leaves the last byte zero, so even a name cut off at the limit stays
  // terminated.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// The process's start as the kernel keeps it (the 22nd field of its stat line, after the
// name in parentheses, which may hold blanks); empty when it does not run.
std::string ProcessStart(int64_t pid) {
  const std::string stat = FirstLine("/proc/" + std::to_string(pid) + "/stat");
  // Searches from the end because the process name may itself contain a closing parenthesis.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // The first field after the name is number 3, the state, so counting starts there. For "4711 (my
  // prog) S 1 ..." i=3 reads "S", i=4 reads "1" and i=22 reads the start ticks.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    // Ticks count from boot, so the boot ID in front keeps equal ticks of two boots apart.
    if (i == 22) return FirstLine("/proc/sys/kernel/random/boot_id") + "/" + field;
  }
  return {};
}

// Both the table's name and a "not there" wording of SQLite or PostgreSQL must occur; other
// database errors are rethrown by the callers.
bool MissingTable(const valdo::com::Error& e) {
  const std::string text = e.what();
  return text.find("tl_lockholders") != std::string::npos &&
         (text.find("no such table") != std::string::npos || text.find("does not exist") != std::string::npos);
}

// ElementGUID is the primary key, so both callers delete the old row first, in the same
// transaction.
void Insert(DbConnection& connection, const std::string& guid, const LockHolder& h) {
  connection.Execute(
      "insert into tl_lockholders (ElementGUID, UserName, Machine, ProcessID, ProcessStart, BackendPID, BackendStart) "
      "values (?, ?, ?, ?, ?, ?, ?)",
      {guid, h.user, h.machine, h.process, h.processStart, h.backend, h.backendStart});
}

}  // namespace

LockHolder ThisHolder(const std::string& user, bool onServer) {
  LockHolder h;
  h.user = user;
  h.machine = MachineName();
  h.process = ::getpid();
  h.processStart = ProcessStart(h.process);
  if (onServer) {
    // The tool's own session lives as long as this process has the project open.
    const std::string sql = "select pid, cast(backend_start as text) from pg_stat_activity where pid = pg_backend_pid()";
    try {
      // Asked through the tool's repository, since pg_backend_pid() names the session that runs
      // the query.
      GlobalFunctions::QueryResult result = GlobalFunctions::LoadQueryResult(Repository().SQLQuery(sql), sql);
      pugi::xml_node row = result.Data().first_child();
      h.backend = std::atoll(row.first_child().text().get());
      h.backendStart = row.first_child().next_sibling().text().get();
    } catch (...) {
      // Without a session to name, the lock is never taken for gone.
    }
  }
  return h;
}

std::optional<LockHolder> FindHolder(DbConnection& connection, const std::string& guid) {
  try {
    DbConnection::Recordset rows = connection.Open(
        "select UserName, Machine, ProcessID, ProcessStart, BackendPID, BackendStart from tl_lockholders "
        "where ElementGUID = ?",
        {guid});
    if (!rows.Next()) return std::nullopt;
    LockHolder h;
    h.user = rows.Text(0);
    h.machine = rows.Text(1);
    h.process = std::atoll(rows.Text(2).c_str());
    h.processStart = rows.Text(3);
    h.backend = std::atoll(rows.Text(4).c_str());
    h.backendStart = rows.Text(5);
    return h;
  } catch (const valdo::com::Error& e) {
    if (MissingTable(e)) return std::nullopt;
    throw;
  }
}

bool HolderIsGone(DbConnection& connection, const LockHolder& holder) {
  if (connection.OnServer()) {
    if (holder.backend == 0 || holder.backendStart.empty()) return false;
    DbConnection::Recordset rows = connection.Open(
        "select count(*) from pg_stat_activity where pid = ? and cast(backend_start as text) = ?",
        {holder.backend, holder.backendStart});
    // Pid and start must both match, so a new session that got an old pid doesn't pass for the
    // holder.
    return rows.Next() && rows.Text(0) == "0";
  }
  if (holder.machine.empty() || holder.machine != MachineName() || holder.process <= 0 || holder.processStart.empty())
    return false;
  // An ended process gives an empty start and a reused process ID a different one; both differ
  // from the recorded start and count as gone.
  return ProcessStart(holder.process) != holder.processStart;
}

void RecordHolder(DbConnection& connection, const std::string& guid, const LockHolder& holder) {
  auto record = [&] {
    DbTransaction transaction(connection);
    connection.Execute("delete from tl_lockholders where ElementGUID = ?", {guid});
    Insert(connection, guid, holder);
    transaction.Commit();
  };
  try {
    record();
  } catch (const valdo::com::Error& e) {
    if (!MissingTable(e)) throw;
    // The failed attempt's transaction object is already destroyed here, and the second attempt
    // opens its own.
    connection.Execute(kCreateTable);
    record();
  }
}

bool TakeOverFrom(DbConnection& connection, const std::string& guid, const LockHolder& gone, const LockHolder& me) {
  DbTransaction transaction(connection);
  // The delete matches the holder as it was read, so of two processes taking over the same row,
  // one gets count 1 and the other 0. The loser leaves without inserting.
  const int taken = connection.Execute(
      "delete from tl_lockholders where ElementGUID = ? and ProcessID = ? and ProcessStart = ? and BackendPID = ? and "
      "coalesce(BackendStart, '') = ?",
      {guid, gone.process, gone.processStart, gone.backend, gone.backendStart});
  if (taken != 1) return false;
  Insert(connection, guid, me);
  transaction.Commit();
  return true;
}

void ForgetHolder(DbConnection& connection, const std::string& guid, const LockHolder& me) {
  try {
    // The session isn't compared, so callers may pass a holder built without one.
    connection.Execute("delete from tl_lockholders where ElementGUID = ? and ProcessID = ? and ProcessStart = ?",
                       {guid, me.process, me.processStart});
  } catch (const valdo::com::Error& e) {
    if (!MissingTable(e)) throw;
  }
}

}  // namespace tessaly
