// Reference data of the Tessaly type library: RefInfo and its list entries RequirementType,
// RequirementStatus and RequirementCategory.
//
// RefInfo is the registry of an open project's reference lists (kinds in RefType, types.h):
// requirement types, statuses and categories as objects; roles, RTF templates, realisation
// stereotypes and test types as texts. The manager creates one per open, fills it once and
// hands it out (TLManager::GetReferenceInfo); it is served from memory until the project
// closes. Lists are read one entry per call: a call with a kind answers the first entry, calls
// with RefTypeNextItem the next ones, "" or no object after the last. Entries are edited on the
// objects and written back by RefInfo::Update (or dropped by RefInfo::Cancel) per kind.
//
// Every member with failure handling never raises: it logs one line, keeps the reason for
// GetLastError and answers false, no object or "". Booleans cross IDispatch as -1/0. DISPIDs
// are the type-library positions from 1; a property's get and put share one.
// Objects belong to the thread of the manager; nothing is locked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "tessaly/types.h"

namespace tessaly {

namespace com = valdo::com;

// The enumeration RefType (types.h) in the type library.
inline constexpr com::GUID kRefTypeEnumGuid{
    0x92D67426, 0x4E8E, 0x4F59, {0x90, 0x2B, 0x41, 0xF4, 0xD5, 0x05, 0xB8, 0x30}};

inline constexpr com::CLSID CLSID_RefInfo{
    0x10D3D1F5, 0x0A78, 0x48FE, {0xBF, 0x39, 0x47, 0x2D, 0x44, 0x5C, 0x83, 0xCC}};
inline constexpr com::CLSID CLSID_RequirementType{
    0x7AFD729F, 0x2E55, 0x4AF2, {0xAB, 0x02, 0xEF, 0x20, 0x27, 0x17, 0x20, 0xAA}};
inline constexpr com::CLSID CLSID_RequirementStatus{
    0xC3EDFE07, 0xEF46, 0x464B, {0xA0, 0xFE, 0xD7, 0x31, 0xB9, 0x9F, 0x08, 0x39}};
inline constexpr com::CLSID CLSID_RequirementCategory{
    0x1C616202, 0x3290, 0x4056, {0x9F, 0x9C, 0x23, 0x46, 0x33, 0xEC, 0x6E, 0x1B}};
inline constexpr const char* kProgIdRefInfo = "Tessaly.RefInfo";
inline constexpr const char* kProgIdRequirementType = "Tessaly.RequirementType";
inline constexpr const char* kProgIdRequirementStatus = "Tessaly.RequirementStatus";
inline constexpr const char* kProgIdRequirementCategory = "Tessaly.RequirementCategory";

struct _RefInfo : com::IDispatch {
  static constexpr com::IID kIID{0x67DD7637, 0x0327, 0x4D16, {0xB0, 0xDA, 0x30, 0x40, 0x34, 0x15, 0x0D, 0x4E}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idGetLastError = 1, idGetReferenceInfo = 2, idGetReferenceInfoObject = 3,
                              idAddNewObject = 4, idAddString = 5, idUpdate = 6, idCancel = 7,
                              idIsNotUseInfo = 8 };

  virtual std::string GetLastError() = 0;
  // The next text of a text list (kinds 3 to 6, then RefTypeNextItem); "" after the last.
  virtual std::string GetReferenceInfo(int32_t typeRef) = 0;
  // The next entry of an object list (kinds 1, 2, 7, then RefTypeNextItem); none after the last.
  virtual com::ComPtr<com::IDispatch> GetReferenceInfoObject(int32_t typeRef) = 0;
  // A new, empty entry of kind 1, 2 or 7 keyed by Name (letter case ignored); none when the key
  // is taken, the name cannot be stored, or for another kind.
  virtual com::ComPtr<com::IDispatch> AddNewObject(int32_t typeRef, const std::string& Name) = 0;
  // Kind 5 only: appends a realisation stereotype.
  virtual bool AddString(int32_t typeRef, const std::string& str) = 0;
  // Writes the list of the kind (1, 2, 5, 7) back to the project.
  virtual bool Update(int32_t typeRef) = 0;
  // Kinds 1, 2, 7: undoes the edits of every entry and drops the new ones.
  virtual bool Cancel(int32_t typeRef) = 0;
  // True when no requirement uses the type, status or category named info.
  virtual bool IsNotUseInfo(int32_t typeRef, const std::string& info) = 0;

 protected:
  ~_RefInfo() = default;
};

// A requirement type: a row of t_requiretypes, shown by its name, carried by requirements as
// their stereotype. Edits are kept until RefInfo::Update; Cancel undoes them.
struct _RequirementType : com::IDispatch {
  static constexpr com::IID kIID{0x0AEEDD72, 0x11E6, 0x40AA, {0xA6, 0xCB, 0x2F, 0x9B, 0x14, 0x9B, 0x4F, 0x2F}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idName = 1, idStereotype = 2, idDescription = 3, idNote = 4, idTpos = 5,
                              idDelete = 6, idIsNew = 7, idGetLastError = 8, idCancel = 9, idGetProfile = 10 };

  // The name, or the stereotype when the name is empty.
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  // Write-only; an empty value is ignored.
  virtual void put_Stereotype(const std::string& value) = 0;
  virtual std::string get_Description() = 0;
  virtual void put_Description(const std::string& value) = 0;
  virtual std::string get_Note() = 0;
  virtual void put_Note(const std::string& value) = 0;
  virtual int32_t get_Tpos() = 0;
  // Reordering is no edit: it reaches the project with the list's order.
  virtual void put_Tpos(int32_t value) = 0;
  virtual bool Delete() = 0;
  virtual bool IsNew() = 0;
  virtual std::string GetLastError() = 0;
  virtual bool Cancel() = 0;
  // The stereotype's profile: the part before its first "::", else "".
  virtual std::string GetProfile() = 0;

 protected:
  ~_RequirementType() = default;
};

// A requirement status: a row of t_statustypes with its colour and order kept in t_genopt.
struct _RequirementStatus : com::IDispatch {
  static constexpr com::IID kIID{0xDE267556, 0x44D5, 0x4FE1, {0xA0, 0xFB, 0xA0, 0x94, 0xDB, 0x4B, 0x97, 0x68}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idName = 1, idDescription = 2, idColor = 3, idTpos = 4, idDelete = 5,
                              idIsNew = 6, idGetLastError = 7, idCancel = 8 };

  virtual std::string get_Name() = 0;
  // A stored status keeps its name: its Update refuses a changed one.
  virtual void put_Name(const std::string& value) = 0;
  virtual std::string get_Description() = 0;
  virtual void put_Description(const std::string& value) = 0;
  virtual int32_t get_Color() = 0;
  virtual void put_Color(int32_t value) = 0;
  virtual int32_t get_Tpos() = 0;
  virtual void put_Tpos(int32_t value) = 0;
  virtual bool Delete() = 0;
  virtual bool IsNew() = 0;
  virtual std::string GetLastError() = 0;
  virtual bool Cancel() = 0;

 protected:
  ~_RequirementStatus() = default;
};

// A requirement category: a t_xref row with the element type, icon, ID prefix and ID counter
// of its requirements; the display order is the RequirementCategory enumeration.
struct _RequirementCategory : com::IDispatch {
  static constexpr com::IID kIID{0x446C6C86, 0xB9ED, 0x4B0C, {0xAC, 0xBB, 0xA1, 0xDF, 0xC9, 0x18, 0x1C, 0x46}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idName = 1, idObjectType = 2, idIconID = 3, idDescription = 4, idIDCounter = 5,
                              idPrefix = 6, idTpos = 7, idDelete = 8, idIsNew = 9, idGetLastError = 10,
                              idCancel = 11 };

  virtual std::string get_Name() = 0;
  // A stored category keeps its name: its Update refuses a changed one.
  virtual void put_Name(const std::string& value) = 0;
  virtual std::string get_ObjectType() = 0;
  virtual void put_ObjectType(const std::string& value) = 0;
  virtual int32_t get_IconID() = 0;
  virtual void put_IconID(int32_t value) = 0;
  virtual std::string get_Description() = 0;
  virtual void put_Description(const std::string& value) = 0;
  // The next counter text as stored (not re-read).
  virtual std::string get_IDCounter() = 0;
  virtual void put_IDCounter(const std::string& value) = 0;
  virtual std::string get_Prefix() = 0;
  virtual void put_Prefix(const std::string& value) = 0;
  virtual int32_t get_Tpos() = 0;
  virtual void put_Tpos(int32_t value) = 0;
  virtual bool Delete() = 0;
  virtual bool IsNew() = 0;
  virtual std::string GetLastError() = 0;
  virtual bool Cancel() = 0;

 protected:
  ~_RequirementCategory() = default;
};

}  // namespace tessaly
