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
};

struct _RefInfo;
struct _MultiLanguageSettings;
struct _Package;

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

 protected:
  ~_TLManager() = default;
};

}  // namespace tessaly
