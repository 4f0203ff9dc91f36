// UseCase: a thin wrapper of one use-case element (Tessaly.UseCase); nothing is written back.
#pragma once

#include <string>

#include "tessaly/usecase.h"

namespace tessaly {

// SetAttributes fills only the handle and the name, so parent and position stay 0 until a caller
// puts them. The setters change nothing but this object's fields.
class UseCase final : public com::DispatchObject<UseCase, _UseCase> {
 public:
  int32_t get_TLAID() override { return tlaid_; }
  int32_t get_ParentTLAID() override { return parentTLAID_; }
  void put_ParentTLAID(int32_t value) override { parentTLAID_ = value; }
  std::string get_Name() override { return name_; }
  void put_Name(const std::string& value) override { name_ = value; }
  void put_Tpos(int32_t value) override { tpos_ = value; }
  int32_t get_Tpos() override { return tpos_; }
  // Always empty, because no method here records an error; SetAttributes raises to its caller
  // instead.
  std::string GetLastError() override { return {}; }
  void SetAttributes(com::ComPtr<com::IDispatch> element) override;

  static const com::DispatchTable<UseCase>& Table();

 private:
  int32_t tlaid_ = 0;
  int32_t parentTLAID_ = 0;
  std::string name_;
  int32_t tpos_ = 0;
};

}  // namespace tessaly
