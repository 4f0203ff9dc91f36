// CDorvaneData: the set-up of a project that lacks the system's information package: refused
// when read-only, made without a question for a project the main window has just created,
// otherwise with the user's consent and choice of the requirements package.
#include <cstdlib>

#include "data/dorvanedata.h"
#include "data/managercall.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace win = valdo::win;
using tessaly::_TLManager;

namespace {

constexpr uint32_t kMsgReadOnlyWithoutSettings = 715;
constexpr uint32_t kMsgNoOptionPermission = 228;
constexpr uint32_t kAskAddInformation = 132;
constexpr uint32_t kMsgSelectRequirementsPackage = 133;
constexpr uint32_t kAskSysMLProject = 206;
constexpr uint32_t kRequirementsPackageName = 328;
constexpr uint32_t kUseCasesPackageName = 327;
// The "0" of the package setters: the package of the library's standard name.
constexpr const char* kStandardPackage = "0";

// The tool id of the first model of a package list ("name\tid\tchildren\t" per model); 0
// when there is none.
int32_t FirstModelId(const std::string& models) {
  size_t tab = models.find('\t');
  if (tab == std::string::npos) return 0;
  return static_cast<int32_t>(std::strtol(models.c_str() + tab + 1, nullptr, 10));
}

}  // namespace

bool CDorvaneData::SetupInformationPackage(bool newProject) {
  if (Call([](_TLManager& m) { return m.GetIsReadOnly(); })) {
    TraceLog("CMainFrame::OpenProject ERROR Can't open read-only project without Dorvane settings.");
    ShowMessageBox(ResourceString(kMsgReadOnlyWithoutSettings));
    return false;
  }
  bool sysml = false;
  if (newProject) {
    struct Standard {
      uint32_t nameId;
      bool (_TLManager::*set)(const std::string&);
    } standards[] = {{kRequirementsPackageName, &_TLManager::SetRootPackage},
                     {kUseCasesPackageName, &_TLManager::SetUsecasePackage}};
    for (const Standard& s : standards) {
      if (Call([&](_TLManager& m) { return (m.*s.set)(kStandardPackage); })) continue;
      // Made in the repository's first model, where the library looks for it.
      std::string models;
      GetPackageList(-1, models);
      int32_t id = CreatePackage(FirstModelId(models), ResourceString(s.nameId));
      if (id == 0) return false;
      std::string guid = Call([&](_TLManager& m) { return m.packageTLIDtoGUID(id); });
      if (!Call([&](_TLManager& m) { return (m.*s.set)(guid); })) {
        ShowLastError(false);
        return false;
      }
    }
  } else {
    if (!HasOptionPermission()) {
      TraceLog("CMainFrame::OpenProject ERROR Can't open project which user does not have permission to edit options.");
      ShowMessageBox(ResourceString(kMsgNoOptionPermission));
      return false;
    }
    if (ShowMessageBox(ResourceString(kAskAddInformation), win::MB_YESNO) != win::IDYES) return false;
    ShowMessageBox(ResourceString(kMsgSelectRequirementsPackage));
    if (!SelectRootPackage()) return false;
    if (!HasProfileRequirementType())
      sysml = ShowMessageBox(ResourceString(kAskSysMLProject), win::MB_YESNO | win::MB_DEFBUTTON2 | win::MB_HELP) ==
              win::IDYES;
  }
  TraceLog("Req Use Package Setting End\n");

  for (bool (_TLManager::*set)(const std::string&) : {&_TLManager::SetWorkPackage, &_TLManager::SetTrashPackage}) {
    if (!Call([&](_TLManager& m) { return (m.*set)(kStandardPackage); })) {
      ShowLastError(false);
      return false;
    }
  }
  TraceLog("Work Trash Package Setting End\n");
  Call([](_TLManager& m) { return m.OpenProjectAfterInit(); });
  if (sysml) SetupSysMLRequirementTypes(true);
  TraceLog("OpenProjectAfterInit Setting End\n");
  Call([](_TLManager& m) { m.CheckAndSetUSDMSettings(); });
  TraceLog("USDM Setting End\n");
  return true;
}

}  // namespace dorvane
