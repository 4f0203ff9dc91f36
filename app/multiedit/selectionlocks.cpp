/*
 * Takes locks in one of two ways and remembers which: a non-empty lockKey_ stands for a batch,
 * otherwise held_ lists what was locked one by one. Lock first releases what an earlier call left,
 * and Unlock reads the same two fields to pick the matching release. Both are emptied before the
 * release calls, so a second Unlock finds nothing to do.
 */
#include "multiedit/selectionlocks.h"

#include "data/dorvanedata.h"
#include "multiedit/multieditrules.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace {

constexpr uint32_t kBatchRefused = 625;
constexpr uint32_t kSomeHeldByOthers = 626;
constexpr uint32_t kAllHeldByOthers = 691;

}  // namespace

bool SelectionLocks::Lock(std::vector<int32_t>& handles, const Step& step) {
  Unlock();
  if (!data_.GetEnableUserSecurity()) return LockEach(handles, step);
  lockKey_ = data_.LockRequirements(std::vector<uint32_t>(handles.begin(), handles.end()));
  if (lockKey_.empty()) {
    ShowMessageBox(ResourceString(kBatchRefused), valdo::win::MB_OK | valdo::win::MB_ICONEXCLAMATION);
    return false;
  }
  held_ = handles;
  return true;
}

// With handles 5, 6 and 7 and a refusal for 6, held_ becomes 5 and 7. Yes shrinks the caller's
// handles to those two; No gives both back and leaves the handles as they were.
bool SelectionLocks::LockEach(std::vector<int32_t>& handles, const Step& step) {
  bool failed = false;
  for (int32_t handle : handles) {
    auto requirement = FetchRequirement(data_, handle);
    if (requirement && requirement->SetExclusiveLock(true))
      held_.push_back(handle);
    else
      failed = true;
    if (step) step();
  }
  if (!failed) return true;
  if (held_.empty()) {
    ShowMessageBox(ResourceString(kAllHeldByOthers), valdo::win::MB_OK | valdo::win::MB_ICONEXCLAMATION);
    return false;
  }
  if (ShowMessageBox(ResourceString(kSomeHeldByOthers),
                     valdo::win::MB_YESNO | valdo::win::MB_ICONQUESTION | valdo::win::MB_DEFBUTTON2) == valdo::win::IDYES) {
    handles = held_;
    return true;
  }
  Unlock(step);
  return false;
}

bool SelectionLocks::Unlock(const Step& step) {
  if (!lockKey_.empty()) {
    const std::string key = std::move(lockKey_);
    lockKey_.clear();
    held_.clear();
    data_.UnLockRequirements(key);
    return true;
  }
  // Turns false once a release fails. Later releases still run, because the call stands left of
  // the &&.
  bool released = true;
  const std::vector<int32_t> held = std::move(held_);
  held_.clear();
  for (int32_t handle : held) {
    // A requirement gone meanwhile has nothing left to give back.
    if (auto requirement = FetchRequirement(data_, handle)) released = requirement->SetExclusiveLock(false) && released;
    if (step) step();
  }
  return released;
}

}  // namespace dorvane
