// The requirement-ID generators of the Tessaly type library: the facade AutoIDCounter
// (_AutoIDCounter) and its four schemes (_AutoIDCounterByTL, _AutoIDCounterByCategory,
// _AutoIDCounterByPackage, _AutoIDCounterByHierarchy).
//
// A project numbers new requirements by one scheme, chosen by the option AutoIDType: 0 none,
// 1 the modelling tool's own counter, 2 one counter per category (default), 3 one counter per
// package with its own counter, 4 the parent requirement's ID, a separator and a child number.
// The facade selects the scheme object and calls it by member name; any object that answers
// GetNewCounter, CountUP, GetRenumberedID and Update serves as a scheme. A scheme gives the
// number part of an ID only; prefixes are the requirement's business.
//
// GetNewCounter shows the next ID without drawing it; CountUP draws it (the counter advances);
// GetRenumberedID draws the ID a requirement moved from one parent to another gets, "" when it
// keeps its ID. Every draw reads its counter again right before writing the next value.
// Errors of a scheme reach the caller (a failed call by name). Used on the library's thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_AutoIDCounterByCategory{
    0x1B7C9D63, 0xF381, 0x4685, {0xB9, 0xA8, 0xC1, 0xDF, 0x49, 0xB1, 0x8B, 0xF5}};
inline constexpr com::CLSID CLSID_AutoIDCounterByPackage{
    0xFF2A4712, 0xE4CB, 0x46BE, {0x80, 0x5A, 0x1E, 0x41, 0x85, 0x75, 0x1C, 0x7D}};
inline constexpr com::CLSID CLSID_AutoIDCounterByHierarchy{
    0xCDF8C6ED, 0x2D3C, 0x466F, {0xA2, 0xD6, 0x49, 0x50, 0x37, 0x0C, 0xF3, 0xF9}};
inline constexpr com::CLSID CLSID_AutoIDCounterByTL{
    0xCBA1D6DD, 0x176D, 0x44F2, {0x9A, 0x92, 0xA4, 0x85, 0x92, 0x9B, 0x9E, 0x52}};
inline constexpr com::CLSID CLSID_AutoIDCounter{
    0x1F150E6A, 0xF28E, 0x4889, {0xA9, 0xCB, 0xCC, 0xFE, 0xBE, 0x24, 0x1C, 0x03}};
inline constexpr const char* kProgIdAutoIDCounterByCategory = "Tessaly.AutoIDCounterByCategory";
inline constexpr const char* kProgIdAutoIDCounterByPackage = "Tessaly.AutoIDCounterByPackage";
inline constexpr const char* kProgIdAutoIDCounterByHierarchy = "Tessaly.AutoIDCounterByHierarchy";
inline constexpr const char* kProgIdAutoIDCounterByTL = "Tessaly.AutoIDCounterByTL";
inline constexpr const char* kProgIdAutoIDCounter = "Tessaly.AutoIDCounter";

// The values of AutoIDType.
enum AutoIDScheme : int16_t {
  AutoIDNone = 0,
  AutoIDByTL = 1,
  AutoIDByCategory = 2,
  AutoIDByPackage = 3,
  AutoIDByHierarchy = 4,
};

// DISPIDs of the members every scheme interface shares, in type-library order. Part of the
// type library.
enum class AutoIDSchemeDispId : int32_t { GetNewCounter = 1, CountUP = 2, GetRenumberedID = 3, Update = 4 };

// The four members by which the facade calls a scheme.
struct _AutoIDScheme : com::IDispatch {
  using Base = com::IDispatch;
  // The ID the next requirement under the parent (a requirement or package handle), or of the
  // category, would get; nothing is drawn.
  virtual std::string GetNewCounter(int32_t ParentTLAID, const std::string& sCategoryName) = 0;
  virtual std::string CountUP(com::ComPtr<com::IDispatch> req) = 0;
  virtual std::string GetRenumberedID(int32_t oldParentTLAID, int32_t newParentTLAID) = 0;
  virtual void Update() = 0;

 protected:
  ~_AutoIDScheme() = default;
};

struct _AutoIDCounterByTL : _AutoIDScheme {
  static constexpr com::IID kIID{0x9D4DDD39, 0xEE40, 0x43B9, {0x81, 0xFF, 0x52, 0x14, 0xCE, 0xCF, 0x45, 0xA2}};
  using Base = com::IDispatch;

 protected:
  ~_AutoIDCounterByTL() = default;
};

struct _AutoIDCounterByCategory : _AutoIDScheme {
  static constexpr com::IID kIID{0x4A9C4A9E, 0x75F9, 0x4DD1, {0x9F, 0xBB, 0x6A, 0xE8, 0x42, 0x6D, 0x54, 0xBD}};
  using Base = com::IDispatch;

 protected:
  ~_AutoIDCounterByCategory() = default;
};

struct _AutoIDCounterByPackage : _AutoIDScheme {
  static constexpr com::IID kIID{0xB23E238E, 0x292C, 0x457B, {0xB3, 0xF6, 0xF3, 0x01, 0x5E, 0x14, 0x61, 0xEB}};
  using Base = com::IDispatch;

 protected:
  ~_AutoIDCounterByPackage() = default;
};

// DISPIDs of _AutoIDCounterByHierarchy: three property pairs, then the shared members.
enum class AutoIDCounterByHierarchyDispId : int32_t {
  HierarchyMasterCounter = 1,
  HierarchySeparator = 2,
  HierarchyChildFormat = 3,
  GetNewCounter = 4,
  CountUP = 5,
  GetRenumberedID = 6,
  Update = 7,
};

struct _AutoIDCounterByHierarchy : _AutoIDScheme {
  static constexpr com::IID kIID{0x4AF1AA30, 0xD89C, 0x4761, {0x95, 0x17, 0x06, 0x4C, 0xC9, 0xBE, 0x76, 0xDD}};
  using Base = com::IDispatch;

  // The counter text of the next top-level ID.
  virtual std::string get_HierarchyMasterCounter() = 0;
  virtual void put_HierarchyMasterCounter(const std::string& value) = 0;
  // Between a parent's ID and a child number.
  virtual std::string get_HierarchySeparator() = 0;
  virtual void put_HierarchySeparator(const std::string& value) = 0;
  // Only its length counts: the least number of digits of a child number.
  virtual std::string get_HierarchyChildFormat() = 0;
  virtual void put_HierarchyChildFormat(const std::string& value) = 0;

 protected:
  ~_AutoIDCounterByHierarchy() = default;
};

// DISPIDs of _AutoIDCounter in type-library order. CountUP and GetRenumberedID serve the
// library's own objects only; they follow the type library's members.
enum class AutoIDCounterDispId : int32_t {
  Suffix = 1,
  cAutoIDCounter = 2,
  m_iAutoIDType = 3,
  cAutoIDCounterByHierarchy = 4,
  HierarchyMasterCounter = 5,
  HierarchySeparator = 6,
  HierarchyChildFormat = 7,
  AutoIDType = 8,
  TLIDCounter = 9,
  Enabled = 10,
  GetNewCounter = 11,
  Update = 12,
  CountUP = 101,
  GetRenumberedID = 102,
};

struct _AutoIDCounter : com::IDispatch {
  static constexpr com::IID kIID{0x9935681E, 0xF0E8, 0x4B75, {0x8D, 0xC6, 0x11, 0xF1, 0xAA, 0x05, 0x30, 0x07}};
  using Base = com::IDispatch;

  // Written to the option IDSuffix by Update; " - " at creation.
  virtual std::string get_Suffix() = 0;
  virtual void put_Suffix(const std::string& value) = 0;
  // The selected scheme; none while AutoIDType is 0.
  virtual com::ComPtr<com::IDispatch> get_cAutoIDCounter() = 0;
  virtual void putref_cAutoIDCounter(com::ComPtr<com::IDispatch> value) = 0;
  // Putting it leaves the scheme object as it is.
  virtual int16_t get_m_iAutoIDType() = 0;
  virtual void put_m_iAutoIDType(int16_t value) = 0;
  virtual com::ComPtr<_AutoIDCounterByHierarchy> get_cAutoIDCounterByHierarchy() = 0;
  virtual void putref_cAutoIDCounterByHierarchy(com::ComPtr<_AutoIDCounterByHierarchy> value) = 0;
  // The hierarchy object's texts; the master counter and child format are put half-width.
  virtual std::string get_HierarchyMasterCounter() = 0;
  virtual void put_HierarchyMasterCounter(const std::string& value) = 0;
  virtual std::string get_HierarchySeparator() = 0;
  virtual void put_HierarchySeparator(const std::string& value) = 0;
  virtual std::string get_HierarchyChildFormat() = 0;
  virtual void put_HierarchyChildFormat(const std::string& value) = 0;
  // The scheme selector; a put of 0 to 4 selects the scheme object, other values are kept and
  // leave it as it was.
  virtual int16_t get_AutoIDType() = 0;
  virtual void put_AutoIDType(int16_t value) = 0;
  // The tool's requirement counter text as last read; put half-width.
  virtual std::string get_TLIDCounter() = 0;
  virtual void put_TLIDCounter(const std::string& value) = 0;
  virtual bool get_Enabled() = 0;
  virtual std::string GetNewCounter(int32_t ParentTLAID, const std::string& sCategoryName) = 0;
  // Writes the scheme and its settings to the project options; true.
  virtual bool Update() = 0;

 protected:
  ~_AutoIDCounter() = default;
};

}  // namespace tessaly
