// RequirementLogList: the history of one requirement (Tessaly.RequirementLogList).
//
// Initialize reads the entries of the element once (a creation entry first when the
// requirement has a create user); AddNew appends an entry bound to a new, not yet stored
// constraint of the element.
#pragma once

#include <cstdint>
#include <vector>

#include "history/requirementlog.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"

namespace tessaly {

class RequirementLogList final : public com::DispatchObject<RequirementLogList, _RequirementLogList> {
 public:
  com::ComPtr<_RequirementLog> GetAt(int32_t index) override;
  int32_t Count() override;
  std::string GetLastError() override { return LastError_.Text(); }
  com::ComPtr<_RequirementLog> AddNew() override;
  bool Initialize(int32_t parentTLAID) override;
  // Initialize over the element object the caller holds already (only its ID and creation
  // date are read from it).
  bool InitializeOver(int32_t parentTLAID, const com::ComPtr<valdo::modeltool::IElement>& element);

  // Internal to the library: the entry at index, or null.
  RequirementLog* EntryAt(int32_t index) const;

  static const com::DispatchTable<RequirementLogList>& Table();

 private:
  int32_t ParentTLAID = 0;
  std::vector<com::ComPtr<RequirementLog>> Entries;
  // The element's constraints as Initialize found them: AddNew adds through them, so that a new
  // entry does not read the element and its constraints again.
  com::ComPtr<valdo::modeltool::ICollection> Constraints;
  tessaly::LastError LastError_;
};

}  // namespace tessaly
