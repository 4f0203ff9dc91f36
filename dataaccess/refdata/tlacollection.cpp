/*
 * Keeps object references in a vector in the order they were added, and offers its methods to
 * late-bound callers through one static dispatch table.
 */
#include "refdata/tlacollection.h"

namespace tessaly {

int32_t TLACollection::Count() { return static_cast<int32_t>(items_.size()); }

com::ComPtr<com::IDispatch> TLACollection::GetAt(int32_t index) {
  // Checked before indexing, because the vector's operator[] does not check its range.
  if (index < 0 || index >= static_cast<int32_t>(items_.size())) return {};
  return items_[index];
}

com::Variant TLACollection::Add(com::ComPtr<com::IDispatch> obj) {
  items_.push_back(std::move(obj));
  return {};
}

const com::DispatchTable<TLACollection>& TLACollection::Table() {
  static const com::DispatchTable<TLACollection> table{
      com::Method("Count", 1, &TLACollection::Count),
      com::Method("GetAt", 2, &TLACollection::GetAt),
      com::Method("Add", 3, &TLACollection::Add),
  };
  return table;
}

}  // namespace tessaly
