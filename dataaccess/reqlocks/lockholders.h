// Who holds an exclusive lock: a row of the library's own table tl_lockholders beside the mark
// ("Locked=true;" and the tool's flag), naming the user, the machine, the process and its start
// and, on a server, the tool's session of that process. A mark whose holder is gone (its
// process no longer runs, its session is no longer on the server) is free to be taken over; a
// mark without a row (a lasting lock, or one made before the table) never is. The tool knows
// nothing of the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessaly {

class DbConnection;

struct LockHolder {
  std::string user;
  std::string machine;
  int64_t process = 0;
  std::string processStart;  // "<boot id>/<start in clock ticks after the boot>"
  int64_t backend = 0;       // on a server: the tool's session of the process
  std::string backendStart;
};

// This process as the holder of a lock of the open project.
LockHolder ThisHolder(const std::string& user, bool onServer);

// The holder row of the element; none when there is none (or no table yet).
std::optional<LockHolder> FindHolder(DbConnection& connection, const std::string& guid);

// A holder is gone when, on a server, its session is not on the server any more; on a file
// project, when it is of this machine and its process with that start no longer runs (a
// holder on another machine is never taken for gone).
bool HolderIsGone(DbConnection& connection, const LockHolder& holder);

// Records the holder of a lock just taken (in place of any row of the element).
void RecordHolder(DbConnection& connection, const std::string& guid, const LockHolder& holder);

// Replaces the gone holder's row with this one's; false when another took it over first.
bool TakeOverFrom(DbConnection& connection, const std::string& guid, const LockHolder& gone, const LockHolder& me);

// Removes the element's row when it names this holder.
void ForgetHolder(DbConnection& connection, const std::string& guid, const LockHolder& me);

}  // namespace tessaly
