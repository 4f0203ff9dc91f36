// The ID mapper of the Tessaly type library: class IDMapper, interface _IDMapper.
//
// Finds requirement objects by references held outside the repository: a GUID, a requirement
// ID as shown (with its category prefix) or the number of a numeric ID. The building members
// read the repository with one query each (always through the modelling tool) into three
// in-memory tables of tool object IDs; lookups answer from memory with the object the identity
// map holds for that element, and never build a table. The tables are not kept up to date:
// AddNewItemID enters a requirement made meanwhile. TLManager::GetIDMapper makes a new, empty
// mapper at every call. The mapper keeps no last error: failures are Boolean answers and log
// lines. Used on the library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_IDMapper{
    0x01810ABF, 0xF3FA, 0x45C7, {0x80, 0x18, 0xE1, 0xDE, 0xFE, 0xCB, 0x4D, 0xA2}};
inline constexpr const char* kProgIdIDMapper = "Tessaly.IDMapper";

// DISPIDs of _IDMapper in type-library order. Part of the type library.
enum class IDMapperDispId : int32_t {
  InitGUIDmap = 1,
  InitRequirementIDMap = 2,
  AddPackageIDPrefixed = 3,
  AddNewItemID = 4,
  GetElementByRequirementID = 5,
  GetElementByRequirementIDValue = 6,
  GetElementByGUID = 7,
};

struct _IDMapper : com::IDispatch {
  static constexpr com::IID kIID{0xEB4A09E2, 0xE529, 0x46E3, {0x91, 0x9E, 0x5B, 0x16, 0x34, 0x1C, 0xE6, 0x2A}};
  using Base = com::IDispatch;

  // (Re)builds the GUID table; false without a repository.
  virtual bool InitGUIDmap() = 0;
  // (Re)builds the requirement-ID table (keys: prefix + stored ID) and the ID-value table.
  virtual bool InitRequirementIDMap() = 0;
  // Adds the keys "package ID + shown ID", building the missing tables first.
  virtual bool AddPackageIDPrefixed() = 0;
  // Enters one requirement by its shown ID (and number); false before the ID tables exist.
  virtual bool AddNewItemID(int32_t TLAID) = 0;
  virtual com::ComPtr<com::IDispatch> GetElementByRequirementID(const std::string& reqid) = 0;
  virtual com::ComPtr<com::IDispatch> GetElementByRequirementIDValue(int32_t reqidValue) = 0;
  // Exact: letter case and braces count.
  virtual com::ComPtr<com::IDispatch> GetElementByGUID(const std::string& sGUID) = 0;

 protected:
  ~_IDMapper() = default;
};

}  // namespace tessaly
