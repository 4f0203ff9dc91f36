// SelectionLocks: the locks the login user holds on a selection of requirements while they are
// edited together. With user security one batch of requirement locks for all of them, else
// each requirement's exclusive lock. It gives back exactly what it took, once.
//
// Lock shows the refusals itself (strings 625, 626, 691, through the message-box handler).
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dorvane {

class CDorvaneData;

class SelectionLocks {
 public:
  explicit SelectionLocks(CDorvaneData& data) : data_(data) {}
  SelectionLocks(const SelectionLocks&) = delete;
  SelectionLocks& operator=(const SelectionLocks&) = delete;

  // step is called after each requirement's own lock is taken or given back (not for a batch).
  using Step = std::function<void()>;

  // True when the selection may be edited. When only some requirements could be locked and the
  // user chose to go on with them, the handles are replaced by those.
  bool Lock(std::vector<int32_t>& handles, const Step& step = {});
  // Gives back what Lock took; false when an exclusive lock could not be given back.
  bool Unlock(const Step& step = {});

  // The batch's lock time under user security, else empty.
  const std::string& LockKey() const { return lockKey_; }
  const std::vector<int32_t>& Held() const { return held_; }

 private:
  bool LockEach(std::vector<int32_t>& handles, const Step& step);

  CDorvaneData& data_;
  std::string lockKey_;
  std::vector<int32_t> held_;
};

}  // namespace dorvane
