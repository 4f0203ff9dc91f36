// TLManager: opening a project behind the progress window: the open sequence, its last steps
// (direct connection, translations, tag definitions, counters, item lists) and the walk of the
// requirements tree.
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "connection/dbconnection.h"
#include "elementlist/elementlist.h"
#include "idcounter/tlidcounter.h"
#include "idmap/idfuctory.h"
#include "lock/lockfunctions.h"
#include "manager/datafactory.h"
#include "manager/registryreaders.h"
#include "manager/sqldialect.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modelitems/itemlist.h"
#include "open/openproject.h"
#include "open/progressdialog.h"
#include "open/projectstring.h"
#include "open/userinterface.h"
#include "options/unlockedelement.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "platform/win/file_attributes.h"
#include "refdata/projectreference.h"
#include "requirement/requirement.h"
#include "services/termconvert.h"

namespace tessaly {

namespace {

using GlobalFunctions::BoolToString;

constexpr const char* kLog = "TLManager::OpenProjectSub ";
// Entries of the user-interface text table read here.
constexpr int kLanguageMarker = 0;
constexpr int kLinkingText = 43;
constexpr int kLoadingConfigurationText = 44;
constexpr int kLoadingDataText = 45;
constexpr int kInitializingText = 46;
constexpr int kContinueQuestionText = 61;

// The tag definitions the system registers as constant in every project it opens.
constexpr const char* kConstantTags[] = {"RequirementID",  "ApprovedUser",     "IsApproved",       "IsChange",
                                         "IsFinished",     "IsReconsider",     "LastModifiedDate", "LastModifiedUser",
                                         "UseLinkedDocument", "DorvaneDBVersion"};

void Step(const std::string& line) { TraceLog(kLog + line); }

com::ComPtr<TLIDCounter> NewCounter(const char* elementType, const char* prefix) {
  auto counter = com::MakeCom<TLIDCounter>();
  counter->Init(elementType, prefix, false);
  return counter;
}

// The tool's collection lookup by name; a lookup that fails counts as not found.
com::ComPtr<tool::IPackage> PackageNamed(tool::ICollection& packages, const std::string& name) {
  try {
    return packages.GetByName(name).As<tool::IPackage>();
  } catch (const valdo::com::Error&) {
    return {};
  }
}

// The direct connection the stand-in offers: the PostgreSQL database a server's connection text
// names, or an SQLite project file named by the connection string's "Data Source=" item;
// anything else (a Jet file, another server kind) fails with a clear text.
std::shared_ptr<DbConnection> OpenDirectConnection(const std::string& connectionString) {
  if (DbConnection::NamesServer(connectionString)) return DbConnection::OnServer(connectionString);
  constexpr std::string_view kSource = "Data Source=";
  size_t at = connectionString.find(kSource);
  if (at == std::string::npos) Raise(kErrInvalidArgument, "No database file in the connection string");
  std::string path = connectionString.substr(at + kSource.size());
  path = path.substr(0, path.find(';'));
  return std::make_shared<DbConnection>(path);
}

// Whether another connection still holds the file's write lock after waiting for it. Taking
// the lock makes SQLite settle what a killed writer left (a hot journal is rolled back, the
// write-ahead journal recovered); a "-journal" still there while the lock is held belongs to
// no writer and is removed. A file this process cannot write holds no writer of ours to wait
// for: it passes, and nothing is changed.
bool WriterHolds(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  bool held = false;
  if (sqlite3_db_readonly(db, "main") == 0) {
    sqlite3_busy_timeout(db, kJournalWriterWaitMs);
    int rc = sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    held = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
    if (rc == SQLITE_OK) {
      std::error_code ignored;
      std::filesystem::remove(path + "-journal", ignored);
      sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    }
  }
  sqlite3_close(db);
  return held;
}

}  // namespace

void CheckJournalFile(const std::string& projectString) {
  if (!ProjectString::NeedsJournalCheck(projectString)) return;
  std::string path = ProjectString::FilePath(projectString);
  if (!valdo::win::FileExists(path + "-journal") && !valdo::win::FileExists(path + "-wal")) return;
  if (!WriterHolds(path)) return;
  TraceLog("CheckJournalFile MSG:332");
  Raise(-1, "MSG:332");
}

void ReadItems(com::IDispatch& node, ProgressDialog& progress, int depth) {
  if (depth > kMaxTreeDepth) Raise(kErrOverflow);
  com::ComPtr<_ElementList> list;
  std::string reason;
  if (auto* package = dynamic_cast<Package*>(&node)) {
    list = package->GetChildList();
    if (!list) reason = package->GetLastError();
  } else if (auto* requirement = dynamic_cast<Requirement*>(&node)) {
    list = requirement->GetChildList();
    if (!list) reason = requirement->GetLastError();
  }
  if (!list) Raise(-1, reason);
  progress.ValuePlusOne();
  for (int32_t i = 0, n = list->Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> child = list->GetAt(i);
    if (child) ReadItems(*child, progress, depth + 1);
  }
}

bool TLManager::OpenProjectWithDialog(const std::string& projectPath) {
  Globals().ActiveManager = this;
  projectPath_ = projectPath;
  if (!progress_) progress_ = std::make_shared<ProgressDialog>();
  progress_->put_Value(0);
  progress_->ShowModal(mainWindow_);
  return openResult_;
}

void TLManager::OpenProjectSub() {
  GlobalVariables& g = Globals();
  ProgressDialog& progress = *progress_;
  // A new connection: what an earlier one lost is past.
  ForgetLostConnection();
  // Answers whether the sequence goes on after a statement of the tool's open failed.
  auto fileOpenFailed = [&](const Failure& failure) {
    WriteErrorLine("TLManager::OpenProjectSub", failure, "FileOpenErrHandler");
    if (!g.g_Repository) {
      TraceLog("TLManager::OpenProjectSub FileOpenErrHandler ConnectionString is nothing");
      last_.Set(failure.description);
      return false;
    }
    std::string connection = g.g_Repository->get_ConnectionString();
    std::string guid = g.g_Repository->get_ProjectGUID();
    TraceLog("TLManager::OpenProjectSub FileOpenErrHandler PATH [" + ProjectString::MaskPasswords(connection) + "]");
    TraceLog("TLManager::OpenProjectSub FileOpenErrHandler GUID [" + guid + "]");
    if (!guid.empty() && !connection.empty() &&
        UserInterface::Prompt().Ask("Dorvane", LocalizedText(kContinueQuestionText) + "\r\n---\r\n" + failure.description,
                                    false))
      return true;
    last_.Set("MSG:493");
    return false;
  };

  openResult_ = false;
  // Steps of the open log a failed read and go on; a damaged file must still fail the open.
  StorageFailureWatch storage;
  bool ranThrough = Guard(Handler{"TLManager::OpenProjectSub", &last_}, false, [&] {
    Step("start");
    progress.put_Message(LocalizedText(kInitializingText));
    progress.put_Max(100);
    progress.put_Value(0);

    Step("INITIALIZE 1");
    DataFactory::ResetObjectCache();
    IDFuctory::Reset(TypeMax);
    LockFunctions::ResetLockCounts();
    RootPackage.Reset();
    g.RootPackageTLAID = 0;
    UseCasePackage.Reset();
    UseCaseTLAID = 0;
    g.TrashPackage.Reset();
    g.TrashPackageTLAID = 0;
    loginUserName_.clear();
    if (OptionCache) OptionCache->clear();
    g.RequirementIDCounter = NewCounter("Requirement", "REQ").As<com::IDispatch>();
    g.UseCaseIDCounter = NewCounter("UseCase", "UC").As<com::IDispatch>();
    ProjectReference::ResetAtOpen();
    g.TargetObjectTypes = "'Requirement'";
    g.FileReadOnly = false;

    if (!ProjectString::IsServerString(projectPath_)) {
      // The library's own items (";DorvaneRoot=") follow the path; the file is the path alone.
      valdo::win::DWORD attributes = valdo::win::GetFileAttributes(ProjectString::FilePath(projectPath_));
      // A pipe or a device would hold the tool's open for ever: it is no file to be got.
      if (attributes == valdo::win::INVALID_FILE_ATTRIBUTES || (attributes & valdo::win::FILE_ATTRIBUTE_DEVICE))
        Raise(kErrFileNotFound);
      g.FileReadOnly = (attributes & valdo::win::FILE_ATTRIBUTE_READONLY) != 0;
    }
    Step("FileReadOnly [" + BoolToString(g.FileReadOnly) + "]");

    g.CanUseDirectConnection = ProjectString::CanUseDirectConnection(projectPath_);
    Step("CanUseDirectConnection [" + BoolToString(g.CanUseDirectConnection) + "]");
    Step("INITIALIZE %10");
    progress.put_Message(LocalizedText(kLinkingText));
    progress.put_Value(10);

    // A statement that raises here may be passed over when the user says so; a raising open
    // call then counts as answered true.
    try {
      bool suppress = Repository().get_SuppressSecurityDialog();
      TraceLog("Repository.SuppressSecurityDialog [" + BoolToString(suppress) + "]");
    } catch (...) {
      if (!fileOpenFailed(CurrentFailure())) return false;
    }
    bool opened = true;
    try {
      opened = Repository().OpenFile(projectPath_);
    } catch (...) {
      if (!fileOpenFailed(CurrentFailure())) return false;
    }
    if (!opened) {
      last_.Set(Repository().GetLastError());
      return false;
    }

    Step("INITIALIZE %20");
    progress.put_Value(20);
    CheckJournalFile(projectPath_);

    Step("INITIALIZE %30");
    progress.put_Value(30);
    progress.put_Message(LocalizedText(kLoadingDataText));
    GlobalFunctions::SetDBTypeByRepositoryType();
    if (!IsValidDBVersion()) return false;
    AdjustSQLiteDate();
    if (!PreReadSettings()) return false;
    if (!PreReadData2()) return false;
    g.UserSecurityEnabled = GetEnableUserSecurityStatus(false);
    g.LoginUserID = GetLoginUserID();

    Step("INITIALIZE %50");
    progress.put_Value(50);
    progress.put_Message(LocalizedText(kLoadingConfigurationText));

    com::ComPtr<tool::IPackage> model = PackageNamed(*Repository().get_Models(), "Dorvane");
    openResult_ = true;
    last_.Clear();
    Step("INITIALIZE %55");
    progress.put_Value(55);
    if (!model) {
      last_.Set("MSG:262");
      return true;
    }

    InfoPackage.Reset();
    InfoPackage = PackageNamed(*model->get_Packages(), "##DorvaneInfo##");
    Step("INITIALIZE %60");
    progress.put_Value(60);
    if (!InfoPackage) {
      last_.Set("MSG:262");
      return true;
    }
    CheckJournalFile(projectPath_);
    // A read-only file refuses the write; the element then stays as the file has it.
    GuardStep(Handler{"TLManager::OpenProjectSub InfoPackage"}, [&] {
      com::ComPtr<tool::IElement> element = InfoPackage->get_Element();
      if (!element) Raise(kErrObjectNotSet);
      LockIfUnlocked(*element);
    });
    Step("INITIALIZE %62");
    progress.put_Value(62);
    std::string version = DirectReadOption("DorvaneDBVersion");
    Step("DBVersion " + version);
    if (version.empty()) {
      last_.Set("MSG:262");
      return true;
    }
    Step("INITIALIZE %65");
    progress.put_Value(65);
    if (version != "112" && version != "100") {
      last_.Set("MSG:333");
      openResult_ = false;
      Repository().CloseFile();
      return true;
    }

    Step("INITIALIZE %70");
    progress.put_Value(70);
    int16_t special = ReadSpecialPackageIDs();
    if (special == 2) {
      last_.Set("MSG:262");
      openResult_ = false;
      Repository().CloseFile();
      return true;
    }
    if (special == 1) {
      last_.Set("MSG:262");
      return true;
    }

    Step("INITIALIZE 2");
    Step("INITIALIZE %80");
    progress.put_Value(80);
    if (LocalizedText(kLanguageMarker) != "ENGLISH") TermConvertModule::TermConvert();
    Step("INITIALIZE 3");
    if (!OpenProjectAfterInit()) {
      openResult_ = false;
      return true;
    }

    Step("INITIALIZE %90");
    progress.put_Value(90);
    Step("INITIALIZE 5");
    if (g.SpecialStatuses.Approve.empty()) g.SpecialStatuses.Approve = GetOptionByNameFromCache("ApproveStatus");
    if (g.SpecialStatuses.Finish.empty()) g.SpecialStatuses.Finish = GetOptionByNameFromCache("FinishStatus");
    if (g.SpecialStatuses.Initial.empty()) g.SpecialStatuses.Initial = GetOptionByNameFromCache("InitialStatus");

    Step("INITIALIZE 6");
    progress.put_Message(LocalizedText(kLoadingDataText));
    Step("INITIALIZE %0");
    progress.put_Value(0);
    progress.put_Max(PreReadCount != 0 ? static_cast<float>(PreReadCount) + 30 : 50);
    Step("INITIALIZE %30");
    progress.put_Value(30);
    com::ComPtr<_Package> root = GetRootPackage();
    auto* rootPackage = dynamic_cast<Package*>(root.Get());
    if (!rootPackage) Raise(kErrObjectNotSet, last_.Text());
    ReadItems(*rootPackage, progress, 0);
    rootPackage->SetInTrashRecursive(-1);

    Step("INITIALIZE %99");
    std::string showTrash = DirectReadOption("ShowTrash");
    com::ComPtr<_Package> trash = GetTrashPackage();
    if (showTrash == "true") {
      if (!trash) Raise(kErrObjectNotSet, last_.Text());
      ReadItems(*trash, progress, 0);
    }
    Step("INITIALIZE %100");
    progress.put_Max(100);
    progress.put_Value(100);
    openResult_ = true;
    last_.Clear();
    return true;
  });
  if (!ranThrough) openResult_ = false;
  if (!storage.First().empty()) {
    TraceLog("TLManager::OpenProjectSub closing the project after a storage failure [" + storage.First() + "]");
    openResult_ = false;
    last_.Set("The project file \"" + ProjectString::FilePath(projectPath_) + "\" cannot be read: " + storage.First());
    Globals().DirectConnection.reset();
    Globals().FileSideConnection.reset();
    GuardStep(Handler{"TLManager::OpenProjectSub CloseFile"}, [&] { Repository().CloseFile(); });
  }
}

bool TLManager::OpenProjectAfterInit() {
  GlobalVariables& g = Globals();
  g.DirectConnection.reset();
  g.FileSideConnection.reset();
  if (g.CanUseDirectConnection) {
    try {
      std::string connection = Repository().get_ConnectionString();
      g.DirectConnectionSource = connection;
      g.DirectConnection = OpenDirectConnection(ProjectString::MakeConnectionString(connection));
      TraceLog("maybe Tarvolin is not desktop edition");
    } catch (...) {
      TraceLog("maybe Tarvolin is desktop edition");
      g.DirectConnection.reset();
    }
  }
  return Guard(Handler{"TLManager::OpenProjectAfterInit", &last_}, false, [&] {
    ProjectReference::LoadTranslationSettings();
    DetectSysMLVersion();
    const std::string version = g.SysMLMode ? "112" : "100";
    SetOption("DorvaneDBVersion", version);
    TraceLog("Dorvane DB Version is [" + version + "]");
    for (const char* tag : kConstantTags) SetTagAttribute(tag, "Const", "Type=");
    SyncPropertyTypes();
    if (auto* counter = dynamic_cast<TLIDCounter*>(g.RequirementIDCounter.Get())) counter->GetNowCount();
    if (auto* counter = dynamic_cast<TLIDCounter*>(g.UseCaseIDCounter.Get())) counter->GetNowCount();
    ItemListCache::Reset();
    std::string cacheAll = GetRegistryString(valdo::win::Hive::CurrentUser, "Software\\Valdo Systems\\Dorvane\\Settings",
                                             "CacheAllItemListAtOpen", "");
    TraceLog("CacheAllItemListAtOpen is [" + cacheAll + "]");
    if (GlobalFunctions::StringToBool(cacheAll)) ItemListCache::CacheAllItemList();
    VersionControlCountAtOpen = GetEnableVersionControlPackageCount();
    OutputLogSecurityLock();
    last_.Clear();
    return true;
  });
}

}  // namespace tessaly
