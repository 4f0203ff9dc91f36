// The element list of the Tessaly type library: class ElementList, interface _ElementList.
//
// The ordered children of one package or requirement: Package and Requirement objects (the
// same objects the identity map holds, never copies) in tree order, each with its position
// Tpos. AddNew appends a new, unstored object with the list's parent and the next position;
// MoveTo swaps two entries of the same kind and their positions. MaxTpos is the position the
// next AddNew counts up from: Add sets it to the added entry's position, the put only raises
// it, Initialize keeps it. Failures are logged "ElementList::<Member> ErrHandler [n][d]" and
// kept for GetLastError; a successful GetAt, Count, AddNew or MoveTo clears it.
// Used on the library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_ElementList{
    0xCFA41E12, 0x9A1D, 0x42E4, {0x9E, 0x33, 0x24, 0x9C, 0x6A, 0xC4, 0xFB, 0xD5}};
inline constexpr const char* kProgIdElementList = "Tessaly.ElementList";

// DISPIDs of _ElementList in type-library order. Part of the type library.
enum class ElementListDispId : int32_t {
  MaxTpos = 1,
  GetAt = 2,
  Count = 3,
  GetLastError = 4,
  AddNew = 5,
  Initialize = 6,
  Delete = 7,
  MoveTo = 8,
  HasElement = 9,
};

struct _ElementList : com::IDispatch {
  static constexpr com::IID kIID{0x3E3C9A14, 0x78A6, 0x4837, {0xB9, 0x58, 0xD5, 0xF6, 0xC6, 0x0E, 0x1C, 0xA7}};
  using Base = com::IDispatch;

  virtual int32_t get_MaxTpos() = 0;
  virtual void put_MaxTpos(int32_t value) = 0;
  virtual com::ComPtr<com::IDispatch> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  // TypePackage or TypeRequirement.
  virtual com::ComPtr<com::IDispatch> AddNew(int32_t elementType) = 0;
  virtual void Initialize(int32_t parentTLAID) = 0;
  virtual bool MoveTo(int32_t fromTLAID, int32_t toTLAID) = 0;
  virtual bool get_HasElement() = 0;
  // Deletes the entry's object into the trash and drops it; "Index is out of bound" outside.
  virtual bool Delete(int32_t index) = 0;

 protected:
  ~_ElementList() = default;
};

}  // namespace tessaly
