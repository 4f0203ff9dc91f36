// The library's shared state (module GlobalVariables): what every object of the library reads
// of the modelling tool and of the open project.
//
// One set per process: the library is apartment-threaded and the main program uses it from
// its user-interface thread only. Nothing here is locked. The text table and its count are
// never reset; the project fields are set when a project opens and cleared as each field says.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "platform/com/dispatch.h"
#include "tessaly/types.h"

namespace tessaly {

namespace com = valdo::com;
namespace tool = valdo::modeltool;

class DbConnection;
class ReferenceData;
class TLManager;

// The number of user-interface texts the main program hands over (StoreString).
inline constexpr int32_t kLocalizedTextSize = 68;

struct GlobalVariables {
  // The modelling tool's repository object: set by Init, released by Quit.
  com::ComPtr<tool::IRepository> g_Repository;
  // g_Repository came from the connector (never cleared).
  bool ConnectorOpened = false;
  // The tool's library version (build number), read by Init.
  int32_t ToolLibraryVersion = 0;
  bool Is64BitTool = false;

  std::array<std::string, kLocalizedTextSize> LocalizedTextTable;
  int32_t LocalizedTextCount = 0;

  com::ComPtr<tool::IPackage> WorkPackage;
  TLAID WorkPackageTLAID = 0;
  com::ComPtr<tool::IPackage> TrashPackage;
  TLAID TrashPackageTLAID = 0;

  // The open project's database kind (SetDBTypeByRepositoryType); kept between projects.
  int16_t DatabaseType = 0;

  // The open project's ID counters: the facade _AutoIDCounter and the tool's requirement name
  // counter; the text functions read HierarchySeparator and GetSuffix of them by name.
  com::ComPtr<com::IDispatch> CurrentAutoIDCounter;
  com::ComPtr<com::IDispatch> RequirementIDCounter;

  // The open project's reference data as the text functions read it; none without a project.
  std::shared_ptr<ReferenceData> ProjectReferenceData;

  // The identity map (DataFactory): absent until the first open, replaced at every open.
  std::unique_ptr<std::unordered_map<TLAID, com::ComPtr<com::IDispatch>>> ObjectCache;

  // The open project's requirements tree and security, as the tree objects read them: the
  // root package's handle (0 until SetRootPackage resolves it), the no-reduce flag
  // (SetNoReduce), user security and the RequireLock policy (read at open), the login user's
  // ID (a GUID text, "" with security off) and the object types that hold requirements, each
  // escaped (EscapeSQLString) inside apostrophes and comma-separated, so the list enters SQL as
  // it is.
  TLAID RootPackageTLAID = 0;
  bool NoReduce = false;
  bool UserSecurityEnabled = false;
  bool RequireLockFlag = false;
  std::string LoginUserID;
  std::string TargetObjectTypes = "'Requirement'";

  // The direct database connection of the open project, or none (the tool's SQL calls then).
  std::shared_ptr<DbConnection> DirectConnection;
  // Without one, the connection to the project file that counter draws and lock holders run on,
  // kept until the project closes: each connection opened parses the project's schema again.
  std::shared_ptr<DbConnection> FileSideConnection;
  std::string FileSideConnectionPath;
  // The project is a SysML project (read at open).
  bool SysMLMode = false;
  // The last type load found a type named as LocalizedTextTable entry 66.
  bool DefaultTypePresent = false;

  // The manager through which other objects reach its internal members (the one whose open
  // runs; cleared when that manager goes away).
  TLManager* ActiveManager = nullptr;
  // The options "ApproveStatus", "FinishStatus" and "InitialStatus" (emptied at close).
  struct {
    std::string Approve, Finish, Initial;
  } SpecialStatuses;
  // Element names carry the requirement ID (option "AddIDInDescription").
  bool AddIDInDescriptionFlag = false;
  // Run-time flags of the main program (never stored, kept across projects).
  bool DiagramFrameFlag = false;
  bool AddCategoryPrefixFlag = false;
  bool AddPackageIDFlag = false;
  // The project file is read-only (found at open).
  bool FileReadOnly = false;
  // The SysML profile of a SysML project ("SysML1.4" ... or "") and its requirement stereotypes.
  std::string SysMLProfileVersion;
  std::vector<std::string> SysMLRequirementStereotypes;

  // Set at open: the project string allows a direct connection; the tool's connection string
  // the direct connection was opened from (emptied at close: it may carry a password); the
  // tool's name counter for use cases; the settings the pre-read reads.
  bool CanUseDirectConnection = false;
  std::string DirectConnectionSource;
  com::ComPtr<com::IDispatch> UseCaseIDCounter;
  bool AddPackageIDInDescriptionFlag = false;
  bool ReferenceBidirectionRealizationFlag = false;
};

GlobalVariables& Globals();

// g_Repository; raises "Object variable or With block variable not set" when there is none.
tool::IRepository& Repository();

// ActiveManager; raises "Object variable or With block variable not set" when there is none.
TLManager& CurrentManager();

// An entry of LocalizedTextTable.
inline const std::string& LocalizedText(int entry) {
  return Globals().LocalizedTextTable[static_cast<size_t>(entry)];
}

}  // namespace tessaly
