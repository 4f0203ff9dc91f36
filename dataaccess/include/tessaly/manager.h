// The manager of the Tessaly type library: class TLManager, interface _TLManager.
//
// TLManager is the library's one entry: the main program creates it by the ProgID
// "Tessaly.TLManager", keeps its _TLManager for the whole run and reaches every other object
// of the library through it. The manager binds the modelling tool's repository object (Init),
// holds the user-interface texts the main program hands over (StoreString) and releases the
// tool again (Quit).
//
// Contract of every member that has failure handling: it never raises. A failure writes one
// log line "TLManager::<Member> ErrHandler [<number>][<description>]", keeps a reason that
// GetLastError answers ("" after success, "MSG:<id>" or "ERR:<id>" for a message of the main
// program's string table, or a text shown unchanged) and returns the member's failure value
// (false, no object, "" or 0). Booleans cross IDispatch as -1/0.
//
// Threading: apartment-threaded. The manager and the library's shared state belong to the
// thread that uses them (the main program's user-interface thread); nothing is locked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "tessaly/userinterface.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_TLManager{
    0xF67EF4CA, 0xF6C0, 0x47DE, {0x88, 0x16, 0x1C, 0x83, 0x06, 0x47, 0xEB, 0xD9}};
inline constexpr const char* kProgIdTLManager = "Tessaly.TLManager";

// DISPIDs of _TLManager: its 108 members numbered in slot order. Part of the type library.
enum class TLManagerDispId : int32_t {
  OutputTessalyVersion = 1,
  OutputTLVersion = 2,
  Init = 3,
  SetMainHWND = 4,
  StoreString = 5,
  Quit = 6,
  OpenProjectWithDialog = 7,
  OpenProjectSub = 8,
  OpenProjectAfterInit = 9,
  SetRootPackage = 10,
  CloseProject = 11,
  SetAuthor = 12,
  GetLoginUserName = 13,
  GetLastError = 14,
  SaveBaseLine = 15,
  OpenBaseLine = 16,
  CompareBaseLine = 17,
  SetWorkPackage = 18,
  SetTrashPackage = 19,
  ImportInnerRequirements = 20,
  SynchronizeUsecase = 21,
  MakeClassFromTerm = 22,
  SetUsecasePackage = 23,
  SaveSetting = 24,
  GetReferenceInfo = 25,
  GetMultiLanguageSettings = 26,
  GetPackageList = 27,
  CreatePackage = 28,
  GetItemList = 29,
  SetOption = 30,
  GetOptionByName = 31,
  GetOptionValue = 32,
  InitializeOptionValue = 33,
  DelOption = 34,
  GetMemberList = 35,
  GetCasheMemberList = 36,
  SetCasheMemberList = 37,
  GetRootPackage = 38,
  GetUsecasePackage = 39,
  GetLibraryVersion = 40,
  GetElementByTLAID = 41,
  GetIDMapper = 42,
  GetTrashPackage = 43,
  GetWorkPackage = 44,
  packageTLIDtoGUID = 45,
  packageTLIDtoTLAID = 46,
  GetBaselineName = 47,
  SetBaselineName = 48,
  GetNowStateCount = 49,
  GetState = 50,
  InitGetStateCounter = 51,
  GetRequirementTlaidFromUseCase = 52,
  SetRelationBetweenRequestAndUsecase = 53,
  GetTermList = 54,
  GetExcelVersion = 55,
  CreateNewExcelDocument = 56,
  WriteExcelDocument = 57,
  WriteExcelDocumentNextLine = 58,
  SaveAndCloseExcelDocument = 59,
  GetUserPermission = 60,
  RenameExtendedAttribute = 61,
  GetTagAttribute = 62,
  SetTagAttribute = 63,
  DeleteTagAttribute = 64,
  SaveDiagram = 65,
  GetEnableUserSecurity = 66,
  GetRequireLockFlag = 67,
  ChangeLoginUser = 68,
  ChangeLoginUserEx = 69,
  GetTemplateItemList = 70,
  RenewGUID = 71,
  GetAutoIDCounter = 72,
  SetAddIDInDescriptionFlag = 73,
  StatusChangeAllItem = 74,
  RefreshAllItemForSysML = 75,
  GetPackageTLAIDByName = 76,
  SetDiagramFrameFlag = 77,
  ClearItemList = 78,
  GetElementGUIDByTLAID = 79,
  GetElementTLIDByTLAID = 80,
  GetElementTLAIDByGUID = 81,
  GetElementTLAIDByTLID = 82,
  GetPackageByTLID = 83,
  SetNoReduce = 84,
  GetIsReadOnly = 85,
  GetIsEnableVersionControl = 86,
  GetReferenceItemTLAID = 87,
  RefreshIDCache = 88,
  GetUMLItemsTypeList = 89,
  GetProjectGUID = 90,
  SetAddCategoryPrefixFlag = 91,
  SetAddPackageIDFlag = 92,
  ChangeMemberName = 93,
  LockRequirements = 94,
  UnLockRequirements = 95,
  GetSecurityLockStatuses = 96,
  GetProjectOptionLock = 97,
  GetCanUseDirectConnection = 98,
  GetBaselineList = 99,
  CreateBaseline = 100,
  ReadBaseline = 101,
  DeleteBaseline = 102,
  UpdateBaselineInfo = 103,
  GetTurnoutInfoGUID = 104,
  ClearEachPackageAutoIDCounter = 105,
  Set64BitTL = 106,
  CheckAndSetUSDMSettings = 107,
  GetBaselineNoteByGUID = 108,
  HoldRelations = 109,
  SetProgressView = 110,
};

struct _RefInfo;
struct _MemberList;
struct _TermList;
struct _TemplateItemList;
struct _MultiLanguageSettings;
struct _Package;
struct _ItemList;
struct _OptionValue;
struct _StringList;
struct _LockItemList;

struct _TLManager : com::IDispatch {
  static constexpr com::IID kIID{0x08008E7B, 0xFAF1, 0x4484, {0xAC, 0x6B, 0x62, 0x87, 0x99, 0xC7, 0x91, 0x01}};
  using Base = com::IDispatch;

  // Writes the library's version lines to the log.
  virtual void OutputTessalyVersion() = 0;
  // Writes the modelling tool's version and its project-browser load option to the log.
  virtual void OutputTLVersion() = 0;
  // Connects to the modelling tool; false with the reason in GetLastError.
  virtual bool Init() = 0;
  // The main program's main window (the progress window of an open centres on it).
  virtual void SetMainHWND(int64_t hMainWindow) = 0;
  // True: until the next call, GetRelatedRequirements of every requirement answers from one
  // read of the project's relations made at its first call, for a view that asks them of all
  // requirements in one build. False: each call reads the relations of its requirement again.
  virtual void HoldRelations(bool hold) = 0;
  // The host's progress view, which the library's long services (the open, a use-case
  // synchronisation) tell how far they are and let repaint between their steps; none puts the
  // headless default back.
  virtual void SetProgressView(com::ComPtr<_ProgressView> view) = 0;
  // Appends one user-interface text; the 68th and later texts are dropped.
  virtual void StoreString(const std::string& str) = 0;
  // Releases the modelling tool; the last call before the object is released.
  virtual void Quit() = 0;
  // The reason of the last failure; reading does not clear it.
  virtual std::string GetLastError() = 0;
  // The modelling tool's library version (build number) read by Init.
  virtual int32_t GetLibraryVersion() = 0;
  // The modelling tool is a 64-bit program.
  virtual void Set64BitTL() = 0;
  // The open project's reference data and translation settings (none without an open project).
  virtual com::ComPtr<_RefInfo> GetReferenceInfo() = 0;
  virtual com::ComPtr<_MultiLanguageSettings> GetMultiLanguageSettings() = 0;
  // Sets the root package of the requirements tree by GUID ("0": the first model's package of
  // the default name); a model is refused. False with the reason in GetLastError.
  virtual bool SetRootPackage(const std::string& packageGUID) = 0;
  // The root package's object; none while no root package is set.
  virtual com::ComPtr<_Package> GetRootPackage() = 0;
  // While set, cached child lists are handed out without dropping deleted entries; false.
  virtual bool SetNoReduce(bool flag) = 0;

  // The project lists, each a new list filled when handed out: the people, the glossary, the
  // list templates of the information package (that one lets a failure pass).
  virtual com::ComPtr<_MemberList> GetMemberList() = 0;
  virtual com::ComPtr<_TermList> GetTermList() = 0;
  virtual com::ComPtr<_TemplateItemList> GetTemplateItemList() = 0;

  // Model items: the cached item list of a package or element item (-1: the root models);
  // ClearItemList(true) fills the cache with every package's list, (false) empties it.
  virtual com::ComPtr<_ItemList> GetItemList(int32_t ParentTLAID) = 0;
  virtual bool ClearItemList(bool bCacheFlag) = 0;
  // Project-wide requirement operations. GetAutoIDCounter: the project's _AutoIDCounter.
  virtual com::ComPtr<com::IDispatch> GetAutoIDCounter() = 0;
  virtual bool SetAddIDInDescriptionFlag(bool flag, bool AddPackageIDFlag) = 0;
  virtual bool StatusChangeAllItem() = 0;
  virtual bool RefreshAllItemForSysML() = 0;
  // ID maps and counters: a new, empty _IDMapper at every call; the package counters of the
  // whole tree set back to 1 (false; fails without a root package).
  virtual com::ComPtr<com::IDispatch> GetIDMapper() = 0;
  virtual bool ClearEachPackageAutoIDCounter() = 0;

  // Opening and closing a project. OpenProjectWithDialog opens projectPath (a project file,
  // a server connection string, either with ";DorvaneRoot=") behind the progress window: false
  // with the reason in GetLastError; true with "MSG:262" when the project holds no set-up for
  // the system. OpenProjectSub and OpenProjectAfterInit are the open's own steps.
  virtual bool OpenProjectWithDialog(const std::string& projectPath) = 0;
  virtual void OpenProjectSub() = 0;
  virtual bool OpenProjectAfterInit() = 0;
  // Closes the open project; doSaveCounter stores the root package's status statistics first.
  virtual void CloseProject(bool doSaveCounter) = 0;
  // The user name GetLoginUserName answers while user security is off; answers empty.
  virtual com::Variant SetAuthor(const std::string& Author) = 0;
  virtual std::string GetLoginUserName() = 0;

  // Project options: tagged values of the information package's element; a text of more than
  // 128 characters is stored as the value "<memo>" with the text in the notes.
  virtual bool SaveSetting() = 0;
  virtual bool SetOption(const std::string& tagName, const std::string& tagValue) = 0;
  virtual std::string GetOptionByName(const std::string& tagName) = 0;
  // Entry i of the list InitializeOptionValue built; none for the entry after the last.
  virtual com::ComPtr<_OptionValue> GetOptionValue(int16_t i) = 0;
  virtual int16_t InitializeOptionValue() = 0;
  virtual bool DelOption(const std::string& tagName) = 0;
  virtual std::string GetCasheMemberList() = 0;
  virtual bool SetCasheMemberList(const std::string& Value) = 0;
  virtual std::string GetBaselineName() = 0;
  virtual bool SetBaselineName(const std::string& BaselineName) = 0;
  // Run-time flags read by the library's other objects; never stored.
  virtual bool SetDiagramFrameFlag(bool flag) = 0;
  virtual com::Variant SetAddCategoryPrefixFlag(bool flag) = 0;
  virtual com::Variant SetAddPackageIDFlag(bool flag) = 0;

  // Special packages. A GUID "0" asks for the package of the default name.
  virtual bool SetWorkPackage(const std::string& packageGUID) = 0;
  virtual bool SetTrashPackage(const std::string& packageGUID) = 0;
  virtual bool SetUsecasePackage(const std::string& packageGUID) = 0;
  // Name, tab, package ID, tab, child count, tab for each child (-1: the models).
  virtual std::string GetPackageList(int32_t ParentID) = 0;
  // The tool's ID of the new package; -1 on failure.
  virtual int32_t CreatePackage(int32_t ParentID, const std::string& Name) = 0;
  virtual com::ComPtr<_Package> GetUsecasePackage() = 0;
  virtual com::ComPtr<_Package> GetTrashPackage() = 0;
  virtual com::ComPtr<_Package> GetWorkPackage() = 0;

  // Element lookups and conversions between handles, tool IDs and GUIDs.
  virtual com::ComPtr<com::IDispatch> GetElementByTLAID(int32_t TLAID) = 0;
  virtual std::string packageTLIDtoGUID(int32_t packageTLID) = 0;
  virtual int32_t packageTLIDtoTLAID(int32_t tlid) = 0;
  virtual int32_t GetPackageTLAIDByName(const std::string& Name) = 0;
  virtual std::string GetElementGUIDByTLAID(int32_t TLAID) = 0;
  virtual int32_t GetElementTLIDByTLAID(int32_t TLAID) = 0;
  virtual int32_t GetElementTLAIDByGUID(const std::string& sGUID) = 0;
  virtual int32_t GetElementTLAIDByTLID(int32_t objType, int32_t tlid) = 0;
  virtual com::ComPtr<com::IDispatch> GetPackageByTLID(int32_t tlid) = 0;
  virtual int32_t GetReferenceItemTLAID(int32_t objectid, int32_t ID) = 0;
  virtual bool RefreshIDCache() = 0;

  // Project queries.
  virtual bool GetIsReadOnly() = 0;
  virtual bool GetIsEnableVersionControl() = 0;
  virtual com::ComPtr<_StringList> GetUMLItemsTypeList() = 0;
  virtual std::string GetProjectGUID() = 0;

  // Login and tagged-value definitions.
  virtual bool ChangeLoginUserEx(const std::string& Name, const std::string& Password) = 0;
  virtual std::string GetTagAttribute(const std::string& tagName, com::Optional<std::string> head) = 0;
  virtual bool SetTagAttribute(const std::string& tagName, const std::string& tagTypeString,
                               const std::string& head) = 0;
  // The status statistics of a package as "name,yyyy/mm/dd,statistics"; 0: the root package.
  virtual std::string GetNowStateCount(int32_t TLAID, bool SaveFlag) = 0;

  // Baselines of the requirements root package, each with a companion of the trash package
  // (piece of the repository's t_document), and baselines as XMI files.
  virtual std::string GetBaselineList() = 0;
  virtual std::string CreateBaseline(const std::string& sName, const std::string& sVersion,
                                     const std::string& sNotes) = 0;
  virtual bool ReadBaseline(const std::string& sGUID) = 0;
  virtual bool DeleteBaseline(const std::string& sGUID) = 0;
  virtual bool UpdateBaselineInfo(const std::string& sGUID, const std::string& sName,
                                  const std::string& sVersion, const std::string& sNotes) = 0;
  virtual std::string GetTurnoutInfoGUID(const std::string& sName) = 0;
  virtual std::string GetBaselineNoteByGUID(const std::string& sGUID) = 0;
  virtual bool SaveBaseLine(const std::string& filePath) = 0;
  virtual bool OpenBaseLine(const std::string& filePath) = 0;
  virtual bool CompareBaseLine(const std::string& sGUID, const std::string& filePath) = 0;
  // Excel export: a new workbook, its cells row by row, its save (MSG:264: none can be made).
  virtual std::string GetExcelVersion() = 0;
  virtual bool CreateNewExcelDocument() = 0;
  virtual bool WriteExcelDocument(const std::string& data) = 0;
  virtual bool WriteExcelDocumentNextLine() = 0;
  virtual bool SaveAndCloseExcelDocument(const std::string& filename) = 0;
  // Gives every GUID of a copied project file a new one (needs no open project).
  virtual bool RenewGUID(const std::string& filename) = 0;
  // User security: the flags read at open, the login user's permissions, the login change
  // through the tool's dialog, a member renamed in every assignment.
  virtual bool GetEnableUserSecurity() = 0;
  virtual bool GetRequireLockFlag() = 0;
  virtual bool GetUserPermission(int16_t ID) = 0;
  virtual bool ChangeLoginUser() = 0;
  virtual bool ChangeMemberName(const std::string& sNameOld, const std::string& sNameNew) = 0;
  // Requirement locks: a batch named by its lock time text ("" when nothing was locked), its
  // release (by that text, or by the tool's element IDs), the project's lock statuses and the
  // project-options lock (0 release, 1 take, 2 keep alive).
  virtual std::string LockRequirements(const com::Variant& pids) = 0;
  virtual std::string UnLockRequirements(const std::string& unlocktarget) = 0;
  virtual com::ComPtr<_LockItemList> GetSecurityLockStatuses() = 0;
  virtual bool GetProjectOptionLock(int16_t iLock) = 0;
  // The stored daily status snapshots: InitGetStateCounter builds the history, GetState
  // answers its next entry ("yyyy/mm/dd,statistics"; "" after the last).
  virtual bool InitGetStateCounter() = 0;
  virtual std::string GetState() = 0;
  // Method defaults and small members: the USDM options where missing, a diagram's image,
  // whether the direct connection may be used, glossary terms made classes of a package
  // (mode 0: the meaning as notes; other: a labelled meaning).
  virtual void CheckAndSetUSDMSettings() = 0;
  virtual bool SaveDiagram(int32_t diagramTLAID, const std::string& filePath) = 0;
  virtual bool GetCanUseDirectConnection() = 0;
  virtual bool MakeClassFromTerm(int32_t Package_ID, int32_t mode) = 0;
  // Tagged-value definitions: one deleted (true also when there was none), a user-defined
  // attribute renamed to the name its option (tag) now holds, on every requirement.
  virtual bool DeleteTagAttribute(const std::string& tagName) = 0;
  virtual bool RenameExtendedAttribute(const std::string& tag, const std::string& oldName) = 0;
  // Realisation links between a requirement and a use case: a use case's connectors read one
  // at a time (its handle: their count; then -1: the next realising requirement, or -1), and a
  // link set (rel) or removed.
  virtual int32_t GetRequirementTlaidFromUseCase(int32_t ucTLAID) = 0;
  virtual bool SetRelationBetweenRequestAndUsecase(int32_t reqTLAID, int32_t ucTLAID, bool rel) = 0;
  // The requirements tree and the use-case tree mirrored one way (SyncType bit 0 clear: towards
  // use cases, bit 1: always new counterparts; set: towards requirements), reqType the
  // stereotype filter; false when a step failed.
  virtual bool SynchronizeUsecase(int32_t SyncType, const std::string& reqType) = 0;
  // The use cases' inner requirements made requirement elements (Externize: moved out and
  // linked; OnlyUseCase: of use cases only); the number made, -1 on failure.
  virtual int32_t ImportInnerRequirements(bool Externize, bool OnlyUseCase) = 0;

 protected:
  ~_TLManager() = default;
};

}  // namespace tessaly
