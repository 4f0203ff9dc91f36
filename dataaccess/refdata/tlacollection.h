// TLACollection: a list of object references (Tessaly.TLACollection).
//
// Reports no errors: GetAt answers no object for any index outside 0..Count-1. The library's
// own callers walk it by the member names "Count" and "GetAt". The items are released with it.
#pragma once

#include <vector>

#include "tessaly/valuelists.h"

namespace tessaly {

class TLACollection final : public com::DispatchObject<TLACollection, _TLACollection> {
 public:
  int32_t Count() override;
  com::ComPtr<com::IDispatch> GetAt(int32_t index) override;
  com::Variant Add(com::ComPtr<com::IDispatch> obj) override;

  static const com::DispatchTable<TLACollection>& Table();

 private:
  std::vector<com::ComPtr<com::IDispatch>> items_;
};

}  // namespace tessaly
