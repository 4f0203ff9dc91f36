/*
 * Holds one lock text at a time, so taking a new lock first gives back the old one.
 */
#include "options/requirementlocks.h"

#include "data/dorvanedata.h"
#include "shell/tracelog.h"
#include "tessaly/package.h"

namespace dorvane {

RequirementLocks::~RequirementLocks() {
  // An exception leaving a destructor would end the program, so a failed unlock is logged instead.
  try {
    Release();
  } catch (...) {
    TraceLog("RequirementLocks release failed [%s]\n", lock_.c_str());
  }
}

bool RequirementLocks::Take(valdo::com::ComPtr<tessaly::_Package> package) {
  Release();
  lock_ = data_.LockPackageRequirements(std::move(package));
  return !lock_.empty();
}

void RequirementLocks::Release() {
  if (lock_.empty()) return;
  // lock_ is emptied before the call, so a throwing unlock is not tried again by the destructor.
  std::string lock = std::move(lock_);
  lock_.clear();
  data_.UnLockRequirements(lock);
}

}  // namespace dorvane
