// Package::Move and Package::Delete: a package under another package, into or out of the
// trash, or deleted for good; and ElementList::Delete.
#include "elementlist/elementlist.h"
#include "idmap/idfuctory.h"
#include "lock/lockfunctions.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/savebatch.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "moves/moveobjects.h"
#include "moves/movesub.h"
#include "moves/trashaccess.h"
#include "package/package.h"
#include "package/treeaccess.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// Library versions above this one delete a package only with its parent element unlocked.
constexpr int32_t kUnlockParentForDeleteVersion = 1622;

// The locked flag sits on the package's element and not on the package, so a package without an
// element raises here instead of counting as unlocked.
bool ElementLocked(tool::IPackage& package) {
  com::ComPtr<tool::IElement> element = package.get_Element();
  if (!element) Raise(kErrObjectNotSet);
  return element->get_Locked();
}

}  // namespace

// All refusals come before the package is written. After them the tool's package is saved under
// its new parent, the cached lists and this object follow, and the walks over the children come
// last. A failure on the way ends in the handler, which closes the trash.
bool Package::Move(int32_t toTLAID) {
  TrashAccess trash;
  return Guard(
      Handler{"Package::Move", &m_LastError}, false,
      InOneWrite([&] {
        GlobalVariables& g = Globals();
        const bool security = g.UserSecurityEnabled;
        const int32_t parent = get_ParentTLAID();
        auto refuse = [&](std::string reason) {
          m_LastError.Set(reason);
          return false;
        };
        if (security && g.RequireLockFlag && GetSecurityLockStatus() != 2) return refuse("MSG:710");
        // A package whose parent is not a package has only one way to go, the trash. The lock
        // check stands above, so where both reasons hold the answer is MSG:710.
        if ((parent & kObjectTypeMask) != TypePackage && toTLAID != g.TrashPackageTLAID)
          return refuse("Can't Move Thing");
        if (GetIsLockByVersionControl()) return refuse(RefusalAfterLoss("MSG:621"));
        // The way out of the trash skips this check: the trash element stays locked between moves,
        // and asking it would refuse every way out under user security.
        if (parent != g.TrashPackageTLAID && security &&
            ElementLocked(*Repository().GetPackageByID(m_ParentPackageTLID)))
          return refuse("MSG:676");
        com::ComPtr<com::IDispatch> destination = RegisteredOrRaise(toTLAID);
        // Into itself or its own subtree the package would be its own ancestor: a cycle that no
        // tree shows again.
        if (IsSelfOrAncestor(toTLAID, com::GetProperty(destination.Get(), "ParentTLAID").ToInt32(), m_TLAID))
          return refuse("Can't Move Thing");
        if (com::CallMethod(destination.Get(), "GetIsLockByVersionControl").ToBool()) return refuse(RefusalAfterLoss("MSG:621"));
        tool::IPackage& own = ToolPackage();
        const int32_t destinationId = ToolKeyOf(toTLAID);
        if (destinationId != TrashAccess::TrashPackageId() && security &&
            ElementLocked(*Repository().GetPackageByID(destinationId)))
          return refuse("MSG:676");

        if (toTLAID == g.TrashPackageTLAID || parent == g.TrashPackageTLAID) {
          if (security && parent == g.TrashPackageTLAID) own.ApplyUserLock();
          trash.Open();
        }
        const int32_t oldParent = parent;
        // The old list is taken before the new ParentID is saved, while the tool still shows the
        // package under its old parent. A parent of 0 has no list to leave.
        ElementList* oldList = oldParent != 0 ? &ChildListOf(*RegisteredOrRaise(oldParent)) : nullptr;
        com::ComPtr<tool::IElement> element = own.get_Element();
        if (!element) Raise(kErrObjectNotSet);
        element->put_Locked(false);
        element->Update();
        own.put_ParentID(destinationId);
        own.Update();
        m_ParentPackageTLID = own.get_ParentID();
        if (oldList) {
          bool removed = false;
          oldList->RemoveByTLAID(m_TLAID, removed);
        }
        put_ParentTLAID(toTLAID);
        ElementList& target = ChildListOf(*destination);
        // The package goes to the end: with a maximum of 7 in the target list it gets position 8,
        // and the list's maximum becomes 8 for the next one to join.
        own.put_TreePos(target.get_MaxTpos() + 1);
        m_Tpos = own.get_TreePos();
        target.put_MaxTpos(m_Tpos);
        target.Add(com::ComPtr<com::IDispatch>(static_cast<_Package*>(this)));
        own.Update();
        trash.Close();

        m_LastError.Clear();
        MoveSub::RefreshChildParentPackageTLIDs(*this);
        // ParentTLAID already names the new place, so the old one is handed over separately. A
        // package with its own ID counter keeps the IDs below it.
        if (!GetPackageAutoIDEnable()) MoveSub::RenumberChildRequirementIDs(*this, oldParent);
        SetTrashStateAfterMove(*this, g.TrashPackageTLAID, security && g.RequireLockFlag);
        return true;
      }),
      [&](const Failure&) { trash.CloseQuietly(); });
}

bool Package::Delete(bool useTrash) {
  if (useTrash) return Move(Globals().TrashPackageTLAID);
  com::ComPtr<tool::IElement> parentElement;
  bool parentLocked = false, parentUnlocked = false;
  // The flag falls only after the update has gone through. If that update throws on the normal
  // way, the failure handler tries once more; after a success a second call does nothing.
  auto restoreParent = [&] {
    if (!parentUnlocked) return;
    parentElement->put_Locked(parentLocked);
    parentElement->Update();
    parentUnlocked = false;
  };
  return Guard(
      Handler{"Package::Delete", &m_LastError}, false,
      [&] {
        GlobalVariables& g = Globals();
        // Outside the trash only status 2 lets the delete go on. Inside it the user lock is taken
        // here instead of being asked for.
        if (g.UserSecurityEnabled && g.RequireLockFlag) {
          ToolPackage();
          if (IsInTrash()) {
            m_TLPackage->ApplyUserLock();
          } else if (LockFunctions::GetSecurityLockStatus(m_GUID) != 2) {
            m_LastError.Set("Locked Item");
            return false;
          }
        }
        com::ComPtr<tool::IPackage> parent = Repository().GetPackageByID(m_ParentPackageTLID);
        // With user security off, version 1622 leaves the parent alone and 1623 unlocks it.
        const bool unlockParent = g.UserSecurityEnabled || g.ToolLibraryVersion > kUnlockParentForDeleteVersion;
        if (unlockParent) {
          parentElement = parent->get_Element();
          if (!parentElement) Raise(kErrObjectNotSet);
          parentLocked = parentElement->get_Locked();
          // Set before the flag is written, so a failure in the write or its update still leads to
          // a restore.
          parentUnlocked = true;
          parentElement->put_Locked(false);
          parentElement->Update();
          SetLockedRecursive(false, false);
        }
        com::ComPtr<tool::ICollection> siblings = parent->get_Packages();
        // The index found below goes straight to DeleteAt, so the collection must be current
        // before it is searched.
        siblings->Refresh();
        const int32_t ownId = ToolKeyOf(m_TLAID);
        const int32_t index = PositionIn(*siblings, [&](const com::ComPtr<com::IDispatch>& item) {
          auto sibling = item.As<tool::IPackage>();
          return sibling && sibling->get_PackageID() == ownId;
        });
        // Nothing deleted is no success.
        if (index < 0) Raise(kErrSubscript, "Delete Item Not Found");
        siblings->DeleteAt(index, false);
        restoreParent();
        m_ObjStatus = StatusDelete;
        m_LastError.Clear();
        return true;
      },
      [&](const Failure&) {
        // Every parent, not only the trash, gets its locked flag back.
        try {
          // A second failure is dropped here so that the answer and reason of the first one stand.
          restoreParent();
        } catch (...) {
        }
      });
}

bool ElementList::Delete(int32_t index) {
  // The size is cast before 1 is taken off: an empty list then gives -1 and refuses every index,
  // where the unsigned size would wrap round to a huge bound.
  if (index < 0 || index > static_cast<int32_t>(m_Items.size()) - 1) {
    m_LastError.Set("Index is out of bound");
    return false;
  }
  // This reference keeps the entry alive: its move into the trash takes it out of this list, and
  // its last error is still read afterwards.
  com::ComPtr<com::IDispatch> entry = m_Items[static_cast<size_t>(index)];
  if (!entry) Raise(kErrObjectNotSet);
  // The list deletes into the trash: an entry is deleted for good only from the trash itself.
  bool answer = com::CallMethod(entry.Get(), "Delete", {com::Variant(true)}).ToBool();
  m_LastError.Set(com::CallMethod(entry.Get(), "GetLastError").ToString());
  // The entry's error text, not its answer, decides whether the list is tidied.
  if (m_LastError.Text().empty()) {
    // A move into the trash has already taken the entry out of this list.
    for (com::ComPtr<com::IDispatch>& item : m_Items)
      if (item.Get() == entry.Get()) item.Reset();
    m_ReducedAt = kNotReduced;
    Reduce();
  }
  return answer;
}

}  // namespace tessaly
