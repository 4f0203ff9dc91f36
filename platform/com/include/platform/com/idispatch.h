// IDispatch itself, apart from the helpers of dispatch.h so that Variant can hold it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"

namespace valdo::com {

// Invoke names Variant only through a pointer and a span, so the incomplete type is enough here.
class Variant;

using DISPID = int32_t;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;

// Each value is a separate bit, so one flags argument can carry several, as in 1 | 2 = 3.
enum InvokeFlags : uint16_t {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
  DISPATCH_PROPERTYPUTREF = 8,
};

struct ExcepInfo {
  int32_t scode = 0;
  std::string source;
  std::string description;
};

struct IDispatch : IUnknown {
  static constexpr IID kIID{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT GetIDsOfNames(std::string_view name, DISPID& id) = 0;
  virtual HRESULT Invoke(DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                         ExcepInfo* excep) = 0;

 protected:
  // Protected and non-virtual, so deleting through an IDispatch pointer does not compile; callers
  // give up an object through its reference count.
  ~IDispatch() = default;
};

}  // namespace valdo::com
