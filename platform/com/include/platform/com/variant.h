// Variant: the automation value type.
//
// Holds empty, null, Boolean, 16/32/64-bit integers, double, date (OLE day number: days since
// 1899-12-30, the fraction is the time of day), string (UTF-8), object (IUnknown or IDispatch),
// error code (a missing optional argument is the error DISP_E_PARAMNOTFOUND), an array of
// variants, and a reference to another variant (an out argument).
// Booleans cross automation as -1/0 (VARIANT_BOOL): conversions to numbers give -1 for true.
// Conversions follow the platform's change-type rules and throw Error(DISP_E_TYPEMISMATCH)
// or Error(DISP_E_OVERFLOW) when a value cannot be converted; null converts to nothing.
// Text of a Boolean is "True"/"False"; text of a date is "YYYY-MM-DD HH:MM:SS" ("YYYY-MM-DD"
// when the time is midnight); numbers round half to even when converted to integers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/com/idispatch.h"
#include "platform/com/unknown.h"

namespace valdo::com {

class Variant;
using VariantArray = std::vector<Variant>;

// The platform's type numbers; they appear in messages and tests.
enum VarType : uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I8 = 20,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

class Variant {
 public:
  // Out of line, as the moves are: the storage's alternatives are instantiated once, in the
  // library, instead of in every file that passes a value.
  Variant() = default;
  Variant(bool v);
  Variant(int16_t v);
  Variant(int32_t v);
  Variant(int64_t v);
  Variant(uint32_t v);
  Variant(double v);
  Variant(const char* v);
  Variant(std::string v);
  Variant(std::string_view v);
  Variant(ComPtr<IDispatch> v);
  Variant(ComPtr<IUnknown> v);
  Variant(IDispatch* v);
  Variant(VariantArray v);

  static Variant Null();
  static Variant Date(double oleDate);
  static Variant ErrorCode(HRESULT hr);
  static Variant Missing() { return ErrorCode(DISP_E_PARAMNOTFOUND); }
  // An out argument: the callee writes through it into *target.
  static Variant Ref(Variant* target);

  Variant(const Variant& o);
  Variant(Variant&& o) noexcept;
  Variant& operator=(const Variant& o);
  Variant& operator=(Variant&& o) noexcept;
  ~Variant();

  // VT_BYREF|VT_VARIANT for a reference, VT_ARRAY|VT_VARIANT for an array.
  uint16_t Type() const;
  bool IsEmpty() const { return v_.index() == 0; }
  bool IsNull() const;
  bool IsMissing() const;
  bool IsObject() const;  // dispatch or unknown, even a null pointer
  bool IsString() const;
  bool IsArray() const;
  bool IsRef() const;

  // The referenced variant for a reference, else *this.
  Variant& Deref();
  const Variant& Deref() const;

  bool ToBool() const;
  VARIANT_BOOL ToVariantBool() const { return ToBool() ? VARIANT_TRUE : VARIANT_FALSE; }
  int16_t ToInt16() const;
  int32_t ToInt32() const;
  int64_t ToInt64() const;
  double ToDouble() const;
  double ToDate() const;
  std::string ToString() const;
  ComPtr<IDispatch> ToDispatch() const;  // null for empty; QueryInterface for unknown
  ComPtr<IUnknown> ToUnknown() const;
  HRESULT ToErrorCode() const;
  const VariantArray& Array() const;  // throws DISP_E_TYPEMISMATCH when not an array
  VariantArray& Array();

  // Same type and value (objects by identity); references compare their targets.
  friend bool operator==(const Variant& a, const Variant& b);

  // "VT_I4:5", "VT_BSTR:\"x\"" ... for test messages and logs.
  std::string Describe() const;

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  struct DateValue {
    double day;
    bool operator==(const DateValue&) const = default;
  };
  struct ErrorValue {
    HRESULT hr;
    bool operator==(const ErrorValue&) const = default;
  };
  struct RefValue {
    Variant* target;
    bool operator==(const RefValue&) const = default;
  };
  struct ArrayBox {
    std::unique_ptr<VariantArray> items;
    bool operator==(const ArrayBox& o) const;  // element-wise
  };
  using Storage = std::variant<std::monostate, NullTag, bool, int16_t, int32_t, int64_t, double,
                               DateValue, std::string, ComPtr<IUnknown>, ComPtr<IDispatch>,
                               ErrorValue, ArrayBox, RefValue>;
  Storage v_;
};

// OLE dates: civil time (no time zone) to day numbers and back.
double OleDateFromParts(int year, int month, int day, int hour = 0, int minute = 0,
                        int second = 0);
struct DateParts {
  int year, month, day, hour, minute, second;
};
DateParts OleDateToParts(double oleDate);
std::string FormatOleDate(double oleDate);
// Accepts "YYYY-MM-DD", "YYYY/MM/DD" with optional " HH:MM[:SS]"; nullopt otherwise.
bool ParseOleDate(std::string_view text, double& oleDate);

}  // namespace valdo::com
