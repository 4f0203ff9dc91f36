// CDorvaneData::Open: a project taken through the library, its missing information package
// settled, and everything the program reads while a project is open filled in.
#include <pwd.h>
#include <unistd.h>

#include <exception>
#include <memory>

#include "data/dorvanedata.h"
#include "data/managercall.h"
#include "data/projectshell.h"
#include "data/projectstring.h"
#include "options/optionboolstr.h"
#include "platform/text/connectionstring.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/toolinstallation.h"
#include "shell/tracelog.h"
#include "tessaly/refinfo.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_TLManager;

namespace {

constexpr uint32_t kMsgDveOnNewTool = 728;
constexpr uint32_t kMsgGuidInitializationFailed = 447;
constexpr uint32_t kReadOnlyCaption = 523;  // "%s [Read-Only]"
// ".DVE" files open only on tool builds before this one; ".QTL" copies are renewed from the
// second one on.
constexpr int32_t kFirstToolWithoutDve = 1600;
constexpr int32_t kFirstToolRenewingQtl = 1621;
constexpr size_t kMaxLoggedExceptionText = 256;

constexpr int32_t kRefTypeNextItem = 0;
constexpr int32_t kRefTypeRole = 3;
constexpr int32_t kRefTypeRealisationStereotype = 5;
constexpr int32_t kRefTypeTest = 6;

// The tool's per-user options and the author value in them (the tool's registry place).
constexpr const char* kAuthorValue = "AUTHOR";
// The library's answer to an open of a project that lacks the system's information package.
constexpr const char* kNoInformationPackage = "MSG:262";

std::string LastCharacters(const std::string& text, size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

// The user this program runs as; "" when the system cannot say.
std::string SystemUserName() {
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
  return {};
}

}  // namespace

bool CDorvaneData::FailWithLastError(const char* format) {
  std::string text = FormatText(format, GetLastError().c_str());
  TraceLogText(text);
  ShowMessageBox(text);
  return false;
}

bool CDorvaneData::Open(const std::string& projectString, bool newProject) {
  if (m_pRootPackage) return false;
  TraceLog("CDorvaneData::Open start");
  // The ending of the project, never the end of a password that the string closes with.
  const std::string logged = IsConnectionString(projectString)
                                 ? valdo::text::MaskPassword(projectString, "xxx")
                                 : ProjectFilePath(projectString);
  TraceLog("%s", LastCharacters(logged, 4).c_str());

  if (HasProjectEnding(projectString, ".DVE") && GetLibraryVersion() >= kFirstToolWithoutDve) {
    ShowMessageBox(ResourceString(kMsgDveOnNewTool));
    return false;
  }
  TraceLogText(MaskedProjectStringLine(projectString));
  TraceLog("Flag = %d", newProject ? 1 : 0);

  if (newProject) {
    // A copy of a base or sample project: its GUIDs must not be those of the original. The
    // library's renewal serves every kind of file, so that every row that names another by its
    // GUID (cross references, documents, baselines) follows.
    bool renewed = false;
    if (!IsConnectionString(projectString) &&
        (HasProjectEnding(projectString, ".DVE") || HasProjectEnding(projectString, ".TLP") ||
         HasProjectEnding(projectString, ".TLPX") || HasProjectEnding(projectString, ".QTLX") ||
         (HasProjectEnding(projectString, ".QTL") && GetLibraryVersion() >= kFirstToolRenewingQtl))) {
      // The library counts the rows it renews on the window, which repaints between them.
      std::unique_ptr<ProjectShell::Progress> shown = m_pShell ? m_pShell->ShowProgress("New Project") : nullptr;
      renewed = Call([&](_TLManager& m) { return m.RenewGUID(projectString); });
    }
    if (!renewed) {
      ShowMessageBox(ResourceString(kMsgGuidInitializationFailed));
      return false;
    }
  }

  TraceLog("GetAuthor Start");
  std::string author;
  std::string key = ToolInstallation::Instance().ToolOptionsKey();
  if (!ToolInstallation::ReadRegistryString(valdo::win::Hive::CurrentUser, key, 0, kAuthorValue, author) ||
      author.empty()) {
    author = SystemUserName();
    if (!author.empty()) TraceLog("DorvaneData::Open Windows Login Username [%s]\n", author.c_str());
  }
  Call([&](_TLManager& m) { return m.SetAuthor(author); });

  std::string effective = projectString;
  if (!ResolveProjectShortcut(projectString, effective)) return false;

  if (!OpenProjectWithLoginWatch(effective, m_pShell ? m_pShell->MainWindowHandle() : 0)) return false;
  m_strOpenedProject = effective;

  m_bWatchLogin = 0;
  TraceLog("Get ReferenceInfo Interface\n");
  m_pRefInfo = GetReferenceInfo().As<tessaly::_RefInfo>();
  if (!m_pRefInfo) return FailWithLastError("Can't Get Reference Info.(%s)");

  TraceLog("Package Setting Start\n");
  std::string afterOpen = GetLastError();
  if (afterOpen == kNoInformationPackage) {
    if (!SetupInformationPackage(newProject)) return false;
  } else if (!afterOpen.empty()) {
    // Only the missing information package calls for the set-up; anything else is a remark.
    TraceLog("CDorvaneData::Open message after open [%s]", afterOpen.c_str());
  }

  TraceLog("File Open After Init End\n");
  m_bReadOnly = Call([](_TLManager& m) { return m.GetIsReadOnly(); });
  TraceLog("Is ReadOnly [%d]\n", m_bReadOnly ? 1 : 0);

  std::string title = ProjectDisplayName(projectString);
  if (m_bReadOnly) title = FormatText(ResourceString(kReadOnlyCaption).c_str(), title.c_str());
  if (m_pShell) m_pShell->SetProjectTitle(title);
  TraceLog("Title Set End\n");

  m_pRootPackage = GetRootPackage();
  if (!m_pRootPackage) return FailWithLastError("Can't Get ROOT Package.(%s)");
  m_pTrashPackage = GetTrashPackage();
  if (!m_pTrashPackage) return FailWithLastError("Can't Get Trash Package.(%s)");
  TraceLog("Package Setting Get End\n");
  Call([](_TLManager& m) { return m.SaveSetting(); });
  m_pMemberList = Call([](_TLManager& m) { return m.GetMemberList(); });
  if (!m_pMemberList) return FailWithLastError("Can't Get Member List.(%s)");
  m_pTermList = Call([](_TLManager& m) { return m.GetTermList(); });
  if (!m_pTermList) return FailWithLastError("Can't Get Term List.(%s)");
  TraceLog("Member Term List Get End\n");

  LoadRequirementCategories();
  LoadRequirementTypes();
  LoadRequirementStatuses();
  struct NameList {
    int32_t kind;
    std::vector<std::string>& names;
  } lists[] = {{kRefTypeRole, m_aRoleNames},
               {kRefTypeRealisationStereotype, m_aRealisationStereotypes},
               {kRefTypeTest, m_aTestTypes}};
  for (NameList& list : lists) {
    list.names.clear();
    CallDataLayer(tessaly::_RefInfo::kIID, [&] {
      for (std::string name = m_pRefInfo->GetReferenceInfo(list.kind); !name.empty();
           name = m_pRefInfo->GetReferenceInfo(kRefTypeNextItem))
        list.names.push_back(name);
    });
  }
  TraceLog("SetRequirementCategories, Types, Status, Role, RealisationStereotype, TestTypes Get End\n");

  m_bUserSecurity = GetEnableUserSecurity();
  m_bRequireLock = Call([](_TLManager& m) { return m.GetRequireLockFlag(); });
  m_session.bUseExFormat =
      COptionBoolStr::IsTrue(Call([](_TLManager& m) { return m.GetOptionByName("UseExFormat"); })) ? 1 : 0;
  TraceLog("bUseExFormat = %d", m_session.bUseExFormat);

  try {
    if (m_pShell) m_pShell->AddToRecentFileList(projectString);
  } catch (const std::exception& e) {
    std::string what = std::string(e.what()).substr(0, kMaxLoggedExceptionText);
    TraceLog("DorvaneData::Open AddToRecentFileList() ERROR [%s]", what.c_str());
  }
  TraceLog("AddToRecentFileList() End\n");

  if (!LoadProjectSettings()) return false;

  m_strProjectGUID = Call([](_TLManager& m) { return m.GetProjectGUID(); });
  TraceLog("ProjectGUID [%s]\n", m_strProjectGUID.c_str());
  m_mapOptionsAtOpen = m_session.OptionMap;
  TraceLog("Open Normal End\n");
  return true;
}

}  // namespace dorvane
