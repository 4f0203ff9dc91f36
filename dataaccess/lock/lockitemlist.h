// LockItemList: the snapshot of the open project's user locks (Tessaly.LockItemList).
//
// Load reads every t_seclocks row that names an element (as a requirement handle, whatever
// the element's kind) and then every row that names a package; locked diagrams are not
// listed. The items stay in that order; the list keeps a spare empty slot behind the last.
#pragma once

#include <string>
#include <vector>

#include "lock/lockitem.h"
#include "tessaly/locks.h"

namespace tessaly {

class LockItemList final : public com::DispatchObject<LockItemList, _LockItemList> {
 public:
  com::ComPtr<_LockItem> GetAt(int32_t index) override;
  int32_t Count() override;

  // Internal to the library.
  void Load();
  void AddItem(int32_t tlaid, const std::string& userId);

  static const com::DispatchTable<LockItemList>& Table();

 private:
  std::vector<com::ComPtr<LockItem>> items_;
};

}  // namespace tessaly
