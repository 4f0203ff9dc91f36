// Security locks of the Tessaly type library: LockItemList and LockItem.
//
// A LockItemList is a snapshot of every user lock (t_seclocks) on an element or a package of
// the open project, taken once when the manager hands it out and never refreshed. Each
// LockItem names the locked item's handle (a TypeRequirement handle for every locked element
// that is not a package, a TypePackage handle for a package) and whether the login user
// (Status 2) or another user (Status 3) holds the lock. GetAt(Count) answers no object
// without an error; any other index outside 0..Count-1 is logged and answers no object.
// Objects are used on the thread that created them.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_LockItemList{
    0xADDC99B6, 0xA1D0, 0x4BD5, {0xB8, 0x12, 0x7B, 0x0F, 0x6B, 0x5A, 0x03, 0xCE}};
inline constexpr com::CLSID CLSID_LockItem{
    0x42FF8BC2, 0x26E4, 0x4CC3, {0xB8, 0x77, 0x97, 0x4B, 0xD5, 0x7D, 0x74, 0xB1}};
inline constexpr const char* kProgIdLockItemList = "Tessaly.LockItemList";
inline constexpr const char* kProgIdLockItem = "Tessaly.LockItem";

// Lock statuses (LockFunctions::GetSecurityLockStatus, LockItem::Status).
enum LockStatus : int16_t {
  LockStatusNone = 0,
  LockStatusLoginUser = 2,
  LockStatusOtherUser = 3,
};

struct _LockItem : com::IDispatch {
  static constexpr com::IID kIID{0x865B84A5, 0xB562, 0x4EA9, {0x98, 0xD5, 0xAE, 0x20, 0x01, 0xB4, 0xF0, 0xCD}};
  using Base = com::IDispatch;
  virtual int32_t get_TLAID() = 0;
  virtual int16_t get_Status() = 0;

 protected:
  ~_LockItem() = default;
};

struct _LockItemList : com::IDispatch {
  static constexpr com::IID kIID{0xAEBAF055, 0x4BF2, 0x454B, {0x9C, 0x08, 0x22, 0xF4, 0xD6, 0x03, 0xC6, 0x14}};
  using Base = com::IDispatch;
  virtual com::ComPtr<_LockItem> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;

 protected:
  ~_LockItemList() = default;
};

}  // namespace tessaly
