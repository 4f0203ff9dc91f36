// UseCaseList: the child packages and use cases of one package (Tessaly.UseCaseList).
#pragma once

#include <string>
#include <vector>

#include "manager/errorhandler.h"
#include "tessaly/usecase.h"

namespace tessaly {

class UseCaseList final : public com::DispatchObject<UseCaseList, _UseCaseList> {
 public:
  int32_t get_MaxTpos() override { return maxTpos_; }
  void put_MaxTpos(int32_t value) override;
  com::ComPtr<com::IDispatch> GetAt(int32_t index) override;
  int32_t Count() override;
  std::string GetLastError() override { return last_.Text(); }
  void Initialize(int32_t parentTLAID) override;

  // Internal to the library: appends a package or use case; MaxTpos becomes its Tpos.
  bool Add(const com::ComPtr<com::IDispatch>& object);

  static const com::DispatchTable<UseCaseList>& Table();

 private:
  int32_t parentTLAID_ = 0;
  std::vector<com::ComPtr<com::IDispatch>> items_;
  int32_t maxTpos_ = 0;
  LastError last_;
};

}  // namespace tessaly
