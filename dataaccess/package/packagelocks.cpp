// Package: the lock questions the user interface asks before a package or its contents may
// change: version control above the package, the exclusive (user) lock and the security lock
// of the package and its subtree.
#include "lock/lockfunctions.h"
#include "manager/globalvariables.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "platform/win/tick_count.h"
#include "tessaly/elementlist.h"

namespace tessaly {

namespace tool = valdo::modeltool;
using GlobalFunctions::BoolToString;

namespace {

// How long one answer of the version-control check stands.
constexpr uint32_t kVersionControlRecheckMs = 10000;

uint32_t SystemTicks() { return valdo::win::GetTickCount(); }
uint32_t (*g_tickSource)() = &SystemTicks;

// The tool's statuses of a controlled package that may be changed.
bool StatusAllowsChange(int32_t status) { return status == 2 || status == 6; }

}  // namespace

// A null source restores the system tick count.
void Package::SetTickSourceForTests(uint32_t (*source)()) { g_tickSource = source ? source : &SystemTicks; }

// Answers from memory where it can, and otherwise walks from this package up to the nearest
// controlled one, itself included, whose status decides. A failure answers true, so a change is
// refused when the state is unknown.
bool Package::GetIsLockByVersionControl() {
  com::ComPtr<tool::IPackage> examined;
  // The hook reads examined, which is declared outside the guarded body so that the package where
  // the walk stopped is still at hand after a failure.
  FailureHook hook = [&](const Failure&) {
    if (examined) {
      std::string toolText;
      // This runs under a guard of its own, because a tool that has just failed may fail again
      // when asked for its error text.
      GuardStep(Handler{"Package::GetIsLockByVersionControl"}, [&] { toolText = examined->GetLastError(); });
      TraceLog("Package::GetIsLockByVersionControl ErrHandler [" + toolText + "]");
    }
    // A check that failed refuses as a lock does, in the words of a lost connection when one
    // was lost.
    m_LastError.Set(RefusalAfterLoss("MSG:621"));
    // When the failure came after the tick was stored, the calls of the next ten seconds answer
    // locked from this field.
    m_VCLocked = true;
  };
  return Guard(
      Handler{"Package::GetIsLockByVersionControl", &m_LastError}, true,
      [&] {
        // Once no controlled package was found above, the answer stays false without a walk until
        // the manager reports a changed count. Without an active manager the timed check below
        // decides.
        if (!m_VCControlled) {
          TLManager* manager = Globals().ActiveManager;
          if (manager && !manager->IsVersionControlCountChanged()) return false;
        }
        uint32_t now = g_tickSource();
        // Unsigned subtraction stays right when the tick count wraps: with a last check at
        // 4294967000 and now at 500 the difference is 796, so the remembered answer still stands.
        if (m_VCChecked && now - m_VCCheckTick < kVersionControlRecheckMs) return m_VCLocked;
        // Tick and flag are set before the tool is asked, so a failing check is also paced and not
        // repeated at every call.
        m_VCCheckTick = now;
        m_VCChecked = true;

        com::ComPtr<tool::IPackage> controlled;
        examined = Repository().GetPackageByGuid(m_GUID);
        for (int depth = 0; examined; ++depth) {
          // A loop in the parent chain ends as an overflow error, which the hook turns into a
          // locked answer.
          if (depth >= kMaxTreeDepth) Raise(kErrOverflow);
          if (examined->get_IsControlled()) {
            controlled = examined;
            break;
          }
          int32_t parent = examined->get_ParentID();
          examined = parent == 0 ? com::ComPtr<tool::IPackage>() : Repository().GetPackageByID(parent);
        }
        if (!controlled) {
          TraceLog("Package::GetIsLockByVersionControl Not Version Controlled");
          m_VCLocked = false;
          // This opens the shortcut at the top of the check for later calls.
          m_VCControlled = false;
          return false;
        }
        m_VCLocked = true;
        m_VCControlled = true;
        int32_t status = controlled->get_VersionControlStatus();
        TraceLog("Package::GetIsLockByVersionControl [" + std::to_string(status) + "]");
        if (StatusAllowsChange(status)) {
          m_VCLocked = false;
          return false;
        }
        return true;
      },
      hook);
}

bool Package::SetExclusiveLock(bool Value) {
  return Guard(Handler{"Package::SetExclusiveLock"}, false, [&] {
    GlobalVariables& g = Globals();
    // The held package is dropped first, so the lock works on one fetched anew and no old pointer
    // remains if the fetch fails.
    m_TLPackage.Reset();
    m_TLPackage = Repository().GetPackageByGuid(m_GUID);
    if (!m_TLPackage) Raise(kErrObjectNotSet);
    // When locks are required, nothing is taken or released here: the answer is whether the status
    // is already 2, and Value only reaches the log. Otherwise Value is passed on to set the lock.
    bool result = g.RequireLockFlag
                      ? LockFunctions::GetSecurityLockStatus(m_TLPackage->get_PackageGUID()) == 2
                      : LockFunctions::SetSecurityLock(Value, LockFunctions::LockPackage, m_TLPackage.Get());
    TraceLog("Package::SetExclusiveLock req guid =[" + m_GUID + "] input=[" + BoolToString(Value) + "] sec=[" +
             BoolToString(g.UserSecurityEnabled) + "] result=[" + BoolToString(result) + "] inner status=[" +
             std::to_string(LockFunctions::GetLockCount(m_GUID)) + "]");
    return result;
  });
}

std::string Package::GetSecurityLockedUser() {
  return Guard(Handler{"Package::GetSecurityLockedUser"}, std::string(), [&] {
    // An empty name is also the answer after a failure, so it does not prove that nobody holds the
    // lock.
    if (!Globals().UserSecurityEnabled || !Globals().RequireLockFlag) return std::string();
    std::string name = LockFunctions::GetSecurityLockedUser(m_GUID);
    TraceLog("Package::GetSecurityLockedUser [" + name + "]");
    return name;
  });
}

// Answers 0 when everything was changed, 1 when status 3 stops it at this package, 2 when
// something below refused, and 3 for a failure. The last error carries the matching text.
int16_t Package::ChangeSecurityLock(bool bLock, bool bIncludeChildPackage) {
  return Guard(Handler{"Package::ChangeSecurityLock"}, int16_t{3}, [&] {
    int16_t status = LockFunctions::GetSecurityLockStatus(m_GUID);
    if (status == 3) {
      // For answer 1 the last error holds just the name of the user, not a sentence.
      m_LastError.Set(LockFunctions::GetSecurityLockedUser(m_GUID));
      return int16_t{1};
    }
    if (!m_TLPackage) m_TLPackage = Repository().GetPackageByGuid(m_GUID);
    if (!m_TLPackage) Raise(kErrObjectNotSet);
    // Releasing a package whose status is not 2 counts as done without calling the tool, while
    // locking always asks it.
    bool changed = bLock ? m_TLPackage->ApplyUserLock() : (status == 2 ? m_TLPackage->ReleaseUserLock() : true);
    if (!changed) {
      m_LastError.Set(m_TLPackage->GetLastError());
      return int16_t{3};
    }
    // Cleared before the loop because the children's refusals are appended to this text.
    m_LastError.Clear();
    int16_t result = 0;
    _ElementList& children = ChildListOrRaise();
    for (int32_t i = 0, n = children.Count(); i < n; ++i) {
      com::ComPtr<com::IDispatch> child = children.GetAt(i);
      if (!child) continue;
      // The object type sits in the bits of the TLAID under kObjectTypeMask. Requirements are
      // always visited; child packages only on request.
      bool isPackage = (valdo::com::GetProperty(child.Get(), "TLAID").ToInt32() & kObjectTypeMask) == TypePackage;
      if (isPackage && !bIncludeChildPackage) continue;
      int16_t answer =
          valdo::com::CallMethod(child.Get(), "ChangeSecurityLock", {com::Variant(bLock), com::Variant(bIncludeChildPackage)})
              .ToInt16();
      // A refusal does not stop the loop or undo the lock of this package. Answer 1 adds the
      // child's name and answer 2 the text that child gathered, so names from deeper levels rise
      // to the top caller. Answer 3 replaces the text gathered so far.
      if (answer == 1) {
        m_LastError.Set(m_LastError.Text() + "\r\n" + valdo::com::GetProperty(child.Get(), "Name").ToString());
        result = 2;
      } else if (answer == 2) {
        m_LastError.Set(m_LastError.Text() + "\r\n" + valdo::com::CallMethod(child.Get(), "GetLastError").ToString());
        result = 2;
      } else if (answer == 3) {
        m_LastError.Set(valdo::com::CallMethod(child.Get(), "GetLastError").ToString());
        result = 3;
      }
    }
    return result;
  });
}

bool Package::IsCanAddDelChildBySecurity() {
  return Guard(Handler{"Package::IsCanAddDelChildBySecurity"}, false, [&] {
    GlobalVariables& g = Globals();
    // The package is fetched before the security setting is looked at, so a package that cannot be
    // found answers false even with security off.
    if (!m_TLPackage) m_TLPackage = Repository().GetPackageByGuid(m_GUID);
    if (!m_TLPackage) Raise(kErrObjectNotSet);
    if (!g.UserSecurityEnabled) return true;
    if (!g.RequireLockFlag) {
      com::ComPtr<tool::IElement> element = m_TLPackage->get_Element();
      if (!element) Raise(kErrObjectNotSet);
      // The element is read again so that a lock set since it was loaded is seen.
      element->Refresh();
      return !element->get_Locked();
    }
    return LockFunctions::GetSecurityLockStatus(m_TLPackage->get_PackageGUID()) == 2;
  });
}

}  // namespace tessaly
