/*
 * Starts, describes and shuts down the connection to the modelling tool, and publishes the
 * manager's methods to callers that use them by name. Init obtains a repository, from the
 * connector or by creating one, checks the type library, the library version and the database
 * layer, and then clears the cached project objects. The repository and most settings live in the
 * process-wide Globals(), so several managers work on the same connection. Failures are logged and
 * leave a "MSG:" code behind for GetLastError. Quit undoes Init: packages first, then the tool,
 * the connector and the last reference.
 */
#include "manager/tlmanager.h"

#include "open/userinterface.h"

#include <sqlite3.h>

#include <vector>

#include "manager/connector.h"
#include "manager/registryreaders.h"
#include "manager/textfunctions.h"
#include "manager/tracelog.h"
#include "modeltool/ids.h"
#include "open/userinterface.h"
#include "package/package.h"
#include "platform/com/factory.h"
#include "refdata/multilanguagesettings.h"
#include "refdata/projectreference.h"
#include "refdata/refinfo.h"
#include "relations/relationsnapshot.h"
#include "rootpackage/rootpackage.h"
#include "tessaly/projectlists.h"
#include "tessaly/locks.h"

namespace tessaly {

namespace {

constexpr const char* kVersionComments = "Dorvane data-access library";
// The lowest version Init accepts: 1500 passes, 1499 is refused.
constexpr int32_t kMinimumLibraryVersion = 1500;

// Gives log lines their common form: "Tarvolin Version" and "1628" become "Tarvolin Version
// [1628]".
std::string Bracketed(std::string_view head, std::string_view value) {
  return std::string(head) + " [" + std::string(value) + "]";
}

// Where the tool's type library registers its repository interface.
std::string RepositoryTypeLibKey() {
  return "SOFTWARE\\Classes\\Interface\\" + com::GuidToString(tool::IRepository::kIID) + "\\TypeLib";
}

// The stand-in of creating and releasing a database connection object: proves that the
// database layer can be used.
void ProbeDatabaseLayer() {
  sqlite3* db = nullptr;
  // The database lives in memory, so the check creates no file and needs no access rights to a
  // folder.
  int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::string reason = rc == SQLITE_OK ? "" : sqlite3_errstr(rc);
  // SQLite can hand back a handle even when opening fails, so the close runs in both cases; on a
  // null handle it does nothing. The error is raised after it, so the handle is not leaked.
  sqlite3_close(db);
  if (rc != SQLITE_OK) Raise(kErrCannotCreate, std::string(ErrorText(kErrCannotCreate)) + ": " + reason);
}

}  // namespace

// Needs no repository, so Init can call it before anything is connected. The tests expect these
// lines in exactly this order right after the start line.
void TLManager::OutputTessalyVersion() {
  TraceLog("Tessaly%Version [" TESSALY_VERSION_MAJOR "][" TESSALY_VERSION_MINOR "][" TESSALY_VERSION_PATCH "]");
  TraceLog(Bracketed("Tessaly%Comments", kVersionComments));
  // The two lines show the texts BoolToString gives for true and false.
  TraceLog(Bracketed("Tessaly%Test", GlobalFunctions::BoolToString(true)));
  TraceLog(Bracketed("Tessaly%Test", GlobalFunctions::BoolToString(false)));
}

// Works with or without a connection: it reads from the shared repository when there is one and
// otherwise creates one for the length of this call. It does not put its own object into the
// globals, so a later Init still finds none and obtains the repository itself.
void TLManager::OutputTLVersion() {
  GlobalVariables& g = Globals();
  com::ComPtr<tool::IRepository> own;
  tool::IRepository* repository = g.g_Repository.Get();
  if (!repository) {
    own = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    repository = own.Get();
  }
  TraceLog(Bracketed("Tarvolin Version", std::to_string(repository->get_LibraryVersion())));
  // The tool keeps its options under a different key for each bitness, so Set64BitTL has to be
  // called before this point to have an effect.
  const char* optionsKey =
      g.Is64BitTool ? "Software\\Valdo Systems\\TL64\\TL\\OPTIONS" : "Software\\Valdo Systems\\TL400\\TL\\OPTIONS";
  std::vector<uint8_t> loadType;
  if (GetRegistryBinary(optionsKey, "PROJECT_BROWSER_LOAD_TYPE", loadType)) {
    // Only the first byte counts: {1, 7} logs "[1][pre load]", and 0 or 2 logs "lazy load".
    // Reading loadType[0] relies on GetRegistryBinary returning false for an empty value, which
    // then takes the other branch.
    TraceLog("PROJECT_BROWSER_LOAD_TYPE is [" + std::to_string(loadType[0]) + "][" +
             (loadType[0] == 1 ? "pre load" : "lazy load") + "]");
  } else {
    TraceLog("PROJECT_BROWSER_LOAD_TYPE is nothing (lazy load)");
  }
  // Ends only the repository created here. The shared one is still in use and is ended by Quit.
  if (own) own->Exit();
}

// Fills g.g_Repository, which Init has found empty before calling this. The connector is asked
// first, and a new repository is created when there is no connector or it returns no object.
// Errors are not handled here: they leave through the GuardStep in Init, which turns them into
// MSG:459.
void TLManager::ObtainRepository() {
  GlobalVariables& g = Globals();
  // Raised before the connector is tried and lowered again only when the repository is created
  // below. Quit reads the flag to decide whether CloseRepository is due.
  g.ConnectorOpened = true;
  if (connector::Available()) {
    com::ComPtr<com::IDispatch> fromConnector = connector::ConnectRepository();
    if (fromConnector) {
      g.g_Repository = fromConnector.As<tool::IRepository>();
      // An object of the wrong kind is an error and not a reason to fall back, since the connector
      // did open something.
      if (!g.g_Repository) throw com::Error(com::E_NOINTERFACE, "The connector's object is not the tool's repository");
    }
  }
  if (!g.g_Repository) {
    TraceLog("TLManager::Init() TL with Addin Open ERROR. Open As New.");
    g.g_Repository = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    // This repository does not come from the connector, so Quit must not ask the connector to
    // close it.
    g.ConnectorOpened = false;
  }
  // Done for both origins, so the tool reports its progress the same way however it was opened.
  g.g_Repository->SetProgress(UserInterface::ToolProgress());
}

// Runs its checks in a fixed order and stops at the first that fails, each leaving its own code:
// MSG:459 for obtaining the repository, MSG:641 for the type library, MSG:260 for the version and
// MSG:337 for the database layer. A refusal does not release the repository. It stays in the
// globals until Quit, and another Init would use it again.
bool TLManager::Init() {
  GlobalVariables& g = Globals();
  // Serves errors that reach the outer Guard. Failures of the guarded steps do not come here,
  // because those steps return false and Init returns normally. MSG:509 is set only when there is
  // no repository at that moment.
  FailureHook general = [&](const Failure& failure) {
    if (!g.g_Repository) {
      TraceLog(Bracketed("TLManager::Init() ErrHandler g_Repository is nothing", failure.description));
      last_.Set("MSG:509");
    }
    TraceLog("TLManager::Init() ErrHandler " + failure.description);
  };
  return Guard(
      Handler{"TLManager::Init", &last_}, false,
      [&] {
        TraceLog("TLManager::Init() Start");
        OutputTessalyVersion();

        // A repository from an earlier Init, even one made through another manager, is kept; the
        // checks below still run again.
        if (!g.g_Repository) {
          bool obtained =
              GuardStep(Handler{"TLManager::Init()", &last_, "TLErrHandler", "MSG:459"}, [&] { ObtainRepository(); });
          if (!obtained) return false;
          if (!g.g_Repository) {
            last_.Set("MSG:260");
            return false;
          }
        }

        // The default is empty text, so a missing key or value passes. The comparison is exact:
        // "1.0" is refused and "1.1" is accepted.
        if (GetRegistryString(valdo::win::Hive::LocalMachine, RepositoryTypeLibKey(), "Version", "") == "1.0") {
          last_.Set("MSG:641");
          return false;
        }

        // Comes after the repository is in place, so the version is read from the shared object
        // and no temporary one is created.
        OutputTLVersion();

        // Stored before the comparison, so GetLibraryVersion can tell the caller which version was
        // refused.
        g.ToolLibraryVersion = Repository().get_LibraryVersion();
        if (g.ToolLibraryVersion < kMinimumLibraryVersion) {
          last_.Set("MSG:260");
          return false;
        }

        Repository().put_SuppressSecurityDialog(false);

        // An error in the probe becomes MSG:337 and a false result, and the cached objects below
        // stay untouched.
        if (!GuardStep(Handler{"TLManager::Init()", &last_, "MDACErrHandler", "MSG:337"}, ProbeDatabaseLayer))
          return false;

        // Objects cached for an earlier project must not survive into the new session, so the
        // counter and the packages are dropped. The emplace replaces an existing option cache with
        // an empty one, or creates the first.
        g.CurrentAutoIDCounter.Reset();
        RootPackage.Reset();
        g.WorkPackage.Reset();
        UseCasePackage.Reset();
        InfoPackage.Reset();
        g.TrashPackage.Reset();
        OptionCache.emplace();

        // Removes the code of an earlier failed attempt. It stands behind the checks, so a refusal
        // keeps its own code.
        last_.Clear();
        TraceLog("TLManager::Init finish []");
        return true;
      },
      general);
}

// Kept in this manager and not in the globals. The handle is 64 bits wide, and larger values than
// 32 bits can hold do arrive.
void TLManager::SetMainHWND(int64_t hMainWindow) { mainWindow_ = hMainWindow; }

// The hold applies to the whole process and not just to this manager. While it lasts, TraceLog
// also keeps the result of its monitor lookup, so each call with true needs one with false.
void TLManager::HoldRelations(bool hold) { RelationSnapshot::Hold(hold); }

// Hands the view on to UserInterface, the same place ObtainRepository takes the tool's progress
// object from. The manager keeps no reference of its own.
void TLManager::SetProgressView(com::ComPtr<_ProgressView> view) { UserInterface::SetProgressView(std::move(view)); }

// Appends to a table shared by the managers of the process, so a text's index is its place in the
// order of calls, and the caller must send the texts in the order they are read back. Texts beyond
// the end are dropped with a log line; the caller gets no error.
void TLManager::StoreString(const std::string& str) {
  GlobalVariables& g = Globals();
  // With room for 68 texts, a count of 67 still passes and fills index 67. A count of 68 is
  // greater than 67, so the 69th text is dropped.
  if (g.LocalizedTextCount > kLocalizedTextSize - 1) {
    TraceLog("TLManager::StoreString Buffer Over");
    return;
  }
  g.LocalizedTextTable[g.LocalizedTextCount++] = str;
}

// Each release runs in a guard of its own, so one that fails is logged and the others still
// happen. The order matters: the packages go while the tool is still running, the tool is ended
// before the connector closes, and the reference goes last. Before Init there is nothing to
// release and nothing is logged.
void TLManager::Quit() {
  GlobalVariables& g = Globals();
  const Handler step{"TLManager::Quit()", &last_};
  GuardStep(step, [&] { RootPackage.Reset(); });
  GuardStep(step, [&] { g.WorkPackage.Reset(); });
  GuardStep(step, [&] { UseCasePackage.Reset(); });
  GuardStep(step, [&] { InfoPackage.Reset(); });
  GuardStep(step, [&] { g.TrashPackage.Reset(); });
  // Empties the cache but keeps it in place. Before the first Init there may be no cache at all,
  // hence the test.
  GuardStep(step, [&] {
    if (OptionCache) OptionCache->clear();
  });
  // Only tells the tool to end; the reference is still held here and is given up in the last step.
  GuardStep(step, [&] {
    if (g.g_Repository) g.g_Repository->Exit();
  });
  // Applies when the repository did not come from the fall-back in ObtainRepository, which lowers
  // the flag. Available is asked again so that no call goes to a connector that is not there.
  GuardStep(step, [&] {
    if (g.ConnectorOpened && connector::Available()) connector::CloseRepository();
  });
  // With the reference gone, the next Init finds no repository and obtains a fresh one.
  GuardStep(step, [&] { g.g_Repository.Reset(); });
}

// Gives the code left by the latest failure, such as "MSG:459", or empty text after an Init that
// succeeded. Reading it does not clear it.
std::string TLManager::GetLastError() { return last_.Text(); }

// Reports the number Init stored and does not ask the tool, so it also works after Quit. After a
// refused version it returns that version, for example 1499.
int32_t TLManager::GetLibraryVersion() {
  return Guard(Handler{"TLManager::GetLibraryVersion", &last_}, int32_t{0},
               [] { return Globals().ToolLibraryVersion; });
}

// Call it before Init or OutputTLVersion. It picks the registry key the load type is read from,
// and it acts on the whole process.
void TLManager::Set64BitTL() { Globals().Is64BitTool = true; }

com::ComPtr<_RefInfo> TLManager::GetReferenceInfo() { return ProjectReference::Current(); }

com::ComPtr<_MultiLanguageSettings> TLManager::GetMultiLanguageSettings() {
  return ProjectReference::TranslationSettings();
}

// Passes on RootPackage and last_, the same pair GetRootPackage uses, so both methods work from
// one state.
bool TLManager::SetRootPackage(const std::string& packageGUID) {
  return RootPackageLookup::SetRootPackage(packageGUID, {RootPackage, last_});
}

com::ComPtr<_Package> TLManager::GetRootPackage() {
  // The lookup's result is a temporary that lives until the end of the statement, so the pointer
  // from Get stays valid while the returned reference is being made.
  return com::ComPtr<_Package>(RootPackageLookup::GetRootPackage({RootPackage, last_}).Get());
}

// The result is false for either value of the flag, so it does not tell the caller which value was
// stored.
bool TLManager::SetNoReduce(bool flag) {
  Globals().NoReduce = flag;
  return false;
}

// Links each published name and its ID to the member function that serves it. A method without a
// row here cannot be called by name through this table, and a row with the wrong ID would send
// calls to another method.
const com::DispatchTable<TLManager>& TLManager::Table() {
  using Id = TLManagerDispId;
  // TLManagerDispId does not convert to a number by itself, so each row goes through this cast.
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  // Built once, at the first call, and then shared by all managers. The names are what outside
  // callers write, so odd spellings such as "GetCasheMemberList" and "packageTLIDtoGUID" must stay
  // as they are.
  static const com::DispatchTable<TLManager> table{
      com::Method("OutputTessalyVersion", id(Id::OutputTessalyVersion), &TLManager::OutputTessalyVersion),
      com::Method("OutputTLVersion", id(Id::OutputTLVersion), &TLManager::OutputTLVersion),
      com::Method("Init", id(Id::Init), &TLManager::Init),
      com::Method("SetMainHWND", id(Id::SetMainHWND), &TLManager::SetMainHWND),
      com::Method("HoldRelations", id(Id::HoldRelations), &TLManager::HoldRelations),
      com::Method("SetProgressView", id(Id::SetProgressView), &TLManager::SetProgressView),
      com::Method("StoreString", id(Id::StoreString), &TLManager::StoreString),
      com::Method("Quit", id(Id::Quit), &TLManager::Quit),
      com::Method("GetLastError", id(Id::GetLastError), &TLManager::GetLastError),
      com::Method("GetLibraryVersion", id(Id::GetLibraryVersion), &TLManager::GetLibraryVersion),
      com::Method("Set64BitTL", id(Id::Set64BitTL), &TLManager::Set64BitTL),
      com::Method("GetReferenceInfo", id(Id::GetReferenceInfo), &TLManager::GetReferenceInfo),
      com::Method("GetMultiLanguageSettings", id(Id::GetMultiLanguageSettings), &TLManager::GetMultiLanguageSettings),
      com::Method("SetRootPackage", id(Id::SetRootPackage), &TLManager::SetRootPackage),
      com::Method("GetRootPackage", id(Id::GetRootPackage), &TLManager::GetRootPackage),
      com::Method("SetNoReduce", id(Id::SetNoReduce), &TLManager::SetNoReduce),
      com::Method("GetMemberList", id(Id::GetMemberList), &TLManager::GetMemberList),
      com::Method("GetTermList", id(Id::GetTermList), &TLManager::GetTermList),
      com::Method("GetTemplateItemList", id(Id::GetTemplateItemList), &TLManager::GetTemplateItemList),
      com::Method("SaveSetting", id(Id::SaveSetting), &TLManager::SaveSetting),
      com::Method("SetOption", id(Id::SetOption), &TLManager::SetOption),
      com::Method("GetOptionByName", id(Id::GetOptionByName), &TLManager::GetOptionByName),
      com::Method("GetOptionValue", id(Id::GetOptionValue), &TLManager::GetOptionValue),
      com::Method("InitializeOptionValue", id(Id::InitializeOptionValue), &TLManager::InitializeOptionValue),
      com::Method("DelOption", id(Id::DelOption), &TLManager::DelOption),
      com::Method("GetCasheMemberList", id(Id::GetCasheMemberList), &TLManager::GetCasheMemberList),
      com::Method("SetCasheMemberList", id(Id::SetCasheMemberList), &TLManager::SetCasheMemberList),
      com::Method("GetBaselineName", id(Id::GetBaselineName), &TLManager::GetBaselineName),
      com::Method("SetBaselineName", id(Id::SetBaselineName), &TLManager::SetBaselineName),
      com::Method("SetDiagramFrameFlag", id(Id::SetDiagramFrameFlag), &TLManager::SetDiagramFrameFlag),
      com::Method("SetAddCategoryPrefixFlag", id(Id::SetAddCategoryPrefixFlag), &TLManager::SetAddCategoryPrefixFlag),
      com::Method("SetAddPackageIDFlag", id(Id::SetAddPackageIDFlag), &TLManager::SetAddPackageIDFlag),
      com::Method("SetWorkPackage", id(Id::SetWorkPackage), &TLManager::SetWorkPackage),
      com::Method("SetTrashPackage", id(Id::SetTrashPackage), &TLManager::SetTrashPackage),
      com::Method("SetUsecasePackage", id(Id::SetUsecasePackage), &TLManager::SetUsecasePackage),
      com::Method("GetPackageList", id(Id::GetPackageList), &TLManager::GetPackageList),
      com::Method("CreatePackage", id(Id::CreatePackage), &TLManager::CreatePackage),
      com::Method("GetUsecasePackage", id(Id::GetUsecasePackage), &TLManager::GetUsecasePackage),
      com::Method("GetTrashPackage", id(Id::GetTrashPackage), &TLManager::GetTrashPackage),
      com::Method("GetWorkPackage", id(Id::GetWorkPackage), &TLManager::GetWorkPackage),
      com::Method("GetElementByTLAID", id(Id::GetElementByTLAID), &TLManager::GetElementByTLAID),
      com::Method("packageTLIDtoGUID", id(Id::packageTLIDtoGUID), &TLManager::packageTLIDtoGUID),
      com::Method("packageTLIDtoTLAID", id(Id::packageTLIDtoTLAID), &TLManager::packageTLIDtoTLAID),
      com::Method("GetPackageTLAIDByName", id(Id::GetPackageTLAIDByName), &TLManager::GetPackageTLAIDByName),
      com::Method("GetElementGUIDByTLAID", id(Id::GetElementGUIDByTLAID), &TLManager::GetElementGUIDByTLAID),
      com::Method("GetElementTLIDByTLAID", id(Id::GetElementTLIDByTLAID), &TLManager::GetElementTLIDByTLAID),
      com::Method("GetElementTLAIDByGUID", id(Id::GetElementTLAIDByGUID), &TLManager::GetElementTLAIDByGUID),
      com::Method("GetElementTLAIDByTLID", id(Id::GetElementTLAIDByTLID), &TLManager::GetElementTLAIDByTLID),
      com::Method("GetPackageByTLID", id(Id::GetPackageByTLID), &TLManager::GetPackageByTLID),
      com::Method("GetReferenceItemTLAID", id(Id::GetReferenceItemTLAID), &TLManager::GetReferenceItemTLAID),
      com::Method("RefreshIDCache", id(Id::RefreshIDCache), &TLManager::RefreshIDCache),
      com::Method("GetIsReadOnly", id(Id::GetIsReadOnly), &TLManager::GetIsReadOnly),
      com::Method("GetIsEnableVersionControl", id(Id::GetIsEnableVersionControl), &TLManager::GetIsEnableVersionControl),
      com::Method("GetUMLItemsTypeList", id(Id::GetUMLItemsTypeList), &TLManager::GetUMLItemsTypeList),
      com::Method("GetProjectGUID", id(Id::GetProjectGUID), &TLManager::GetProjectGUID),
      com::Method("ChangeLoginUserEx", id(Id::ChangeLoginUserEx), &TLManager::ChangeLoginUserEx),
      com::Method("GetTagAttribute", id(Id::GetTagAttribute), &TLManager::GetTagAttribute),
      com::Method("SetTagAttribute", id(Id::SetTagAttribute), &TLManager::SetTagAttribute),
      com::Method("GetNowStateCount", id(Id::GetNowStateCount), &TLManager::GetNowStateCount),
      com::Method("OpenProjectWithDialog", id(Id::OpenProjectWithDialog), &TLManager::OpenProjectWithDialog),
      com::Method("OpenProjectSub", id(Id::OpenProjectSub), &TLManager::OpenProjectSub),
      com::Method("OpenProjectAfterInit", id(Id::OpenProjectAfterInit), &TLManager::OpenProjectAfterInit),
      com::Method("CloseProject", id(Id::CloseProject), &TLManager::CloseProject),
      com::Method("SetAuthor", id(Id::SetAuthor), &TLManager::SetAuthor),
      com::Method("GetLoginUserName", id(Id::GetLoginUserName), &TLManager::GetLoginUserName),
      com::Method("GetItemList", id(Id::GetItemList), &TLManager::GetItemList),
      com::Method("ClearItemList", id(Id::ClearItemList), &TLManager::ClearItemList),
      com::Method("GetAutoIDCounter", id(Id::GetAutoIDCounter), &TLManager::GetAutoIDCounter),
      com::Method("SetAddIDInDescriptionFlag", id(Id::SetAddIDInDescriptionFlag), &TLManager::SetAddIDInDescriptionFlag),
      com::Method("StatusChangeAllItem", id(Id::StatusChangeAllItem), &TLManager::StatusChangeAllItem),
      com::Method("RefreshAllItemForSysML", id(Id::RefreshAllItemForSysML), &TLManager::RefreshAllItemForSysML),
      com::Method("GetIDMapper", id(Id::GetIDMapper), &TLManager::GetIDMapper),
      com::Method("ClearEachPackageAutoIDCounter", id(Id::ClearEachPackageAutoIDCounter),
                  &TLManager::ClearEachPackageAutoIDCounter),
      com::Method("GetBaselineList", id(Id::GetBaselineList), &TLManager::GetBaselineList),
      com::Method("CreateBaseline", id(Id::CreateBaseline), &TLManager::CreateBaseline),
      com::Method("ReadBaseline", id(Id::ReadBaseline), &TLManager::ReadBaseline),
      com::Method("DeleteBaseline", id(Id::DeleteBaseline), &TLManager::DeleteBaseline),
      com::Method("UpdateBaselineInfo", id(Id::UpdateBaselineInfo), &TLManager::UpdateBaselineInfo),
      com::Method("GetTurnoutInfoGUID", id(Id::GetTurnoutInfoGUID), &TLManager::GetTurnoutInfoGUID),
      com::Method("GetBaselineNoteByGUID", id(Id::GetBaselineNoteByGUID), &TLManager::GetBaselineNoteByGUID),
      com::Method("SaveBaseLine", id(Id::SaveBaseLine), &TLManager::SaveBaseLine),
      com::Method("OpenBaseLine", id(Id::OpenBaseLine), &TLManager::OpenBaseLine),
      com::Method("CompareBaseLine", id(Id::CompareBaseLine), &TLManager::CompareBaseLine),
      com::Method("GetExcelVersion", id(Id::GetExcelVersion), &TLManager::GetExcelVersion),
      com::Method("CreateNewExcelDocument", id(Id::CreateNewExcelDocument), &TLManager::CreateNewExcelDocument),
      com::Method("WriteExcelDocument", id(Id::WriteExcelDocument), &TLManager::WriteExcelDocument),
      com::Method("WriteExcelDocumentNextLine", id(Id::WriteExcelDocumentNextLine),
                  &TLManager::WriteExcelDocumentNextLine),
      com::Method("SaveAndCloseExcelDocument", id(Id::SaveAndCloseExcelDocument),
                  &TLManager::SaveAndCloseExcelDocument),
      com::Method("RenewGUID", id(Id::RenewGUID), &TLManager::RenewGUID),
      com::Method("GetEnableUserSecurity", id(Id::GetEnableUserSecurity), &TLManager::GetEnableUserSecurity),
      com::Method("GetRequireLockFlag", id(Id::GetRequireLockFlag), &TLManager::GetRequireLockFlag),
      com::Method("GetUserPermission", id(Id::GetUserPermission), &TLManager::GetUserPermission),
      com::Method("ChangeLoginUser", id(Id::ChangeLoginUser), &TLManager::ChangeLoginUser),
      com::Method("ChangeMemberName", id(Id::ChangeMemberName), &TLManager::ChangeMemberName),
      com::Method("LockRequirements", id(Id::LockRequirements), &TLManager::LockRequirements),
      com::Method("UnLockRequirements", id(Id::UnLockRequirements), &TLManager::UnLockRequirements),
      com::Method("GetSecurityLockStatuses", id(Id::GetSecurityLockStatuses), &TLManager::GetSecurityLockStatuses),
      com::Method("GetProjectOptionLock", id(Id::GetProjectOptionLock), &TLManager::GetProjectOptionLock),
      com::Method("InitGetStateCounter", id(Id::InitGetStateCounter), &TLManager::InitGetStateCounter),
      com::Method("GetState", id(Id::GetState), &TLManager::GetState),
      com::Method("CheckAndSetUSDMSettings", id(Id::CheckAndSetUSDMSettings), &TLManager::CheckAndSetUSDMSettings),
      com::Method("SaveDiagram", id(Id::SaveDiagram), &TLManager::SaveDiagram),
      com::Method("GetCanUseDirectConnection", id(Id::GetCanUseDirectConnection),
                  &TLManager::GetCanUseDirectConnection),
      com::Method("MakeClassFromTerm", id(Id::MakeClassFromTerm), &TLManager::MakeClassFromTerm),
      com::Method("DeleteTagAttribute", id(Id::DeleteTagAttribute), &TLManager::DeleteTagAttribute),
      com::Method("RenameExtendedAttribute", id(Id::RenameExtendedAttribute), &TLManager::RenameExtendedAttribute),
      com::Method("GetRequirementTlaidFromUseCase", id(Id::GetRequirementTlaidFromUseCase),
                  &TLManager::GetRequirementTlaidFromUseCase),
      com::Method("SetRelationBetweenRequestAndUsecase", id(Id::SetRelationBetweenRequestAndUsecase),
                  &TLManager::SetRelationBetweenRequestAndUsecase),
      com::Method("SynchronizeUsecase", id(Id::SynchronizeUsecase), &TLManager::SynchronizeUsecase),
      com::Method("ImportInnerRequirements", id(Id::ImportInnerRequirements), &TLManager::ImportInnerRequirements),
  };
  // The table is static, so the returned reference stays valid after the call.
  return table;
}

}  // namespace tessaly
