// LockItem: one locked item of a LockItemList (Tessaly.LockItem); its two values are set once
// by the list that makes it.
#pragma once

#include "tessaly/locks.h"

namespace tessaly {

class LockItem final : public com::DispatchObject<LockItem, _LockItem> {
 public:
  int32_t get_TLAID() override { return tlaid_; }
  int16_t get_Status() override { return status_; }

  // Internal to the library.
  void SetValues(int32_t tlaid, int16_t status) {
    tlaid_ = tlaid;
    status_ = status;
  }

  static const com::DispatchTable<LockItem>& Table();

 private:
  int32_t tlaid_ = 0;
  int16_t status_ = 0;
};

}  // namespace tessaly
