// OptionValue: one project option's name and value (Tessaly.OptionValue).
//
// The manager sets both when it lists the options; callers outside the library only read them.
#pragma once

#include <string>

#include "tessaly/valuelists.h"

namespace tessaly {

class OptionValue final : public com::DispatchObject<OptionValue, _OptionValue> {
 public:
  std::string get_Name() override { return name_; }
  std::string get_Value() override { return value_; }

  // Internal to the library.
  void SetName(std::string name) { name_ = std::move(name); }
  void SetValue(std::string value) { value_ = std::move(value); }

  static const com::DispatchTable<OptionValue>& Table();

 private:
  std::string name_;
  std::string value_;
};

}  // namespace tessaly
