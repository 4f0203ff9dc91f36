// RequirementLocks: the locks the login user takes on every requirement under a package for a
// renumbering, held for one apply and released on every way out of it (a refusal, a failed
// data-layer call, the end), so that no requirement stays locked for other users.
// User-interface thread.
#pragma once

#include <string>

#include "platform/com/unknown.h"

namespace tessaly {
struct _Package;
}

namespace dorvane {

class CDorvaneData;

class RequirementLocks {
 public:
  explicit RequirementLocks(CDorvaneData& data) : data_(data) {}
  ~RequirementLocks();
  RequirementLocks(const RequirementLocks&) = delete;
  RequirementLocks& operator=(const RequirementLocks&) = delete;

  // Locks every requirement under the package; false when another user holds one of them.
  bool Take(valdo::com::ComPtr<tessaly::_Package> package);
  void Release();
  bool Held() const { return !lock_.empty(); }

 private:
  CDorvaneData& data_;
  std::string lock_;
};

}  // namespace dorvane
