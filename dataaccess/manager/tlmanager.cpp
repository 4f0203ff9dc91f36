#include "manager/tlmanager.h"

#include <sqlite3.h>

#include <vector>

#include "manager/connector.h"
#include "manager/registryreaders.h"
#include "manager/textfunctions.h"
#include "manager/tracelog.h"
#include "modeltool/ids.h"
#include "package/package.h"
#include "platform/com/factory.h"
#include "refdata/multilanguagesettings.h"
#include "refdata/projectreference.h"
#include "refdata/refinfo.h"
#include "rootpackage/rootpackage.h"

namespace tessaly {

namespace {

constexpr const char* kVersionComments = "Dorvane data-access library";
constexpr int32_t kMinimumLibraryVersion = 1500;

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
  int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::string reason = rc == SQLITE_OK ? "" : sqlite3_errstr(rc);
  sqlite3_close(db);
  if (rc != SQLITE_OK) Raise(kErrCannotCreate, std::string(ErrorText(kErrCannotCreate)) + ": " + reason);
}

}  // namespace

void TLManager::OutputTessalyVersion() {
  TraceLog("Tessaly%Version [" TESSALY_VERSION_MAJOR "][" TESSALY_VERSION_MINOR "][" TESSALY_VERSION_PATCH "]");
  TraceLog(Bracketed("Tessaly%Comments", kVersionComments));
  TraceLog(Bracketed("Tessaly%Test", GlobalFunctions::BoolToString(true)));
  TraceLog(Bracketed("Tessaly%Test", GlobalFunctions::BoolToString(false)));
}

void TLManager::OutputTLVersion() {
  GlobalVariables& g = Globals();
  com::ComPtr<tool::IRepository> own;
  tool::IRepository* repository = g.g_Repository.Get();
  if (!repository) {
    own = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    repository = own.Get();
  }
  TraceLog(Bracketed("Tarvolin Version", std::to_string(repository->get_LibraryVersion())));
  const char* optionsKey =
      g.Is64BitTool ? "Software\\Valdo Systems\\TL64\\TL\\OPTIONS" : "Software\\Valdo Systems\\TL400\\TL\\OPTIONS";
  std::vector<uint8_t> loadType;
  if (GetRegistryBinary(optionsKey, "PROJECT_BROWSER_LOAD_TYPE", loadType)) {
    TraceLog("PROJECT_BROWSER_LOAD_TYPE is [" + std::to_string(loadType[0]) + "][" +
             (loadType[0] == 1 ? "pre load" : "lazy load") + "]");
  } else {
    TraceLog("PROJECT_BROWSER_LOAD_TYPE is nothing (lazy load)");
  }
  if (own) own->Exit();
}

void TLManager::ObtainRepository() {
  GlobalVariables& g = Globals();
  g.ConnectorOpened = true;
  if (connector::Available()) {
    com::ComPtr<com::IDispatch> fromConnector = connector::ConnectRepository();
    if (fromConnector) {
      g.g_Repository = fromConnector.As<tool::IRepository>();
      if (!g.g_Repository) throw com::Error(com::E_NOINTERFACE, "The connector's object is not the tool's repository");
    }
  }
  if (!g.g_Repository) {
    TraceLog("TLManager::Init() TL with Addin Open ERROR. Open As New.");
    g.g_Repository = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    g.ConnectorOpened = false;
  }
}

bool TLManager::Init() {
  GlobalVariables& g = Globals();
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

        if (!g.g_Repository) {
          bool obtained =
              GuardStep(Handler{"TLManager::Init()", &last_, "TLErrHandler", "MSG:459"}, [&] { ObtainRepository(); });
          if (!obtained) return false;
          if (!g.g_Repository) {
            last_.Set("MSG:260");
            return false;
          }
        }

        if (GetRegistryString(valdo::win::Hive::LocalMachine, RepositoryTypeLibKey(), "Version", "") == "1.0") {
          last_.Set("MSG:641");
          return false;
        }

        OutputTLVersion();

        g.ToolLibraryVersion = Repository().get_LibraryVersion();
        if (g.ToolLibraryVersion < kMinimumLibraryVersion) {
          last_.Set("MSG:260");
          return false;
        }

        Repository().put_SuppressSecurityDialog(false);

        if (!GuardStep(Handler{"TLManager::Init()", &last_, "MDACErrHandler", "MSG:337"}, ProbeDatabaseLayer))
          return false;

        g.CurrentAutoIDCounter.Reset();
        RootPackage.Reset();
        g.WorkPackage.Reset();
        UseCasePackage.Reset();
        InfoPackage.Reset();
        g.TrashPackage.Reset();
        OptionCache.emplace();

        last_.Clear();
        TraceLog("TLManager::Init finish []");
        return true;
      },
      general);
}

void TLManager::SetMainHWND(int64_t hMainWindow) { mainWindow_ = hMainWindow; }

void TLManager::StoreString(const std::string& str) {
  GlobalVariables& g = Globals();
  if (g.LocalizedTextCount > kLocalizedTextSize - 1) {
    TraceLog("TLManager::StoreString Buffer Over");
    return;
  }
  g.LocalizedTextTable[g.LocalizedTextCount++] = str;
}

void TLManager::Quit() {
  GlobalVariables& g = Globals();
  const Handler step{"TLManager::Quit()", &last_};
  GuardStep(step, [&] { RootPackage.Reset(); });
  GuardStep(step, [&] { g.WorkPackage.Reset(); });
  GuardStep(step, [&] { UseCasePackage.Reset(); });
  GuardStep(step, [&] { InfoPackage.Reset(); });
  GuardStep(step, [&] { g.TrashPackage.Reset(); });
  GuardStep(step, [&] {
    if (OptionCache) OptionCache->clear();
  });
  GuardStep(step, [&] {
    if (g.g_Repository) g.g_Repository->Exit();
  });
  GuardStep(step, [&] {
    if (g.ConnectorOpened && connector::Available()) connector::CloseRepository();
  });
  GuardStep(step, [&] { g.g_Repository.Reset(); });
}

std::string TLManager::GetLastError() { return last_.Text(); }

int32_t TLManager::GetLibraryVersion() {
  return Guard(Handler{"TLManager::GetLibraryVersion", &last_}, int32_t{0},
               [] { return Globals().ToolLibraryVersion; });
}

void TLManager::Set64BitTL() { Globals().Is64BitTool = true; }

com::ComPtr<_RefInfo> TLManager::GetReferenceInfo() { return ProjectReference::Current(); }

com::ComPtr<_MultiLanguageSettings> TLManager::GetMultiLanguageSettings() {
  return ProjectReference::TranslationSettings();
}

bool TLManager::SetRootPackage(const std::string& packageGUID) {
  return RootPackageLookup::SetRootPackage(packageGUID, {RootPackage, last_});
}

com::ComPtr<_Package> TLManager::GetRootPackage() {
  return com::ComPtr<_Package>(RootPackageLookup::GetRootPackage({RootPackage, last_}).Get());
}

bool TLManager::SetNoReduce(bool flag) {
  Globals().NoReduce = flag;
  return false;
}

const com::DispatchTable<TLManager>& TLManager::Table() {
  using Id = TLManagerDispId;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  static const com::DispatchTable<TLManager> table{
      com::Method("OutputTessalyVersion", id(Id::OutputTessalyVersion), &TLManager::OutputTessalyVersion),
      com::Method("OutputTLVersion", id(Id::OutputTLVersion), &TLManager::OutputTLVersion),
      com::Method("Init", id(Id::Init), &TLManager::Init),
      com::Method("SetMainHWND", id(Id::SetMainHWND), &TLManager::SetMainHWND),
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
  };
  return table;
}

}  // namespace tessaly
