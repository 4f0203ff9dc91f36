// The interface of the test server module: a dual interface used by the component-layer tests
// and the script-host tests.
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace valdo::testserver {

inline constexpr com::CLSID kClsidCalculator{0x5D1E7A30, 0x2B44, 0x4C0B, {0x9A, 0x61, 0x3F, 0x0E, 0x77, 0x12, 0xA8, 0x01}};
inline constexpr const char* kProgIdCalculator = "Valdo.TestCalculator";

struct ICalculator : com::IDispatch {
  static constexpr com::IID kIID{0x5D1E7A31, 0x2B44, 0x4C0B, {0x9A, 0x61, 0x3F, 0x0E, 0x77, 0x12, 0xA8, 0x02}};
  using Base = com::IDispatch;
  virtual int32_t Add(int32_t a, int32_t b) = 0;
  virtual std::string Concat(const std::string& a, const std::string& b) = 0;
  virtual std::string get_Name() const = 0;
  virtual void put_Name(const std::string& name) = 0;
  virtual bool get_Flag() const = 0;
  virtual void put_Flag(bool flag) = 0;
  // Writes a+b into sum, answers whether it fits in 16 bits.
  virtual bool SumInto(int32_t a, int32_t b, com::Variant& sum) = 0;
  virtual void Fail(int32_t number, const std::string& description) = 0;
  virtual com::ComPtr<ICalculator> CreateChild(const std::string& name) = 0;
  virtual int32_t Scale(int32_t value, com::Optional<int32_t> factor) = 0;

 protected:
  ~ICalculator() = default;
};

}  // namespace valdo::testserver
