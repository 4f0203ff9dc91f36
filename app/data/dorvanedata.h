// CDorvaneData: the main program's one object over the data-access library.
//
// The application object creates the single instance at start-up and deletes it at exit.
// The constructor creates the library's manager by its ProgID "Tessaly.TLManager", tells it
// the tool's bitness, hands it the 67 user-interface texts (DataLayerTextTable) and starts
// it; it either returns a usable object or ends the process with a non-zero exit code after
// saying why. The destructor quits the manager.
//
// Forwarding members: each forwards one call to the manager and converts between the
// program's types and the library's. A failed call (a raised error, no manager) raises
// DataCallError; a failure the library answers (FALSE, 0, an empty text) is returned, its
// reason readable with GetLastError. Members that answer a reference answer null when the
// library has no object; the caller owns the reference.
//
// Threading: the object and the manager live on the user-interface thread, which must be in
// an apartment (QtApartment) for GetNewStream. The only way for another thread to reach the
// manager is a stream from GetNewStream, unmarshalled on that thread. m_bWatchLogin is the
// one member another thread reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "data/packagechooser.h"
#include "data/projectshell.h"
#include "data/session.h"
#include "platform/com/marshal.h"
#include "tessaly/manager.h"
#include "tessaly/package.h"
#include "tessaly/projectlists.h"
#include "tessaly/refinfo.h"
#include "ui/images/imagelist.h"

namespace tessaly {
struct _AutoIDCounter;
struct _ElementList;
struct _Requirement;
struct _ItemList;
}  // namespace tessaly

namespace valdo::ui {
class EditableMenu;
}

namespace dorvane {

class CAttributeListRequirementFactory;
class RelationshipMapViews;

// The exit code of a start-up that could not create or start the manager.
inline constexpr int kStartupFailureExitCode = 1;
// The first command id of the "New <category>" items, and how many categories they offer.
inline constexpr uint32_t kFirstNewRequirementCommand = 30030;
inline constexpr int kMaxNewRequirementItems = 15;
// Enable flags of the menu items (the platform's MF_ numbers): 0 leaves an item enabled.
inline constexpr uint32_t MF_ENABLED = 0x0;
inline constexpr uint32_t MF_GRAYED = 0x1;
inline constexpr uint32_t MF_DISABLED = 0x2;
// The category icons: bitmap 364's images cut to this size, vertically centred.
inline constexpr int kCategoryIconWidth = 16;
inline constexpr int kCategoryIconHeight = 15;
// Number of texts of the table handed to the manager.
inline constexpr int kDataLayerTextCount = 68;

// The text of each position of the table handed to the manager: a string number of the
// program, or a fixed text. A contract with the library, which reads them by position.
struct DataLayerText {
  uint32_t stringId;  // 0: the fixed text (which may be empty)
  const char* text;
};
std::span<const DataLayerText> DataLayerTextTable();
// The text handed over at a position (0 to 67; "" outside).
std::string DataLayerTextAt(int position);

class CDorvaneData {
 public:
  // Holds the project's relations for one build of a view that asks the related requirements
  // of every requirement (HoldRelations); the read is dropped when the build ends.
  class RelationsHeld {
   public:
    explicit RelationsHeld(CDorvaneData& data);
    ~RelationsHeld();
    RelationsHeld(const RelationsHeld&) = delete;
    RelationsHeld& operator=(const RelationsHeld&) = delete;

   private:
    CDorvaneData& data_;
  };

  // What the constructor takes from outside; the defaults are the program's own.
  struct Startup {
    // Creates the manager; default: by ProgID through the component layer. Null: none.
    std::function<valdo::com::ComPtr<tessaly::_TLManager>()> createManager;
    // The tool is the 64-bit build; default: ToolInstallation::Is64BitTL.
    std::function<bool()> is64BitTool;
    // Ends the process with the exit code; default: std::exit. Must not return.
    std::function<void(int)> endProcess;
  };

  explicit CDorvaneData(DorvaneSession& session);
  CDorvaneData(DorvaneSession& session, Startup startup);
  virtual ~CDorvaneData();
  CDorvaneData(const CDorvaneData&) = delete;
  CDorvaneData& operator=(const CDorvaneData&) = delete;

  // The main window's side of an open and close (caption, recent files, status pane, view
  // updates); none until the window exists, and none headless. Not owned.
  void SetShell(ProjectShell* shell) { m_pShell = shell; }

  // The manager marshalled for one other thread of this process; null (logged with the result
  // code) when marshalling fails. That thread unmarshals it once for IDispatch and calls the
  // manager by name; the calls run on this thread. Needs this thread's apartment (QtApartment).
  valdo::com::ComPtr<valdo::com::IStream> GetNewStream();

  // Application settings (appsettings.h) between the registry and the session's option map.
  void LoadAppSettings();
  void SaveAppSettings();
  // Writes one project option into the open project at once; the option map is not touched.
  bool SetOption(const std::string& key, const std::string& value);

  // Forwards.
  bool ChangeLoginUser();
  bool ChangeLoginUserEx(const std::string& name, const std::string& password);
  bool ChangeMemberName(const std::string& oldName, const std::string& newName);
  void ClearEachPackageAutoIDCounter();
  bool ClearItemList(bool cacheFlag);
  bool CompareBaseLine(const std::string& baselineGuid, const std::string& filePath);
  std::string CreateBaseline(const std::string& name, const std::string& version, const std::string& note);
  // The tool id of the new package; 0 (after showing the reason) on failure.
  int32_t CreatePackage(int32_t parentTlid, const std::string& name);
  void DelOption(const std::string& key);
  bool DeleteBaseline(const std::string& baselineGuid);
  valdo::com::ComPtr<tessaly::_AutoIDCounter> GetAutoIDCounter();
  std::string GetBaselineList();
  void GetBaselineName(std::string& name);
  bool SetBaselineName(const std::string& name);
  std::string GetBaselineNoteByGUID(const std::string& baselineGuid);
  bool GetCanUseDirectConnection();
  // Shows the reason when the answer is empty and the library gave one.
  std::string GetCasheMemberList();
  valdo::com::ComPtr<valdo::com::IDispatch> GetElementByTLAID(int32_t handle);
  int32_t GetElementTLIDByTLAID(int32_t handle);
  std::string GetElementGUIDByTLAID(int32_t handle);
  // The spreadsheet program's major version, asked once it is known; 0 (after a message) when
  // none can be run.
  int GetExcelVersion();
  valdo::com::ComPtr<valdo::com::IDispatch> GetIDMapper();
  bool GetEnableUserSecurity();
  bool GetIsEnableVersionControl();
  // The library's text, unchanged (also a message key "MSG:<number>").
  std::string GetLastError();
  int32_t GetLibraryVersion();
  std::string GetNowStateCount(int32_t packageHandle, bool saveFlag);
  valdo::com::ComPtr<tessaly::_Package> GetPackageByTLID(int32_t tlid);
  int32_t GetPackageTLAIDByName(const std::string& name);
  // Shows the reason when the answer is empty and the library gave one.
  void GetPackageList(int32_t parentTlid, std::string& list);
  std::string GetProjectGUID() const { return m_strProjectGUID; }
  // The string the open project was opened with: shortcuts resolved, a password typed at the
  // retry included. Never logged or shown; empty when no project is open.
  const std::string& GetOpenedProjectString() const { return m_strOpenedProject; }
  valdo::com::ComPtr<tessaly::_ItemList> GetItemList(int32_t parentHandle);
  // 0 release, 1 take, 2 renew the lock's time stamp.
  bool GetProjectOptionLock(int16_t request);
  valdo::com::ComPtr<valdo::com::IDispatch> GetReferenceInfo();
  int32_t GetReferenceItemTLAID(int32_t objectKind, int32_t tlid);
  valdo::com::ComPtr<tessaly::_Package> GetRootPackage();
  // The library's iterator: the use case's handle starts it (answer: its connector count),
  // -1 steps (answer: a realising requirement's handle or -1).
  int32_t GetRequirementTlaidFromUseCase(int32_t useCaseHandleOrStep);
  valdo::com::ComPtr<valdo::com::IDispatch> GetSecurityLockStatuses();
  // The saved statistics records: start true for the first, then false until "".
  std::string GetState(bool start);
  valdo::com::ComPtr<tessaly::_TemplateItemList> GetTemplateItemList();
  valdo::com::ComPtr<tessaly::_Package> GetTrashPackage();
  std::string GetTurnoutInfoGUID();
  valdo::com::ComPtr<valdo::com::IDispatch> GetUMLItemsTypeList();
  valdo::com::ComPtr<tessaly::_Package> GetUsecasePackage();
  bool HasBaselinePermission();
  bool HasOptionPermission();
  bool HasUserLockPermission();
  // The number imported, negative when the library failed.
  int32_t ImportInnerRequirements();
  // Writes the rows (each an ordered list of cell texts) as a new spreadsheet file.
  bool WriteExcel(const std::string& filePath, const std::vector<std::vector<std::string>>& rows);
  // Appends "New <category>" items (first id + category index, at most 15 categories, only
  // the one named when a filter is given); answers the menu's item count afterwards.
  int AppendNewRequirementMenu(valdo::ui::EditableMenu& menu, uint32_t firstCommandId = 0,
                               uint32_t enableFlags = 0, std::string_view category = {});
  int AppendNewRequirementMenu(valdo::ui::EditableMenu& menu, uint32_t firstCommandId, uint32_t enableFlags,
                               uint32_t categoryStringId);

  // Reference caches, read from m_pRefInfo. Each list is read whole before its members are
  // refilled, so a failed read (DataCallError) leaves the former content. The category loader
  // also marks the session's "New" category menu out of date.
  void LoadRequirementCategories();
  void LoadRequirementTypes();
  void LoadRequirementStatuses();
  // m_mapSpecialStatusColor from the option map's FinishStatus, ApproveStatus and their colours.
  void LoadStatusColors();
  // Hands the six status options of the option map to the library and, when asked, applies
  // the status change to every item; refusals are ignored. Answers true.
  bool ApplyStatusSettings(bool updateAllItems);

  // The data layer's open of the effective project string with the login watcher running:
  // re-asks a refused password ("WrongPassword") up to three times through
  // m_dialogs.askPassword, replacing the password in the string. True when the project is
  // open; otherwise the reason has been logged and shown. m_bWatchLogin is clear on return,
  // whatever way the call leaves (DataCallError passes through).
  bool OpenProjectWithLoginWatch(std::string& effectiveProjectString, int64_t mainWindowHandle);
  // The login watcher: until m_bWatchLogin is clear, brings the tool's login dialog (class
  // "#32770", "ログイン" first, then "Login to TL Repository") to the front once, polling every
  // 500 ms. Reads nothing of the data object but the flag.
  static uint32_t ThreadFunc(CDorvaneData* data);

  // What the data object asks the user through the program's windows; tests script them.
  struct Dialogs {
    // The password dialog: the entered password, none when cancelled. Unset: cancelled.
    std::function<std::optional<std::string>()> askPassword;
    // The package selection dialog. Unset: none can be shown, a choice counts as cancelled.
    PackageChooserFactory createPackageChooser;
  };
  Dialogs m_dialogs;

  // Opening and closing a project (dorvanedata_open.cpp, dorvanedata_close.cpp).
  //
  // Open takes a project file, a shortcut file or a connection string and the new-project
  // flag (a file the main window has just copied); TRUE when the project is ready, FALSE
  // after a failure it has shown. After FALSE the caller calls CloseProject; Open undoes
  // nothing itself. Runs headless: questions and messages go through the message-box handler.
  bool Open(const std::string& projectString, bool newProject);
  // Writes the project options changed during the session back, closes the project in the
  // library and leaves the option map with the application settings only.
  void SaveProjectSettings();
  // After a failed or refused open: saves what SaveProjectSettings saves when a project is
  // held, then lets the library close whatever it has open.
  void CloseProject();
  bool OpenBaseLine(const std::string& filePath);
  void OutputTessalyVersion();
  void OutputTLVersion();

  // SysML mode (dorvanedata_sysml.cpp).
  // The options of a SysML project into the map and the project; InitialType becomes
  // "requirement" when empty or when forced (it reaches the project at close).
  bool ChangeSysMLOption(bool forceInitialType);
  // Switches the project to SysML: the options, the seven SysML types ahead of the project's
  // own, the requirements rewritten. Outside an open also the caches and the views.
  bool SetupSysMLRequirementTypes(bool atOpen);
  bool HasProfileRequirementType();
  // TRUE when every text was added and stored.
  bool AddRealisationStereotypes(const std::vector<std::string>& texts);

  // Walks of the requirements tree (dorvanedata_subtree.cpp).
  // Appends the handles of every requirement reachable from the list, depth first, each
  // before those below it.
  void CollectChildRequirements(std::vector<uint32_t>& handles, valdo::com::ComPtr<tessaly::_ElementList> list);
  // The lock's time stamp when the login user holds every listed requirement afterwards, else "".
  std::string LockRequirements(const std::vector<uint32_t>& handles);
  std::string LockPackageRequirements(valdo::com::ComPtr<tessaly::_Package> package);
  // A requirement is reached without passing a package with its own ID counter (no list:
  // the root package's children).
  bool HasRequirementWithoutPackageAutoID(valdo::com::ComPtr<tessaly::_ElementList> list = {});

  // The requirements root and use-case packages (dorvanedata_packages.cpp). The choosers
  // report a cancel ("Cancel setting.") and the library's refusal themselves; the use-case
  // choice is asked again until the library takes a package or the user cancels.
  bool SelectRootPackage();
  bool SelectUsecasePackage();
  bool SetRootPackage(int32_t packageTlid);
  bool SetUsecasePackage(int32_t packageTlid);
  // Classes from the glossary in a package the user chooses.
  void MakeClassFromTerm();

  // One-call forwards of the open project's settings, baselines, caches and locks.
  bool ReadBaseline(const std::string& baselineGuid);
  bool RefreshIDCache();
  bool SaveBaseLine(const std::string& filePath);
  bool SaveDiagram(int32_t diagramHandle, const std::string& filePath);
  void SetAddCategoryPrefixFlag(bool flag);
  bool SetAddIDInDescriptionFlag(bool addId, bool addPackageId);
  void SetAddPackageIDFlag(bool flag);
  bool SetCasheMemberList(const std::string& text);
  void SetNoReduce(bool flag);
  void HoldRelations(bool hold);
  bool SetRelationBetweenRequestAndUsecase(int32_t requirementHandle, int32_t useCaseHandle, bool related);
  // A lock time or a list of element ids; the library's answer is dropped.
  void UnLockRequirements(const std::string& target);
  bool UpdateBaselineInfo(const std::string& baselineGuid, const std::string& name, const std::string& version,
                          const std::string& note);
  int32_t packageTLIDtoTLAID(int32_t packageTlid);

  // Resolves the requirement references of a generated RTF document in place
  // (docoutput/terrtfconverter.h), the package ID in front of IDs when asked. Answers true,
  // also for a document without references: what stays unresolved stays as text. pump, when
  // given, is called between the parts of the work (a window's repaint).
  bool ReplaceTermReferences(const std::string& path, bool addPackageId, const std::function<void()>& pump = {});
  // Mode 0 makes use cases from requirements (noSynchronize: not with those made before),
  // mode 1 requirements from use cases, which ends with message 216 and reloadProject. The
  // answer is the library's; m_strResultMessage says what happened.
  bool SynchronizeUsecase(int mode, bool noSynchronize, const std::function<void()>& reloadProject);
  // The relationship map of the requirement as a page or a window (RelationshipMapInPage);
  // nothing is shown when the map cannot be made. Answers true.
  bool ShowRelationshipMap(valdo::com::ComPtr<tessaly::_Requirement> requirement, RelationshipMapViews& views);

  // Members in declaration order; the caches and references are read by the other parts of
  // the data model, the options pages read m_pRootPackage and m_bUserSecurity.
  std::atomic<int32_t> m_bWatchLogin{0};
  bool m_bReadOnly = true;
  // The open project's requirement column set; none while no project is open.
  std::unique_ptr<CAttributeListRequirementFactory> m_pRequirementAttributeFactory;
  std::string m_strResultMessage;
  valdo::com::ComPtr<tessaly::_Package> m_pRootPackage;
  valdo::com::ComPtr<tessaly::_Package> m_pTrashPackage;
  valdo::com::ComPtr<tessaly::_MemberList> m_pMemberList;
  valdo::com::ComPtr<tessaly::_TermList> m_pTermList;
  valdo::com::ComPtr<tessaly::_RefInfo> m_pRefInfo;
  std::vector<std::string> m_aCategoryNames;
  std::map<std::string, int> m_mapCategoryIndex;
  std::map<std::string, int> m_mapCategoryIcon;
  std::map<std::string, int> m_mapCategoryObjectTypes;
  std::vector<std::string> m_aTypeNames;
  std::vector<std::string> m_aStatusNames;
  std::vector<std::string> m_aRoleNames;
  std::vector<std::string> m_aRealisationStereotypes;
  std::vector<std::string> m_aPriorityNames;
  std::vector<std::string> m_aTestTypes;
  std::map<std::string, uint32_t> m_mapStatusColor;
  std::map<std::string, uint32_t> m_mapSpecialStatusColor;
  bool m_bUserSecurity = false;
  bool m_bRequireLock = false;
  // 14 icons of 16 x 15 (bitmap 364); icons hold pixmaps, so the GUI application must exist.
  valdo::ui::ImageList m_imgCategoryIcons{QSize(kCategoryIconWidth, kCategoryIconHeight)};
  valdo::com::ComPtr<tessaly::_TLManager> m_pManager;
  std::string m_strProjectGUID;
  std::string m_strOpenedProject;
  int m_nExcelVersion = 0;
  // Kept between uses while a project is open, so a second choice opens where the first ended.
  std::unique_ptr<PackageChooser> m_pRootPackageDialog;
  std::unique_ptr<PackageChooser> m_pUsecasePackageDialog;

 private:
  // Runs a call on the manager; DataCallError for every failed call.
  template <class F>
  decltype(auto) Call(F&& call);
  // The objects of one reference list of m_pRefInfo, up to the first that is not a T.
  template <class T>
  std::vector<valdo::com::ComPtr<T>> ReadReferenceObjects(int32_t kind);
  void StartLoginWatcher();
  void StopLoginWatcher();
  [[noreturn]] void EndProcess(int exitCode);
  void StartManager(bool is64BitTool);
  // Shows the manager's last error (a message key made readable when resolve is set).
  void ShowLastError(bool resolveMessageKey);
  // The settings of an open project (step 18 of the open); false after "Can't Read Options".
  bool LoadProjectSettings();
  bool ReadStoredOptions();
  // The missing information package set up, or refused (false, shown).
  bool SetupInformationPackage(bool newProject);
  // Shows a text built from a format and the manager's last error, logs it, answers false.
  bool FailWithLastError(const char* format);
  // The project's defaults of new requirements into the requirement column set, when there is one.
  void ApplyColumnDefaults();
  // The two package choosers go with the project.
  void ResetPackageDialogs();
  std::unique_ptr<PackageChooser> NewPackageChooser(uint32_t titleId, valdo::com::ComPtr<tessaly::_Package> initial);

  DorvaneSession& m_session;
  Startup m_startup;
  ProjectShell* m_pShell = nullptr;
  std::thread m_loginWatcher;
  // The project's stored options as read at open, and whether all of them were read: the
  // close writes back only what differs from them, and nothing after a partial read.
  OptionMapType m_mapStoredOptions;
  bool m_bStoredOptionsRead = false;
  // The option map as the open left it: what changed after it is the user's.
  OptionMapType m_mapOptionsAtOpen;
};

}  // namespace dorvane
