// LockFunctions: user locks (t_seclocks) on requirements, packages and project options, and the
// nesting count per GUID that lets nested operations of the library lock an entity once and
// release it once.
//
// The count map is module state, one per process; it does not exist before the first project
// open (ResetLockCounts), and the four count functions raise until then (their callers'
// handlers report it). Every other function handles its own failures: it writes its error
// line and answers false, 0 or "Unspecified". GUIDs and user texts enter SQL escaped.
// Reads the open project's security state from Globals() (UserSecurityEnabled, LoginUserID).
// Used on the library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly::LockFunctions {

// Entity kinds of SetSecurityLock.
enum LockKind : int32_t { LockElement = 1, LockPackage = 2, LockDiagram = 3 };

void ResetLockCounts();
int16_t GetLockCount(const std::string& guid);
// A count of 0 removes the entry.
void SetLockCount(const std::string& guid, int16_t count);
// True when the request is settled by the count alone: the caller must not call the tool.
bool CheckLockCountStatus(bool lock, const std::string& guid);

// Takes (lock) or releases the login user's lock on the tool's element, package or diagram
// (kind); true when the lock is held or released. Always true with user security off.
bool SetSecurityLock(bool lock, int32_t kind, valdo::com::IDispatch* object);

// 0 not locked, 2 held by the login user, 3 held by another user (LockStatus).
int16_t GetSecurityLockStatus(const std::string& guid);
// "<FirstName> <SurName>" of the holder, "Unspecified" when there is none.
std::string GetSecurityLockedUser(const std::string& guid);

// The holder a lock row of a project without user security names: the repository's instance
// identity (InstanceGUID), so that two instances of one login user tell their rows apart. Rows
// written under a login name (older versions) count as another holder's.
std::string NoSecurityLockHolder();

// The lock row of a project without user security, written through the tool's SQL calls under
// NoSecurityLockHolder(). A lock is refused while any "Element" row of the GUID exists; a
// release removes only this instance's row and is refused for another holder's.
bool SetSecurityLockWithNoSecurityProject(bool lock, const std::string& guid);
// The same over the direct connection, where any row of the GUID refuses a lock; the test and
// the write are one transaction.
bool SetSecurityLockWithNoSecurityProjectConn(bool lock, const std::string& guid);

}  // namespace tessaly::LockFunctions
