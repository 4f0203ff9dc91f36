// The requirement of the Tessaly type library: class Requirement, interface _Requirement.
//
// A Requirement is the working copy of one requirement element of the modelling tool: the
// element's columns, the tagged values that carry the requirement attributes (a tag cache,
// read as a whole at first use) and a few derived values. Properties never touch the
// repository and never fail; nothing reaches the repository before a save, except the members
// that say so (DelExtendedAttribute, RenameExtendedAttribute, RewriteTextTag). The identity map
// holds one Requirement per handle while a project is open.
//
// Members with failure handling never raise: they log "Requirement::<Member> ErrHandler [n][d]"
// and keep the reason for GetLastError. Booleans cross IDispatch as -1/0, dates as OLE dates.
// Used on the library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

struct _ElementList;

inline constexpr com::CLSID CLSID_Requirement{
    0x5B1C7E40, 0x2D8A, 0x4C61, {0x9F, 0x3E, 0x71, 0xA2, 0x0B, 0x6D, 0x94, 0xC8}};
inline constexpr const char* kProgIdRequirement = "Tessaly.Requirement";

// DISPIDs of _Requirement. The interface is specified in groups (fields and loading, tagged
// values, history, relations, child lists …); each group keeps its own order, and the group
// of n-th place gets the block n × 100: fields 101…, tagged values 301…, child lists 601….
// Part of the type library.
enum class RequirementDispId : int32_t {
  ConstraintList = 101,
  Difficulty = 102,
  TLAID = 103,
  ObjStatus = 104,
  ParentTLAID = 105,
  IsChange = 106,
  IsReconsider = 107,
  IsLocked = 108,
  IsApproved = 109,
  IsFinished = 110,
  LastModifiedUser = 111,
  ApprovedUser = 112,
  ModifiedDate = 113,
  Name = 114,
  Alias = 115,
  Priority = 116,
  RegisteredDate = 117,
  RequirementID = 118,
  GetInnerRequirementID = 119,
  GetRequirementID = 120,
  RequirementType = 121,
  RequirementCategoryName = 122,
  RequirementCategoryIconID = 123,
  RiskLevel = 124,
  Stability = 125,
  Status = 126,
  TimeLimit = 127,
  Version = 128,
  Phase = 129,
  Revision = 130,
  WorkAmount = 131,
  Tpos = 132,
  GUID = 133,
  CreateUser = 134,
  KeyWords = 135,
  GetCommentItemList = 136,
  GetFileItemList = 137,
  GetTestItemList = 138,
  GetMemberItemList = 139,
  GetUserListString = 140,
  GetRequirementLogList = 141,
  GetReferenceList = 142,
  UpdateWithRelation = 143,
  SetIDMapper = 144,
  Refresh = 145,
  GetParentPackageID = 146,
  GetParentPackageName = 147,
  GetLastError = 148,
  RewriteTextTag = 301,
  HaveChange = 302,
  GetExtendedAttribute = 303,
  SetExtendedAttribute = 304,
  DelExtendedAttribute = 305,
  RenameExtendedAttribute = 306,
  GetRequirementCurrentRevision = 403,
  GetParentRequirementTlaid = 601,
  GetChildList = 602,
  IsSelfOrParentTLAID = 603,
  IsInTrash = 604,
  UpdateTpos = 704,
  GetParentPackageTLAID = 705,
};

struct _Requirement : com::IDispatch {
  static constexpr com::IID kIID{0x1E6F2A93, 0x7C04, 0x4B58, {0xA1, 0xD7, 0x3C, 0x58, 0xE9, 0x02, 0x6B, 0x4F}};
  using Base = com::IDispatch;

  virtual std::string get_ConstraintList() = 0;
  virtual void put_ConstraintList(const std::string& value) = 0;
  // Puts of the four levels replace an empty text by the middle level's word.
  virtual std::string get_Difficulty() = 0;
  virtual void put_Difficulty(const std::string& value) = 0;
  virtual int32_t get_TLAID() = 0;
  virtual int32_t get_ObjStatus() = 0;
  virtual void put_ObjStatus(int32_t value) = 0;
  virtual int32_t get_ParentTLAID() = 0;
  virtual void put_ParentTLAID(int32_t value) = 0;
  virtual bool get_IsChange() = 0;
  virtual void put_IsChange(bool value) = 0;
  virtual bool get_IsReconsider() = 0;
  virtual void put_IsReconsider(bool value) = 0;
  virtual bool get_IsLocked() = 0;
  virtual void put_IsLocked(bool value) = 0;
  virtual bool get_IsApproved() = 0;
  virtual void put_IsApproved(bool value) = 0;
  virtual bool get_IsFinished() = 0;
  virtual void put_IsFinished(bool value) = 0;
  virtual std::string get_LastModifiedUser() = 0;
  virtual std::string get_ApprovedUser() = 0;
  virtual void put_ApprovedUser(const std::string& value) = 0;
  virtual double get_ModifiedDate() = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  virtual std::string get_Alias() = 0;
  virtual void put_Alias(const std::string& value) = 0;
  virtual std::string get_Priority() = 0;
  virtual void put_Priority(const std::string& value) = 0;
  virtual double get_RegisteredDate() = 0;
  // Cuts the category's prefix off the front.
  virtual void put_RequirementID(const std::string& value) = 0;
  virtual std::string GetInnerRequirementID() = 0;
  // The ID as shown: with the category's prefix when an ID scheme is on and the prefix flag set.
  virtual std::string GetRequirementID() = 0;
  virtual std::string get_RequirementType() = 0;
  virtual void put_RequirementType(const std::string& value) = 0;
  virtual std::string get_RequirementCategoryName() = 0;
  virtual void put_RequirementCategoryName(const std::string& value) = 0;
  virtual int32_t get_RequirementCategoryIconID() = 0;
  virtual std::string get_RiskLevel() = 0;
  virtual void put_RiskLevel(const std::string& value) = 0;
  virtual std::string get_Stability() = 0;
  virtual void put_Stability(const std::string& value) = 0;
  virtual std::string get_Status() = 0;
  virtual void put_Status(const std::string& value) = 0;
  virtual double get_TimeLimit() = 0;
  virtual void put_TimeLimit(double value) = 0;
  virtual std::string get_Version() = 0;
  virtual void put_Version(const std::string& value) = 0;
  virtual std::string get_Phase() = 0;
  virtual void put_Phase(const std::string& value) = 0;
  virtual int32_t get_WorkAmount() = 0;
  virtual void put_WorkAmount(int32_t value) = 0;
  virtual int32_t get_Tpos() = 0;
  virtual void put_Tpos(int32_t value) = 0;
  virtual std::string get_GUID() = 0;
  virtual std::string get_CreateUser() = 0;
  virtual std::string get_KeyWords() = 0;
  virtual void put_KeyWords(const std::string& value) = 0;
  // The element's resource assignments as "member##role##" per assignment, "" for none.
  virtual std::string GetUserListString() = 0;
  // Keeps the mapper that resolves requirement IDs in relation lists.
  virtual void SetIDMapper(com::ComPtr<com::IDispatch> pIDMapper) = 0;
  // The current revision as decimal text (read once, then kept until the next refresh).
  virtual std::string get_Revision() = 0;
  // Re-reads the requirement from its element (found by GUID); false when the GUID now names
  // another element.
  virtual bool Refresh() = 0;
  virtual std::string GetParentPackageID() = 0;
  virtual std::string GetParentPackageName() = 0;
  virtual std::string GetLastError() = 0;

  virtual void RewriteTextTag() = 0;
  virtual std::string GetExtendedAttribute(const std::string& name) = 0;
  virtual bool SetExtendedAttribute(const std::string& name, const std::string& value) = 0;
  virtual void DelExtendedAttribute(const std::string& name) = 0;
  virtual bool RenameExtendedAttribute(const std::string& oldName, const std::string& newName) = 0;

  // The number of history entries (constraints) of the element plus 1; 0 on failure.
  virtual int32_t GetRequirementCurrentRevision() = 0;

  virtual int32_t GetParentRequirementTlaid() = 0;
  virtual com::ComPtr<_ElementList> GetChildList() = 0;
  virtual bool IsSelfOrParentTLAID(int32_t tlaid) = 0;
  virtual bool IsInTrash() = 0;

  // Writes Tpos into the stored element's tree position; false for a requirement not stored.
  virtual bool UpdateTpos() = 0;
  // The handle of the package that holds the element.
  virtual int32_t GetParentPackageTLAID() = 0;

 protected:
  ~_Requirement() = default;
};

}  // namespace tessaly
