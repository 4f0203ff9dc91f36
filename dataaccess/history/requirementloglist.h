// RequirementLogList: the history of one requirement (Tessaly.RequirementLogList).
//
// Initialize reads the entries of the element once (a creation entry first when the
// requirement has a create user); AddNew appends an entry bound to a new, not yet stored
// constraint of the element.
#pragma once

#include <cstdint>
#include <vector>

#include "history/requirementlog.h"

namespace tessaly {

class RequirementLogList final : public com::DispatchObject<RequirementLogList, _RequirementLogList> {
 public:
  com::ComPtr<_RequirementLog> GetAt(int32_t index) override;
  int32_t Count() override;
  std::string GetLastError() override { return LastError_.Text(); }
  com::ComPtr<_RequirementLog> AddNew() override;
  bool Initialize(int32_t parentTLAID) override;

  // Internal to the library: the entry at index, or null.
  RequirementLog* EntryAt(int32_t index) const;

  static const com::DispatchTable<RequirementLogList>& Table();

 private:
  int32_t ParentTLAID = 0;
  std::vector<com::ComPtr<RequirementLog>> Entries;
  tessaly::LastError LastError_;
};

}  // namespace tessaly
