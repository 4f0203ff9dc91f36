// The change history of the Tessaly type library: RequirementLog (one history entry) and
// RequirementLogList (the history of one requirement).
//
// An entry is stored as a constraint of the requirement's element: its name, its notes (the
// differences), and the user, revision and date text of the constraint. The differences are
// attribute numbers with the text before and after the change. A list is read anew by every
// Initialize: first a creation entry (revision 1, never stored) when the requirement has a
// create user, then one entry per constraint of the element, in the collection's order.
// Members with failure handling log "<Class>::<Member> ErrHandler [n][d]" and keep the reason
// for GetLastError. Objects are used on the thread that created them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_RequirementLog{
    0x7D2E4B19, 0x5A63, 0x4F0C, {0x8B, 0x21, 0x3E, 0x96, 0xC4, 0x07, 0xD1, 0x5A}};
inline constexpr com::CLSID CLSID_RequirementLogList{
    0x2F8A61C3, 0x9E47, 0x4D25, {0xA6, 0x0B, 0x5C, 0x13, 0xE8, 0x72, 0x4B, 0x9D}};
inline constexpr const char* kProgIdRequirementLog = "Tessaly.RequirementLog";
inline constexpr const char* kProgIdRequirementLogList = "Tessaly.RequirementLogList";

// DISPIDs: the type-library positions, from 1. Part of the type library.
enum class RequirementLogDispId : int32_t {
  Name = 1,
  ModifiedUser = 2,
  Revision = 3,
  ParentTLAID = 4,
  Notes = 5,
  ModifiedDate = 6,
  GetDifference = 7,
  GetDifferenceCount = 8,
  GetLastError = 9,
};

enum class RequirementLogListDispId : int32_t {
  GetAt = 1,
  Count = 2,
  GetLastError = 3,
  AddNew = 4,
  Initialize = 5,
};

struct _RequirementLog : com::IDispatch {
  static constexpr com::IID kIID{0x4C7B0E82, 0x1D39, 0x4A6F, {0x95, 0x2E, 0x60, 0xB8, 0x1F, 0xA4, 0x37, 0xC1}};
  using Base = com::IDispatch;

  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  virtual std::string get_ModifiedUser() = 0;
  virtual void put_ModifiedUser(const std::string& value) = 0;
  virtual int32_t get_Revision() = 0;
  virtual void put_Revision(int32_t value) = 0;
  virtual int32_t get_ParentTLAID() = 0;
  virtual void put_ParentTLAID(int32_t value) = 0;
  // The differences in their stored form: "<number>##<before>##<after>##" each, every "#"
  // inside a text written as "'#'".
  virtual std::string get_Notes() = 0;
  virtual double get_ModifiedDate() = 0;
  virtual void put_ModifiedDate(double value) = 0;
  // The difference at pos (0-based) into the three out arguments (a 32-bit number and two
  // texts); pos equal to the count gives 0 and empty texts, any other pos outside raises.
  virtual bool GetDifference(int16_t pos, com::Variant& term, com::Variant& before, com::Variant& after) = 0;
  // 0, logged, for an entry whose notes were never parsed.
  virtual int16_t GetDifferenceCount() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~_RequirementLog() = default;
};

struct _RequirementLogList : com::IDispatch {
  static constexpr com::IID kIID{0x9A15D3F7, 0x6C28, 0x4E81, {0xB4, 0x5D, 0x0F, 0x27, 0x93, 0xE6, 0x58, 0x2B}};
  using Base = com::IDispatch;

  // The entry at index (0-based); index Count gives no object quietly, any other index
  // outside is logged.
  virtual com::ComPtr<_RequirementLog> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  // A new constraint on the element and a new entry bound to it; the caller fills the entry
  // and calls its Update, which stores the constraint.
  virtual com::ComPtr<_RequirementLog> AddNew() = 0;
  // Reads the history of the requirement with that handle (registered in the identity map).
  virtual bool Initialize(int32_t parentTLAID) = 0;

 protected:
  ~_RequirementLogList() = default;
};

}  // namespace tessaly
