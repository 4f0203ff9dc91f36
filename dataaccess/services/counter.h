// Counter: the creatable status counter; the counting itself is StateCounter's.
#pragma once

#include "services/statecounter.h"
#include "tessaly/counter.h"

namespace tessaly {

class Counter final : public com::DispatchObject<Counter, _Counter> {
 public:
  void CountState(com::ComPtr<_Package> pkg) override;
  std::string GetDataAsString() override;

  static const com::DispatchTable<Counter>& Table();

 private:
  StateCounter counter_;
};

}  // namespace tessaly
