// Requirement: the exclusive lock, the security (user) lock and the version-control lock.
#include "connection/dbconnection.h"
#include "elementlist/elementlist.h"
#include "idcounter/drawconnection.h"
#include "idmap/idfuctory.h"
#include "lock/lockfunctions.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "package/treeobjects.h"
#include "reqlocks/lockholders.h"
#include "requirement/requirement.h"
#include "tessaly/locks.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The exclusive lock's mark, the first item of the element's style; part of the file format.
constexpr std::string_view kLockedTrue = "Locked=true;";
constexpr std::string_view kLockedFalse = "Locked=false;";

// Each search starts again at the front, so an item formed by joining the text around an erased
// one goes too. The item must not be empty, or the loop would not end.
std::string WithoutAll(std::string text, std::string_view item) {
  for (size_t at; (at = text.find(item)) != std::string::npos;) text.erase(at, item.size());
  return text;
}

std::string StyleOf(DbConnection& connection, int32_t toolId) {
  DbConnection::Recordset rows = connection.Open("select Style from t_object where Object_ID = ?", {int64_t{toolId}});
  // An element without a row reads as an empty style, hence as not marked.
  return rows.Next() ? rows.Text(0) : std::string();
}

// The style is bound, never spliced: a style text may hold apostrophes.
void WriteStyle(DbConnection& connection, int32_t toolId, const std::string& style) {
  DbTransaction transaction(connection);
  connection.Execute("update t_object set Style = ? where Object_ID = ?", {style, int64_t{toolId}});
  transaction.Commit();
}

// The login user, as far as the holder row goes; none without a manager.
std::string HolderUser() {
  TLManager* manager = Globals().ActiveManager;
  return manager ? manager->GetLoginUserName() : std::string();
}

// The bookkeeping of who holds a lock never decides a lock on its own failure: the lock then
// works as it did before there was any (and is never taken over).
template <class F>
bool KeepingHolders(const char* what, F&& body) {
  // A caught failure answers false. The take-over reads that as "not taken", while recording and
  // giving back ignore it.
  try {
    return body();
  } catch (const std::exception& e) {
    TraceLog(std::string("Requirement::SetExclusiveLock holder ") + what + " [" + e.what() + "]");
    return false;
  }
}

}  // namespace

// Works in one of three modes chosen by the global switches: report the security lock, set the
// security lock, or set the exclusive mark with its holder row. For a lock request, true means
// that the lock is held; a caught failure answers false.
bool Requirement::SetExclusiveLock(bool value) {
  return Guard(Handler{"Requirement::SetExclusiveLock"}, false, [&] {
    const int32_t toolId = ToolKeyOf(TLAID);
    // The element is fetched anew and refreshed so that the GUID and the locked flag below don't
    // come from an older copy.
    Element.Reset();
    Element = Repository().GetElementByID(toolId);
    if (!Element) Raise(kErrObjectNotSet);
    Element->Refresh();
    const GlobalVariables& g = Globals();
    bool result = false;
    if (g.UserSecurityEnabled && g.RequireLockFlag) {
      // Nothing is set or released in this mode, whatever the input; the answer is whether the
      // login user holds the security lock.
      result = LockFunctions::GetSecurityLockStatus(Element->get_ElementGUID()) == LockStatusLoginUser;
    } else if (g.UserSecurityEnabled) {
      result = LockFunctions::SetSecurityLock(value, LockFunctions::LockElement, Element.Get());
    } else {
      // A request settled by the lock count ends here, before the style, the tool's flag or the
      // holder row is touched.
      if (LockFunctions::CheckLockCountStatus(value, GUID)) return true;
      DbConnection* direct = g.DirectConnection.get();
      // A Jet connection would refresh its read cache here; project files here are SQLite.
      const std::string style = direct ? StyleOf(*direct, toolId) : std::string();
      // With a direct connection the style text decides, otherwise the tool's flag.
      const bool marked = direct ? style.find(kLockedTrue) != std::string::npos : Element->get_Locked();
      // Connection for the holder rows, separate from the direct one. It may be empty, hence the
      // tests of get(); a lock taken then has no row recorded and can't be taken over through one.
      DrawConnection holders;
      if (value) {
        // An existing mark refuses the lock at first, whoever set it; only the take-over below can
        // turn that into success.
        result = !marked;
        if (result) {
          // The new mark goes in front and its opposite is removed: "Locked=false;X=1;" becomes
          // "Locked=true;X=1;".
          if (direct) WriteStyle(*direct, toolId, std::string(kLockedTrue) + WithoutAll(style, kLockedFalse));
          Element->put_Locked(true);
          if (holders.get()) KeepingHolders("record", [&] {
            RecordHolder(*holders.get(), GUID, ThisHolder(HolderUser(), holders.get()->OnServer()));
            return true;
          });
        } else if (holders.get()) {
          // A mark left by an editor whose program has gone is free; a lasting one (no holder) is not.
          result = KeepingHolders("take over", [&] {
            // The steps depend on each other: no row means a lasting lock, a living holder keeps
            // its lock, and TakeOverFrom settles a race between two takers. The mark itself is
            // already set, so neither style nor flag is written again.
            DbConnection& c = *holders.get();
            std::optional<LockHolder> holder = FindHolder(c, GUID);
            return holder && HolderIsGone(c, *holder) &&
                   TakeOverFrom(c, GUID, *holder, ThisHolder(HolderUser(), c.OnServer()));
          });
          // IsLocked has to be cleared after a take-over because the release below skips removing
          // the mark while it is set.
          if (result) {
            TraceLog("Requirement::SetExclusiveLock req guid =[" + GUID + "] taken over from a holder that is gone");
            // The mark was the gone editor's, not a lasting lock of the requirement.
            IsLocked = false;
          }
        }
        // A refused lock also resets the count to 0.
        LockFunctions::SetLockCount(GUID, result ? 1 : 0);
      } else {
        // With IsLocked set, the mark stays in the style and the tool, yet the release still
        // answers true and clears the count.
        if (!IsLocked) {
          if (direct) WriteStyle(*direct, toolId, std::string(kLockedFalse) + WithoutAll(style, kLockedTrue));
          Element->put_Locked(false);
        }
        // A lasting mark stays without a holder: nobody takes it over.
        if (holders.get()) KeepingHolders("give back", [&] {
          // ForgetHolder compares the process and its start, so no user is needed and the session
          // query is spared.
          ForgetHolder(*holders.get(), GUID, ThisHolder(std::string(), false));
          return true;
        });
        result = true;
        LockFunctions::SetLockCount(GUID, 0);
      }
    }
    using GlobalFunctions::BoolToString;
    TraceLog("Requirement::SetExclusiveLock req guid =[" + GUID + "] input=[" + BoolToString(value) + "] sec=[" +
             BoolToString(g.UserSecurityEnabled) + "] result=[" + BoolToString(result) + "] inner status=[" +
             std::to_string(LockFunctions::GetLockCount(GUID)) + "]");
    return result;
  });
}

bool Requirement::GetEnableUserSecurity() { return Globals().UserSecurityEnabled; }

// The answer comes from the parent package. A failure, such as a package that can't be found,
// answers true, so the requirement counts as locked when the check can't be made.
bool Requirement::GetIsLockByVersionControl() {
  LastError_.Clear();
  return Guard(Handler{"Requirement::GetIsLockByVersionControl", &LastError_}, true, [&] {
    com::ComPtr<com::IDispatch> package =
        DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, ParentPackageToolID));
    if (!package) Raise(kErrObjectNotSet);
    const bool locked = valdo::com::CallMethod(package.Get(), "GetIsLockByVersionControl").ToBool();
    // The package's reason of a failed check is the requirement's.
    if (locked) LastError_.Set(valdo::com::CallMethod(package.Get(), "GetLastError").ToString());
    return locked;
  });
}

int16_t Requirement::GetSecurityLockStatus() {
  return Guard(Handler{"Requirement::GetSecurityLockStatus"}, int16_t{LockStatusNone}, [&] {
    const GlobalVariables& g = Globals();
    // Both switches must be on; otherwise no status is looked up.
    if (!g.UserSecurityEnabled || !g.RequireLockFlag) return int16_t{LockStatusNone};
    int16_t status = LockFunctions::GetSecurityLockStatus(GUID);
    TraceLog("Requirement::GetSecurityLockStatus [" + std::to_string(status) + "]");
    return status;
  });
}

std::string Requirement::GetSecurityLockedUser() {
  return Guard(Handler{"Requirement::GetSecurityLockedUser"}, std::string(), [&] {
    const GlobalVariables& g = Globals();
    // Same condition as in GetSecurityLockStatus, so no user is named where that method reports no
    // lock.
    if (!g.UserSecurityEnabled || !g.RequireLockFlag) return std::string();
    std::string user = LockFunctions::GetSecurityLockedUser(GUID);
    TraceLog("Requirement::GetSecurityLockedUser [" + user + "]");
    return user;
  });
}

// Changes this requirement first, then its children recursively. Answers 0 when done, 1 when
// another user holds this lock (LastError_ then holds the user), 2 when a child was refused and 3
// on an error. Nothing is rolled back: after a 2, this requirement's own change stands.
int16_t Requirement::ChangeSecurityLock(bool bLock, bool bIncludeChildPackage) {
  return Guard(Handler{"Requirement::ChangeSecurityLock", &LastError_}, int16_t{3}, [&] {
    const int16_t status = LockFunctions::GetSecurityLockStatus(GUID);
    if (status == LockStatusOtherUser) {
      LastError_.Set(LockFunctions::GetSecurityLockedUser(GUID));
      return int16_t{1};
    }
    if (!Element) Element = Repository().GetElementByGuid(GUID);
    if (!Element) Raise(kErrObjectNotSet);
    bool done = true;
    // Releasing a lock the login user doesn't hold calls nothing and counts as done, so the
    // children are still visited.
    if (bLock)
      done = Element->ApplyUserLock();
    else if (status == LockStatusLoginUser)
      done = Element->ReleaseUserLock();
    if (!done) {
      LastError_.Set(Element->GetLastError());
      return int16_t{3};
    }
    LastError_.Clear();
    int16_t result = 0;
    std::string reasons;
    // Folds a child's answer into this one's. If child A answers 1 and child B answers 0, the
    // reasons become a line break and "A", and the result is 2.
    auto take = [&](int16_t answer, const std::string& name, const std::string& childError) {
      if (answer == 1) {
        reasons += "\r\n" + name;
        result = 2;
      } else if (answer == 2) {
        reasons += "\r\n" + childError;
        result = 2;
      } else if (answer == 3) {
        reasons = childError;
        result = 3;
      }
    };
    ForEachChild(
        ChildListOrRaise(),
        [&](Requirement& r) {
          // The child leaves its own reasons in its last error, which is read right after the
          // call.
          int16_t answer = r.ChangeSecurityLock(bLock, bIncludeChildPackage);
          take(answer, r.get_Name(), r.GetLastError());
        },
        [&](Package& p) {
          // Skipped packages add neither a reason nor a result.
          if (!bIncludeChildPackage) return;
          auto* self = static_cast<_Package*>(&p);
          // Called by name through the dispatch interface; the answer uses the same codes as a
          // requirement's.
          int16_t answer = valdo::com::CallMethod(self, "ChangeSecurityLock",
                                                  {com::Variant(bLock), com::Variant(bIncludeChildPackage)})
                               .ToInt16();
          take(answer, p.get_Name(), p.GetLastError());
        });
    // Replaces the earlier clear with the children's reasons, an empty text when none reported
    // any.
    LastError_.Set(reasons);
    return result;
  });
}

// Whether children may be added or deleted here. A failure answers false, even with user security
// off, since the element is resolved before that switch is read.
bool Requirement::IsCanAddDelChildBySecurity() {
  return Guard(Handler{"Requirement::IsCanAddDelChildBySecurity"}, false, [&] {
    tool::IElement& element = ToolElement();
    const GlobalVariables& g = Globals();
    if (!g.UserSecurityEnabled) return true;
    com::ComPtr<tool::IPackage> holder = Repository().GetPackageByID(element.get_PackageID());
    if (!holder) Raise(kErrObjectNotSet);
    if (g.RequireLockFlag) {
      // In this mode the login user must hold both locks, the element's and that of the package
      // containing it.
      if (LockFunctions::GetSecurityLockStatus(element.get_ElementGUID()) != LockStatusLoginUser) return false;
      return LockFunctions::GetSecurityLockStatus(holder->get_PackageGUID()) == LockStatusLoginUser;
    }
    // Without required locks, the package's locked flag decides; a package without an element
    // counts as unlocked.
    com::ComPtr<tool::IElement> holderElement = holder->get_Element();
    return !(holderElement && holderElement->get_Locked());
  });
}

}  // namespace tessaly
