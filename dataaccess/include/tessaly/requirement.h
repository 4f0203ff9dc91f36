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
struct _CommentItemList;
struct _FileItemList;
struct _TestItemList;
struct _MemberItemList;
struct _ReferenceList;
struct _RequirementTXData;
struct _RequirementLogList;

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
  GetRequirementByRevision = 401,
  SetRequirementByRevision = 402,
  GetRequirementCurrentRevision = 403,
  AddRelation = 501,
  SetRelationState = 502,
  GetRelationState = 503,
  DeleteRelation = 505,
  GetRelatedRequirements = 506,
  GetRelationRecord = 507,
  RestoreRelations = 508,
  GetParentRequirementTlaid = 601,
  GetChildList = 602,
  IsSelfOrParentTLAID = 603,
  IsInTrash = 604,
  UpdateTpos = 704,
  GetParentPackageTLAID = 705,
  Move = 701,
  CopyWithRelation = 702,
  Delete = 703,
  GenerateDiagram = 1101,
  ClipDiagram = 1102,
  SetExclusiveLock = 801,
  DetailText = 901,
  RTFDetail = 902,
  RTFEDDetail = 903,
  GetLinkedDocumentString = 904,
  SetLoadLinkedDocumentFilename = 905,
  GetTLRTFEDLinkedDocumentString = 906,
  IsUseLinkedDocument = 907,
  SetUseLinkedDocument = 908,
  GetTXData = 909,
  GetAttributeString = 1001,
  SetAttributeString = 1002,
  GetEnableUserSecurity = 802,
  GetIsLockByVersionControl = 803,
  GetSecurityLockStatus = 804,
  GetSecurityLockedUser = 805,
  ChangeSecurityLock = 806,
  IsCanAddDelChildBySecurity = 807,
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
  // The attached items, each a new list filled from the element at every call; none when the
  // list cannot be read (the list's reason in GetLastError).
  virtual com::ComPtr<_CommentItemList> GetCommentItemList() = 0;
  virtual com::ComPtr<_FileItemList> GetFileItemList() = 0;
  virtual com::ComPtr<_TestItemList> GetTestItemList() = 0;
  virtual com::ComPtr<_MemberItemList> GetMemberItemList() = 0;
  virtual com::ComPtr<_ReferenceList> GetReferenceList() = 0;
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
  // The history of the element, read anew; none (reason in GetLastError) on failure.
  virtual com::ComPtr<_RequirementLogList> GetRequirementLogList() = 0;
  // A new object of the same element rolled back to the revision; this one is not touched.
  virtual com::ComPtr<_Requirement> GetRequirementByRevision(int32_t targetRevision) = 0;
  // Rolls this object back in memory by undoing the recorded differences, newest first.
  virtual bool SetRequirementByRevision(int32_t targetRevision) = 0;

  // The one save: inserts a new requirement's element (and relates it to its parent
  // requirement when createRelation is set) or rewrites the stored one, then its fields,
  // tagged values, translations and history entry. False with the reason in GetLastError.
  virtual bool UpdateWithRelation(bool createRelation) = 0;

  // Relations: connectors of the types Dependency, Aggregation and Nesting between the
  // elements; a change requirement's relations are carried by the requirement it changes.
  // flag: 1 the opposite is the start, 2 a trace relation, 16 the type from the options.
  virtual bool AddRelation(int32_t oppositeTLAID, int32_t flag) = 0;
  virtual bool SetRelationState(int32_t oppositeTLAID, const std::string& Name, const std::string& Value) = 0;
  virtual std::string GetRelationState(int32_t oppositeTLAID, const std::string& Name) = 0;
  // Deletes every relation between the two, in both directions.
  virtual bool DeleteRelation(int32_t oppositeTLAID) = 0;
  // Every relation between the two as it is stored (ends, type, stereotype, direction, name,
  // notes, tagged values), as a record RestoreRelations makes them again from; "" for none.
  virtual std::string GetRelationRecord(int32_t oppositeTLAID) = 0;
  virtual bool RestoreRelations(const std::string& record) = 0;
  // reqType: 1 incoming (else outgoing), 2 only "Dirty" relations, 4 change requirements kept;
  // requirements in the trash are left out.
  virtual com::ComPtr<_ElementList> GetRelatedRequirements(int32_t reqType) = 0;

  virtual int32_t GetParentRequirementTlaid() = 0;
  virtual com::ComPtr<_ElementList> GetChildList() = 0;
  virtual bool IsSelfOrParentTLAID(int32_t tlaid) = 0;
  virtual bool IsInTrash() = 0;

  // Writes Tpos into the stored element's tree position; false for a requirement not stored.
  virtual bool UpdateTpos() = 0;
  // The handle of the package that holds the element.
  virtual int32_t GetParentPackageTLAID() = 0;
  // Under a package or requirement, with the options' relation and category rules; false with
  // the reason in GetLastError.
  virtual bool Move(int32_t toTLAID) = 0;
  // A saved copy under the destination (20 attributes, detail, linked document through
  // filename, user-defined attributes; no ID); none on failure.
  virtual com::ComPtr<_Requirement> CopyWithRelation(int32_t toTLAID, bool createRelation, const std::string& filename) = 0;
  // Into the trash (useTrash), else out of the repository.
  virtual bool Delete(bool useTrash) = 0;
  // The relationship map: a diagram in the tool, its image filePath + ".png" and its box file
  // filePath + ".txt"; the diagram's ID, 0 on failure.
  virtual int32_t GenerateDiagram(int32_t diagramOptions, const std::string& filePath) = 0;
  // Puts the diagram's image on the session's clipboard as a bitmap; false when it cannot.
  virtual bool ClipDiagram(int32_t diagramID) = 0;

  // Locks. The exclusive lock (nested per process) marks the requirement as being edited;
  // the security lock is the tool's user lock; the version-control lock comes from the
  // nearest controlled package (true also when that cannot be found out).
  virtual bool SetExclusiveLock(bool value) = 0;
  virtual bool GetEnableUserSecurity() = 0;
  virtual bool GetIsLockByVersionControl() = 0;
  // 0, 2 (login user) or 3 (another user) under user security with the RequireLock policy;
  // 0 otherwise.
  virtual int16_t GetSecurityLockStatus() = 0;
  virtual std::string GetSecurityLockedUser() = 0;
  // 0 done; 1 held by another user; 2 an item below not changed; 3 refused or failed.
  virtual int16_t ChangeSecurityLock(bool bLock, bool bIncludeChildPackage) = 0;
  virtual bool IsCanAddDelChildBySecurity() = 0;

  // The detail: plain text or RTF in, the tool's stored note form inside; RTFDetail is the
  // note of the tagged value "RTFDetail". The linked document replaces the detail while used;
  // the file named is loaded into it at the next save.
  virtual std::string get_DetailText() = 0;
  virtual void put_DetailText(const std::string& text) = 0;
  virtual std::string get_RTFDetail() = 0;
  virtual std::string get_RTFEDDetail() = 0;
  virtual void put_RTFEDDetail(const std::string& rtf) = 0;
  virtual std::string GetLinkedDocumentString() = 0;
  virtual bool SetLoadLinkedDocumentFilename(const std::string& filename) = 0;
  virtual std::string GetTLRTFEDLinkedDocumentString() = 0;
  virtual bool IsUseLinkedDocument() = 0;
  virtual com::Variant SetUseLinkedDocument(bool bUse) = 0;
  // The translation of one language (code compared exactly), made once and kept.
  virtual com::ComPtr<_RequirementTXData> GetTXData(const std::string& lang) = 0;

  // Attributes by the main program's column numbers (50000-59999 translations, 60001-60099
  // user-defined attributes) as text; "" for a number without meaning. A write is refused on
  // a locked requirement unless forced, and for the approved status always.
  virtual std::string GetAttributeString(int32_t num) = 0;
  virtual bool SetAttributeString(int32_t num, const std::string& str, bool force) = 0;

 protected:
  ~_Requirement() = default;
};

}  // namespace tessaly
