// Requirement: the working copy of one requirement element (Tessaly.Requirement).
//
// requirement.cpp holds the fields, properties, the two fills (from the tool's element and
// from the pre-read rows) and the displayed ID; requirementtags.cpp the tag cache and the
// extended attributes; requirementtree.cpp the child list and the parent walks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "elementlist/listedstate.h"
#include "manager/errorhandler.h"
#include "modeltool/element.h"
#include "package/package.h"
#include "package/readstate.h"
#include "package/tagcache.h"
#include "tessaly/requirement.h"

namespace tessaly {

class DbConnection;
struct SqlCommand;
class ElementList;
class RequirementTXData;
class RequirementLog;

class Requirement final : public com::DispatchObject<Requirement, _Requirement> {
 public:
  Requirement();
  ~Requirement() override;
  // A project holds many: they come from a pool of their own (objectpool.h).
  static void* operator new(size_t size);
  static void operator delete(void* object, size_t size) noexcept;

  std::string get_ConstraintList() override { return ConstraintList; }
  void put_ConstraintList(const std::string& value) override { ConstraintList = value; }
  std::string get_Difficulty() override { return Difficulty; }
  void put_Difficulty(const std::string& value) override { Difficulty = LevelTextOrDefault(value); }
  int32_t get_TLAID() override { return TLAID; }
  int32_t get_ObjStatus() override { return ObjStatus; }
  void put_ObjStatus(int32_t value) override { ObjStatus = value; }
  int32_t get_ParentTLAID() override { return ParentTLAID; }
  void put_ParentTLAID(int32_t value) override { ParentTLAID = value; }
  bool get_IsChange() override { return IsChange; }
  void put_IsChange(bool value) override { IsChange = value; }
  bool get_IsReconsider() override { return IsReconsider; }
  void put_IsReconsider(bool value) override { IsReconsider = value; }
  bool get_IsLocked() override { return IsLocked; }
  void put_IsLocked(bool value) override;
  bool get_IsApproved() override { return IsApproved; }
  void put_IsApproved(bool value) override { IsApproved = value; }
  bool get_IsFinished() override { return IsFinished; }
  void put_IsFinished(bool value) override { IsFinished = value; }
  std::string get_LastModifiedUser() override { return LastModifiedUser; }
  std::string get_ApprovedUser() override { return ApprovedUser; }
  void put_ApprovedUser(const std::string& value) override { ApprovedUser = value; }
  double get_ModifiedDate() override { return ModifiedDate; }
  std::string get_Name() override { return Name; }
  void put_Name(const std::string& value) override { Name = value; }
  std::string get_Alias() override { return Alias; }
  void put_Alias(const std::string& value) override { Alias = value; }
  std::string get_Priority() override { return Priority; }
  void put_Priority(const std::string& value) override { Priority = LevelTextOrDefault(value); }
  double get_RegisteredDate() override { return RegisteredDate; }
  void put_RequirementID(const std::string& value) override;
  std::string GetInnerRequirementID() override { return RequirementID; }
  std::string GetRequirementID() override;
  std::string get_RequirementType() override { return RequirementType; }
  void put_RequirementType(const std::string& value) override { RequirementType = value; }
  std::string get_RequirementCategoryName() override;
  void put_RequirementCategoryName(const std::string& value) override;
  int32_t get_RequirementCategoryIconID() override;
  std::string get_RiskLevel() override { return RiskLevel; }
  void put_RiskLevel(const std::string& value) override { RiskLevel = LevelTextOrDefault(value); }
  std::string get_Stability() override { return Stability; }
  void put_Stability(const std::string& value) override { Stability = LevelTextOrDefault(value); }
  std::string get_Status() override { return Status; }
  void put_Status(const std::string& value) override;
  double get_TimeLimit() override { return TimeLimit; }
  void put_TimeLimit(double value) override { TimeLimit = value; }
  std::string get_Version() override { return Version; }
  void put_Version(const std::string& value) override { Version = value; }
  std::string get_Phase() override { return Phase; }
  void put_Phase(const std::string& value) override { Phase = value; }
  int32_t get_WorkAmount() override { return WorkAmount; }
  void put_WorkAmount(int32_t value) override { WorkAmount = value; }
  int32_t get_Tpos() override { return Tpos; }
  void put_Tpos(int32_t value) override { Tpos = value; }
  std::string get_GUID() override { return GUID; }
  std::string get_CreateUser() override { return CreateUser; }
  std::string get_KeyWords() override { return KeyWords; }
  void put_KeyWords(const std::string& value) override { KeyWords = value; }
  std::string GetUserListString() override;
  // Attached-item lists (attached/).
  com::ComPtr<_CommentItemList> GetCommentItemList() override;
  com::ComPtr<_FileItemList> GetFileItemList() override;
  com::ComPtr<_TestItemList> GetTestItemList() override;
  com::ComPtr<_MemberItemList> GetMemberItemList() override;
  com::ComPtr<_ReferenceList> GetReferenceList() override;
  void SetIDMapper(com::ComPtr<com::IDispatch> pIDMapper) override { IDMapper = std::move(pIDMapper); }
  std::string get_Revision() override;
  // A revision read for many requirements at once (a document of a package): kept only while
  // this one knows none yet, as get_Revision would have read the same.
  void SetRevisionIfUnknown(int32_t revision) {
    if (Revision == 0) Revision = revision;
  }
  bool Refresh() override;
  int32_t GetRequirementCurrentRevision() override;
  com::ComPtr<_RequirementLogList> GetRequirementLogList() override;
  com::ComPtr<_Requirement> GetRequirementByRevision(int32_t targetRevision) override;
  bool SetRequirementByRevision(int32_t targetRevision) override;
  bool UpdateWithRelation(bool createRelation) override;
  std::string GetParentPackageID() override;
  std::string GetParentPackageName() override;
  std::string GetLastError() override { return LastError_.Text(); }

  void RewriteTextTag() override;
  std::string GetExtendedAttribute(const std::string& name) override;
  bool SetExtendedAttribute(const std::string& name, const std::string& value) override;
  void DelExtendedAttribute(const std::string& name) override;
  bool RenameExtendedAttribute(const std::string& oldName, const std::string& newName) override;

  bool AddRelation(int32_t oppositeTLAID, int32_t flag) override;
  bool SetRelationState(int32_t oppositeTLAID, const std::string& name, const std::string& value) override;
  std::string GetRelationState(int32_t oppositeTLAID, const std::string& name) override;
  bool DeleteRelation(int32_t oppositeTLAID) override;
  std::string GetRelationRecord(int32_t oppositeTLAID) override;
  bool RestoreRelations(const std::string& record) override;
  com::ComPtr<_ElementList> GetRelatedRequirements(int32_t reqType) override;

  int32_t GetParentRequirementTlaid() override;
  com::ComPtr<_ElementList> GetChildList() override;
  bool IsSelfOrParentTLAID(int32_t tlaid) override;
  bool IsInTrash() override;
  bool UpdateTpos() override;
  int32_t GetParentPackageTLAID() override;
  bool Move(int32_t toTLAID) override;
  com::ComPtr<_Requirement> CopyWithRelation(int32_t toTLAID, bool createRelation, const std::string& filename) override;
  bool Delete(bool useTrash) override;
  // Internal to the library (moves/).
  bool MoveWithRelation(int32_t toTLAID, bool addRelation, bool deleteOldRelation, bool changeCategory);
  bool AreChildPackagesUserLocked();
  bool RefreshParentPackageTLID();
  int32_t GenerateDiagram(int32_t diagramOptions, const std::string& filePath) override;
  bool ClipDiagram(int32_t diagramID) override;
  bool SetExclusiveLock(bool value) override;
  bool GetEnableUserSecurity() override;
  bool GetIsLockByVersionControl() override;
  int16_t GetSecurityLockStatus() override;
  std::string GetSecurityLockedUser() override;
  int16_t ChangeSecurityLock(bool bLock, bool bIncludeChildPackage) override;
  bool IsCanAddDelChildBySecurity() override;

  std::string get_DetailText() override;
  void put_DetailText(const std::string& text) override;
  std::string get_RTFDetail() override;
  std::string get_RTFEDDetail() override;
  void put_RTFEDDetail(const std::string& rtf) override;
  std::string GetLinkedDocumentString() override;
  bool SetLoadLinkedDocumentFilename(const std::string& filename) override;
  std::string GetTLRTFEDLinkedDocumentString() override;
  bool IsUseLinkedDocument() override { return UseLinkedDocument; }
  com::Variant SetUseLinkedDocument(bool bUse) override;
  com::ComPtr<_RequirementTXData> GetTXData(const std::string& lang) override;

  std::string GetAttributeString(int32_t num) override;
  bool SetAttributeString(int32_t num, const std::string& str, bool force) override;

  // Internal to the library.
  // freshlyRead: the element was read from the project just now, so its own lock flag is the
  // stored one and the style is not read again.
  void SetAttributes(const com::ComPtr<valdo::modeltool::IElement>& element, bool freshlyRead = false);
  // Fills the object from one pre-read element row and the side rows of its Object_ID (any
  // row set may be null: its step is skipped); the cursors are shared by all requirements,
  // visited in ascending Object_ID order.
  bool SetAttributesFromXML(const PreReadRow& elementRow, const PreReadRows* tagRows, int32_t& tagCursor,
                            const PreReadRows* childRows, int32_t& childCursor, const PreReadRows* stereotypeRows,
                            int32_t& stereotypeCursor);
  // Sets GUID for a requirement that has none; raises 999 "GUID Format Error." for a text that
  // is not a GUID in braces.
  void CheckGUIDFormat(const std::string& guid);
  int32_t GetParentPackageToolID() const { return ParentPackageToolID; }
  std::string GetCategoryObjectType();
  std::string GetCategoryPrefix();
  // Completes a listed requirement: an ID from an enabled counter, the default type, its
  // category tag; saves it when the ID or the type changed.
  void FillMissingDefaults();
  // The hierarchy counter (tagged value AutoIDCounter): the number the next child receives, 1
  // when absent or unreadable. Counted in 32 bits, so that no two children share a number.
  int32_t GetChildAutoIDCounter();
  // The counter, after storing counter + 1.
  int32_t GetChildAutoIDCountUP();
  void ClearChildAutoIDCounter();
  // The relation from the requirement to its parent (SysML: the parent handle unless a top
  // package; else the nearest requirement above); true when there is none to make.
  bool AddParentRelation();
  // Whether candidate is the start package or one of its ancestors (tool package IDs); a
  // damaged tree whose walk does not end raises Overflow.
  bool IsParentPackageTLID(int32_t candidate, int32_t start);
  // 1 in the trash, -1 not: for the requirement and everything below it.
  void SetInTrashRecursive(int16_t state);
  // The tool's locked flag on everything below and, unless packagesOnly, on the element.
  void SetLockedRecursive(bool locked, bool packagesOnly);
  // The tool's user lock taken or released on everything below and on the element.
  void SetUserLockRecursive(bool lock);

  std::string GetTagValue(std::string_view name);
  // The cached text of a tag, as GetTagValue answers it, without a copy; valid until the
  // tags change.
  const std::string& TagText(std::string_view name);
  void SetTagValue(const std::string& name, const std::string& value);
  void ReadAllToCache(bool preferTool);
  // The tag rows of the element over the direct connection.
  void ReadTagValues(DbConnection& connection);
  void SaveTagValues();
  // Writes one tag over the connection (an update first when the element is stored); the
  // number of rows touched, more than 1 when the element holds duplicates of the name.
  int32_t SaveOneTagValue(DbConnection& connection, const std::string& objectId, std::string name,
                          const std::string& type, const std::string& value);
  // The two statements of that write: the update of the stored row (none for an element not
  // stored yet) and the insert for when the update finds no row.
  std::optional<SqlCommand> TagUpdateCommand(const std::string& objectId, std::string name, const std::string& type,
                                             const std::string& value) const;
  // One update of the tags whose update is a plain value (not a memo, not the ID), answering the
  // name of every row it changed; nullopt for a tag that needs an update of its own.
  // With answered false it answers no rows: the number of rows it changed tells how many there were.
  std::optional<SqlCommand> PlainTagsUpdateCommand(const std::string& objectId,
                                                   const std::vector<std::pair<std::string, std::string>>& tags,
                                                   bool answered = true) const;
  // One insert of those tags, of each name that no row of the element holds.
  SqlCommand PlainTagsInsertCommand(const std::string& objectId,
                                    const std::vector<std::pair<std::string, std::string>>& tags) const;
  bool IsPlainTagUpdate(const std::string& name, const std::string& type, const std::string& value) const;
  SqlCommand TagInsertCommand(const std::string& objectId, std::string name, const std::string& type,
                              const std::string& value) const;
  void AddTagDirectly(const std::string& name, const std::string& type, const std::string& value);
  void DeleteTagValue(const std::string& name);
  void SetAttributesFromTags(const std::string& elementName, const std::string& notes, const std::string& author,
                             double modifiedDate, const std::string& elementType);
  static std::string LevelTextOrDefault(const std::string& text);
  // The history entry of the differences between this object and stored (a fresh copy of
  // the same element), or none when they cannot be computed. history, when given, receives the
  // element's constraints as read for the entry's revision.
  com::ComPtr<RequirementLog> GetRevisionDiff(Requirement& stored,
                                              com::ComPtr<valdo::modeltool::ICollection>* history = nullptr);
  // Writes every field into the tool element, saves it and the tagged values; errors pass.
  // storedLocked: whether the element as stored holds the lock flag, when the caller has just
  // read it; keepStoredMark: the flag ends set also when IsLocked is clear.
  void CopyAttributeToTLObj(std::optional<bool> storedLocked = std::nullopt, bool keepStoredMark = false);
  // The save's ID draw: a new ID when the requirement has none and automatic IDs are on.
  void DrawNewID();
  // Keeps what the object holds as what it read: after a load or a refresh, and after a save
  // (KeepWrittenState, from the element and tags as written).
  void KeepReadState();
  void KeepWrittenState();
  // Takes from stored (a fresh copy of the element) every field and tag that another user
  // changed and this object has not since it read them; nothing for an object that read nothing.
  void MergeStored(Requirement& stored);
  // Whether the save keeps the lock mark of stored: this object left IsLocked as read and the
  // stored element's mark changed since (another user's exclusive lock, say).
  bool KeepsStoredLock(const Requirement& stored) const;
  // Puts back what a save that rolls back changed in the object (at the batch's rollback).
  void ForgetOnRollback();

  // Relations: the next GetRelatedRequirements builds its lists anew; the list of the
  // requirements of the list given that are not in the trash; the relations named by a
  // blank-separated list of requirement IDs added ("-" before an ID: deleted), kind 0 from
  // this requirement, kind 1 towards it. False when a part failed (reason in GetLastError).
  void ClearRelatedRequirementsCache();
  com::ComPtr<ElementList> FilterTrashed(ElementList& list);
  bool ApplyRelationList(const std::string& text, int32_t kind);

  // The translation of a language (made and cached at the first request); the cached ones in
  // the order they were made (the save writes them, the history records their changes).
  com::ComPtr<RequirementTXData> TranslationOf(const std::string& lang);
  std::vector<com::ComPtr<RequirementTXData>> CachedTranslations() const;

  // Attributes by number: the reader (display: Booleans as "true"/"" and the lists built),
  // the writer without refusals, and the displayed ID of another requirement.
  std::string GetTargetValue(int32_t num, bool display);
  bool SetTargetValue(int32_t num, const std::string& text);
  std::string FormatRequirementID(Requirement& other);

  static const com::DispatchTable<Requirement>& Table();

 private:
  // The two sides of a relation operation: the own element (or the parent's, for a change
  // requirement) and the opposite's element ID.
  struct OppositeSide {
    valdo::modeltool::IElement* own = nullptr;
    com::ComPtr<valdo::modeltool::IElement> ownHeld;
    int32_t oppositeId = 0;
  };
  OppositeSide ResolveOpposite(int32_t oppositeTLAID, bool replaceChange);
  com::IDispatch* Self();
  std::string ListAttribute(const char* getter, std::initializer_list<const char*> fields, bool distinct = false);
  int32_t ListCount(const char* getter);
  std::string RelatedIDs(int32_t kind);
  std::string DetailTextForm(bool plain);
  std::string PackagePath(const char* member);
  std::string ReferencedItemNames();
  std::string ChildRequirementIDs();

  valdo::modeltool::IElement& ToolElement();
  TagCache& Tags();
  struct MergedField {
    Fingerprint (*fingerprint)(const Requirement&);
    void (*take)(Requirement&, const Requirement&);  // null: fingerprinted only
    // The fingerprint of the field as stored, where that is not the object's own form.
    Fingerprint (*stored)(const Requirement&) = nullptr;
  };
  static const MergedField* MergedFields(size_t& count);
  std::vector<Fingerprint> FieldPrints(bool storedForm) const;
  Fingerprint StoredPrint(const MergedField& field, bool storedForm) const;
  _ElementList& ChildListOrRaise();
  void SaveTagValuesThroughTool();
  void SaveTagValuesOver(DbConnection& connection);
  // The category object, given the project's first one when the requirement has none.
  com::ComPtr<com::IDispatch> CategoryOrFirst();

  com::ComPtr<com::IDispatch> Category;
  std::string RequirementType;
  std::string Name;
  std::string Alias;
  tessaly::LastError LastError_;
  std::string LastModifiedUser;
  std::string Version;
  std::string Phase;
  int32_t Revision = 0;
  std::string DetailText;
  bool IsChange = false;
  int32_t WorkAmount = 0;
  double RegisteredDate = 0;
  double ModifiedDate = 0;
  std::string Status;
  bool IsLocked = false;
  bool LockChanged = false;
  std::string Priority;
  std::string Difficulty;
  std::string RiskLevel;
  std::string RequirementID;
  std::string Stability;
  std::string ConstraintList;
  double TimeLimit = 0;
  ListedState Tpos = 0;
  bool IsApproved = false;
  bool IsFinished = false;
  std::string ApprovedUser;
  bool IsReconsider = false;
  std::string GUID;
  std::string CreateUser;
  std::string KeyWords;
  bool UseLinkedDocument = false;
  std::string PendingLinkedDocumentFile;
  int32_t ParentTLAID = 0;
  int32_t TLAID = 0;
  ListedState ObjStatus = 0;
  com::ComPtr<ElementList> ChildListCache;
  com::ComPtr<valdo::modeltool::IElement> Element;
  std::optional<TagCache> TagCache_;
  com::Variant PreReadChildIDs;
  int32_t ParentPackageToolID = 0;
  int16_t InTrashState = 0;
  com::ComPtr<com::IDispatch> IDMapper;
  // Related requirements per kind (trash included), valid while the count query answers
  // RelatedFingerprint; none until the first request.
  std::optional<std::unordered_map<int32_t, com::ComPtr<ElementList>>> RelatedCache;
  std::string RelatedFingerprint;
  // Translations by language code, in the order they were made.
  std::optional<std::vector<std::pair<std::string, com::ComPtr<RequirementTXData>>>> Translations;
  ReadState Read_;
};

}  // namespace tessaly
