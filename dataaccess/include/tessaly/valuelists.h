// Value lists of the Tessaly type library: StringList, TLACollection and OptionValue.
//
// Three small creatable classes that carry values across the library's boundary and never
// touch the repository. Each has a dual interface: the C++ interface below and IDispatch by
// the member names, with DISPIDs numbered from 1 in type-library order.
//
// StringList: a list of texts, filled by the library (its Initialize and Add are internal);
// GetAt(Count) answers the empty text, an index outside 0..Count fails as the member's own
// error (logged, kept as the last error, empty text). TLACollection: a list of object
// references; it reports no errors (Count 0 or no object instead). OptionValue: one option's
// name and value, set by the library; a client-created one answers two empty texts.
// Objects are used on the thread that created them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_StringList{
    0x10074DFE, 0x6BAA, 0x4CE1, {0x95, 0x09, 0xD3, 0x81, 0xDF, 0x93, 0x9A, 0x67}};
inline constexpr com::CLSID CLSID_TLACollection{
    0xFEFE107A, 0x8F1A, 0x44F5, {0xAF, 0x0E, 0x9B, 0x72, 0x1B, 0x39, 0xE1, 0x72}};
inline constexpr com::CLSID CLSID_OptionValue{
    0x1973F516, 0x6A1A, 0x45A5, {0xB3, 0x3B, 0xC8, 0x10, 0xE6, 0xAD, 0xA8, 0x46}};
inline constexpr const char* kProgIdStringList = "Tessaly.StringList";
inline constexpr const char* kProgIdTLACollection = "Tessaly.TLACollection";
inline constexpr const char* kProgIdOptionValue = "Tessaly.OptionValue";

struct _StringList : com::IDispatch {
  static constexpr com::IID kIID{0x59C0AC74, 0x2932, 0x4386, {0xB4, 0xF6, 0x75, 0x86, 0xA4, 0x85, 0xB0, 0x6E}};
  using Base = com::IDispatch;
  virtual std::string GetLastError() = 0;
  virtual std::string GetAt(int32_t index) = 0;
  // Fails with the subscript error when the list was never initialised.
  virtual int32_t Count() = 0;

 protected:
  ~_StringList() = default;
};

struct _TLACollection : com::IDispatch {
  static constexpr com::IID kIID{0x9D8F4F0F, 0xDCCF, 0x4445, {0xAA, 0xEB, 0xE4, 0xEB, 0x45, 0x75, 0x95, 0x7F}};
  using Base = com::IDispatch;
  virtual int32_t Count() = 0;
  // No object for an index outside 0..Count-1.
  virtual com::ComPtr<com::IDispatch> GetAt(int32_t index) = 0;
  // Appends a reference to the object; the result is always empty.
  virtual com::Variant Add(com::ComPtr<com::IDispatch> obj) = 0;

 protected:
  ~_TLACollection() = default;
};

struct _OptionValue : com::IDispatch {
  static constexpr com::IID kIID{0xD130EACC, 0xFF9B, 0x4EE4, {0x99, 0x6C, 0xEE, 0xB5, 0x21, 0x45, 0x57, 0x76}};
  using Base = com::IDispatch;
  virtual std::string get_Name() = 0;
  virtual std::string get_Value() = 0;

 protected:
  ~_OptionValue() = default;
};

}  // namespace tessaly
