// TLManager: the manager object (Tessaly.TLManager), the main program's entry to the library.
//
// This file holds the manager's lifetime: the connection with the modelling tool (Init, Quit),
// the version lines, the text table and the last error. Creating an instance runs nothing:
// every field starts empty. Later parts of the manager (projects, options, packages, lookups)
// add their members here and to the dispatch table.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "tessaly/manager.h"
#include "tessaly/valuelists.h"
#include "tessaly/item.h"

namespace tessaly {

class ProgressDialog;
class ExcelWorkbook;

class TLManager final : public com::DispatchObject<TLManager, _TLManager> {
 public:
  void OutputTessalyVersion() override;
  void OutputTLVersion() override;
  bool Init() override;
  void SetMainHWND(int64_t hMainWindow) override;
  void HoldRelations(bool hold) override;
  void SetProgressView(com::ComPtr<_ProgressView> view) override;
  void StoreString(const std::string& str) override;
  void Quit() override;
  std::string GetLastError() override;
  int32_t GetLibraryVersion() override;
  void Set64BitTL() override;
  com::ComPtr<_RefInfo> GetReferenceInfo() override;
  com::ComPtr<_MultiLanguageSettings> GetMultiLanguageSettings() override;
  bool SetRootPackage(const std::string& packageGUID) override;
  com::ComPtr<_Package> GetRootPackage() override;
  bool SetNoReduce(bool flag) override;
  // Project lists (attached/).
  com::ComPtr<_MemberList> GetMemberList() override;
  com::ComPtr<_TermList> GetTermList() override;
  com::ComPtr<_TemplateItemList> GetTemplateItemList() override;

  // Model items (modelitems/) and project-wide requirement operations (moves/).
  com::ComPtr<_ItemList> GetItemList(int32_t ParentTLAID) override;
  bool ClearItemList(bool bCacheFlag) override;
  com::ComPtr<com::IDispatch> GetAutoIDCounter() override;
  // ID maps and counters (idcounter/).
  com::ComPtr<com::IDispatch> GetIDMapper() override;
  bool ClearEachPackageAutoIDCounter() override;
  bool SetAddIDInDescriptionFlag(bool flag, bool AddPackageIDFlag) override;
  bool StatusChangeAllItem() override;
  bool RefreshAllItemForSysML() override;

  // Opening and closing a project (open/).
  bool OpenProjectWithDialog(const std::string& projectPath) override;
  void OpenProjectSub() override;
  bool OpenProjectAfterInit() override;
  void CloseProject(bool doSaveCounter) override;
  com::Variant SetAuthor(const std::string& Author) override;
  std::string GetLoginUserName() override;
  // Internal, the pre-read of an open (open/): an option's stored text read straight from the
  // project ("" when absent), the data-storage version check, the SQLite date repair, the
  // settings and the bulk read of requirement and package rows.
  std::string DirectReadOption(const std::string& name);
  // The option cache holds this text for the option (a value stored past SetOption).
  void KeepOptionInCache(const std::string& name, const std::string& value);
  bool IsValidDBVersion();
  void AdjustSQLiteDate();
  bool PreReadSettings();
  bool PreReadData2();
  // The requirement rows of the given object types, built into registered requirements.
  void ReadRequirements(const std::string& types);
  int32_t GetPreReadCount() const { return PreReadCount; }
  int16_t GetDataStorageVersion() const { return DataStorageVersion; }
  ~TLManager() override;

  // Project options (options/).
  bool SaveSetting() override;
  bool SetOption(const std::string& tagName, const std::string& tagValue) override;
  std::string GetOptionByName(const std::string& tagName) override;
  com::ComPtr<_OptionValue> GetOptionValue(int16_t i) override;
  int16_t InitializeOptionValue() override;
  bool DelOption(const std::string& tagName) override;
  std::string GetCasheMemberList() override;
  bool SetCasheMemberList(const std::string& Value) override;
  std::string GetBaselineName() override;
  bool SetBaselineName(const std::string& BaselineName) override;
  bool SetDiagramFrameFlag(bool flag) override;
  com::Variant SetAddCategoryPrefixFlag(bool flag) override;
  com::Variant SetAddPackageIDFlag(bool flag) override;
  // Internal: the cached option text ("" when not cached); never reads the tool.
  std::string GetOptionByNameFromCache(const std::string& name);

  // Special packages (systempackages/).
  bool SetWorkPackage(const std::string& packageGUID) override;
  bool SetTrashPackage(const std::string& packageGUID) override;
  bool SetUsecasePackage(const std::string& packageGUID) override;
  std::string GetPackageList(int32_t ParentID) override;
  int32_t CreatePackage(int32_t ParentID, const std::string& Name) override;
  com::ComPtr<_Package> GetUsecasePackage() override;
  com::ComPtr<_Package> GetTrashPackage() override;
  com::ComPtr<_Package> GetWorkPackage() override;
  // Internal: finds or creates the model "Dorvane" and its "##DorvaneInfo##"; errors pass.
  void FindInfoPackage();
  // Internal, at open (after the information package was found): 0 all set, 1 no root package
  // from the option, 2 root, work or trash package not set. Errors pass.
  int16_t ReadSpecialPackageIDs();
  TLAID GetRootPackageTLAID() const;
  bool HasInfoPackage() const { return static_cast<bool>(InfoPackage); }

  // Element lookups and ID conversions (lookup/).
  com::ComPtr<com::IDispatch> GetElementByTLAID(int32_t TLAID) override;
  std::string packageTLIDtoGUID(int32_t packageTLID) override;
  int32_t packageTLIDtoTLAID(int32_t tlid) override;
  int32_t GetPackageTLAIDByName(const std::string& Name) override;
  std::string GetElementGUIDByTLAID(int32_t TLAID) override;
  int32_t GetElementTLIDByTLAID(int32_t TLAID) override;
  int32_t GetElementTLAIDByGUID(const std::string& sGUID) override;
  int32_t GetElementTLAIDByTLID(int32_t objType, int32_t tlid) override;
  com::ComPtr<com::IDispatch> GetPackageByTLID(int32_t tlid) override;
  int32_t GetReferenceItemTLAID(int32_t objectid, int32_t ID) override;
  bool RefreshIDCache() override;

  // Project queries (lookup/).
  bool GetIsReadOnly() override;
  bool GetIsEnableVersionControl() override;
  com::ComPtr<_StringList> GetUMLItemsTypeList() override;
  std::string GetProjectGUID() override;
  // Internal: the number of version-controlled packages, queried at most every 10 s.
  int16_t GetEnableVersionControlPackageCount();
  bool IsVersionControlCountChanged();
  // The open's step: VersionControlCountAtOpen = the count now.
  void StoreVersionControlCountAtOpen() { VersionControlCountAtOpen = GetEnableVersionControlPackageCount(); }
  // Tests replace the tick count (milliseconds) that paces the version-control query.
  void SetTickSource(std::function<uint32_t()> source);

  // Security, tagged-value definitions and small project services (services/).
  bool ChangeLoginUserEx(const std::string& Name, const std::string& Password) override;
  std::string GetTagAttribute(const std::string& tagName, com::Optional<std::string> head) override;
  bool SetTagAttribute(const std::string& tagName, const std::string& tagTypeString,
                       const std::string& head) override;
  // Internal members the open calls.
  bool GetEnableUserSecurityStatus(bool readFromDatabase);
  std::string GetLoginUserID();
  bool GetSecurityPolicyRequireLockStatus();
  bool GetSpecialStatuses();
  void SetIsSysML(const std::string& text);
  void DetectSysMLVersion();
  void SyncPropertyTypes();
  void OutputLogSecurityLock();
  // The status statistics of a package ("name,yyyy/mm/dd,text"); handle 0: the root package,
  // whose snapshot is then stored when SaveFlag is set.
  std::string GetNowStateCount(int32_t TLAID, bool SaveFlag) override;

  // Baselines (projectservices/). GetBaselineGUID: the DocID of the newest t_document row of
  // the element with that name and version (each when not empty); "" when none or when the
  // answer does not parse (last error "XML parse Error").
  std::string GetBaselineList() override;
  std::string CreateBaseline(const std::string& sName, const std::string& sVersion,
                             const std::string& sNotes) override;
  bool ReadBaseline(const std::string& sGUID) override;
  bool DeleteBaseline(const std::string& sGUID) override;
  bool UpdateBaselineInfo(const std::string& sGUID, const std::string& sName, const std::string& sVersion,
                          const std::string& sNotes) override;
  std::string GetTurnoutInfoGUID(const std::string& sName) override;
  std::string GetBaselineNoteByGUID(const std::string& sGUID) override;
  bool SaveBaseLine(const std::string& filePath) override;
  bool OpenBaseLine(const std::string& filePath) override;
  bool CompareBaseLine(const std::string& sGUID, const std::string& filePath) override;
  std::string GetBaselineGUID(const std::string& elementGUID, const std::string& docName,
                              const std::string& version);
  std::string GetExcelVersion() override;
  bool CreateNewExcelDocument() override;
  bool WriteExcelDocument(const std::string& data) override;
  bool WriteExcelDocumentNextLine() override;
  bool SaveAndCloseExcelDocument(const std::string& filename) override;
  bool RenewGUID(const std::string& filename) override;
  bool GetEnableUserSecurity() override;
  bool GetRequireLockFlag() override;
  bool GetUserPermission(int16_t ID) override;
  bool ChangeLoginUser() override;
  bool ChangeMemberName(const std::string& sNameOld, const std::string& sNameNew) override;
  std::string LockRequirements(const com::Variant& pids) override;
  std::string UnLockRequirements(const std::string& unlocktarget) override;
  com::ComPtr<_LockItemList> GetSecurityLockStatuses() override;
  bool GetProjectOptionLock(int16_t iLock) override;
  bool InitGetStateCounter() override;
  std::string GetState() override;
  void CheckAndSetUSDMSettings() override;
  bool SaveDiagram(int32_t diagramTLAID, const std::string& filePath) override;
  bool GetCanUseDirectConnection() override;
  bool MakeClassFromTerm(int32_t Package_ID, int32_t mode) override;
  bool DeleteTagAttribute(const std::string& tagName) override;
  bool RenameExtendedAttribute(const std::string& tag, const std::string& oldName) override;
  int32_t GetRequirementTlaidFromUseCase(int32_t ucTLAID) override;
  bool SetRelationBetweenRequestAndUsecase(int32_t reqTLAID, int32_t ucTLAID, bool rel) override;
  bool SynchronizeUsecase(int32_t SyncType, const std::string& reqType) override;
  int32_t ImportInnerRequirements(bool Externize, bool OnlyUseCase) override;

  static const com::DispatchTable<TLManager>& Table();

 private:
  // Init step 2: the repository from the connector, else created directly.
  void ObtainRepository();
  // The stored text of an option (the reading rule); raises without an information package.
  std::string ReadOption(const std::string& tagName);
  // SetWorkPackage and SetTrashPackage.
  struct SpecialPackageSlot;
  bool SetDefaultablePackage(const std::string& packageGUID, const SpecialPackageSlot& slot);
  // Registers a user-defined attribute's definition under the first free number (60001 ...).
  void AddExAttribute(const std::string& tagName);
  // Use-case synchronisation (projectservices/): one pair of packages, false when it failed;
  // the field copy and the link of one pair of elements.
  bool SynchronizeUseCaseRecursive(tool::IPackage& reqPackage, tool::IPackage& ucPackage, int32_t kind,
                                   const std::string& reqType);
  bool SetSyncAttributes(tool::IElement& requirement, tool::IElement& useCase, int32_t kind);

  LastError last_;
  // The root package's handle is Globals().RootPackageTLAID (the tree objects read it).
  com::ComPtr<tool::IPackage> RootPackage;
  com::ComPtr<tool::IPackage> UseCasePackage;
  TLAID UseCaseTLAID = 0;
  com::ComPtr<tool::IPackage> InfoPackage;
  // Option name to option text (exact keys): made by Init, emptied at open, close and Quit.
  std::optional<std::unordered_map<std::string, std::string>> OptionCache;
  // The options as InitializeOptionValue listed them; the last entry holds no object.
  std::vector<com::ComPtr<_OptionValue>> OptionValueList{1};
  // Version-controlled packages at open (set by the open); when the count was last queried
  // (0: never) and the tick source (the system's tick count unless a test replaces it).
  int16_t VersionControlCountAtOpen = 0;
  uint32_t LastVersionControlQueryTick = 0;
  std::function<uint32_t()> tickSource_;
  // The open (open/): its project string and result, the author and the cached login name,
  // the progress window (made at the first open), the rows the pre-read read and the stored
  // data-storage version.
  std::string projectPath_;
  bool openResult_ = false;
  std::string author_;
  std::string loginUserName_;
  std::shared_ptr<ProgressDialog> progress_;
  int32_t PreReadCount = 0;
  int16_t DataStorageVersion = 0;
  int64_t mainWindow_ = 0;
  // The Excel export under way (projectservices/), none between exports.
  std::shared_ptr<ExcelWorkbook> excel_;
  // The status history of InitGetStateCounter and the read position of GetState.
  std::vector<std::string> stateHistory_;
  size_t stateHistoryPosition_ = 0;
  // The connectors of the use case GetRequirementTlaidFromUseCase walks, its read position and
  // the use case's tool ID.
  com::ComPtr<tool::ICollection> useCaseConnectors_;
  int32_t useCaseConnectorPosition_ = 0;
  int32_t useCaseElementId_ = 0;
};

}  // namespace tessaly
