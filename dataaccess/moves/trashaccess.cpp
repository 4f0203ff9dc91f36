/*
 * Unlocks the trash package for a move and locks it again afterwards. Close undoes the steps of
 * Open in reverse order, and opened_ records that there is something to undo. The package comes
 * from the globals, and opening raises when none is set.
 */
#include "moves/trashaccess.h"

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "modeltool/element.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

tool::IPackage& Trash() {
  tool::IPackage* trash = Globals().TrashPackage.Get();
  if (!trash) Raise(kErrObjectNotSet);
  return *trash;
}

void SetTrashLocked(bool locked) {
  com::ComPtr<tool::IElement> element = Trash().get_Element();
  if (!element) Raise(kErrObjectNotSet);
  element->put_Locked(locked);
  element->Update();
}

}  // namespace

void TrashAccess::Open() {
  if (Globals().UserSecurityEnabled) Trash().ApplyUserLock();
  // Set before the unlock, so that a failed unlock still makes Close lock the element and release
  // the user lock.
  opened_ = true;
  SetTrashLocked(false);
}

void TrashAccess::Close() {
  if (!opened_) return;
  SetTrashLocked(true);
  opened_ = false;
  if (Globals().UserSecurityEnabled) Trash().ReleaseUserLock();
}

void TrashAccess::CloseQuietly() noexcept {
  try {
    Close();
  } catch (...) {
    opened_ = false;
  }
}

int32_t TrashAccess::TrashPackageId() {
  const com::ComPtr<tool::IPackage>& trash = Globals().TrashPackage;
  return trash ? trash->get_PackageID() : 0;
}

}  // namespace tessaly
