// CDorvaneData: the settings an open project brings (step 18 of the open): the option map
// with defaults and the stored options, SysML mode, user-defined attributes, application and
// translation settings, status and type defaults, baseline, login user and time, the diagram
// frame and the requirement column set.
#include <clocale>
#include <ctime>
#include <locale.h>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/multilanguagesettings.h"
#include "data/columns/userattributes.h"
#include "data/dorvanedata.h"
#include "data/logintime.h"
#include "data/managercall.h"
#include "options/optionboolstr.h"
#include "platform/win/registry.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/toolinstallation.h"
#include "shell/tracelog.h"
#include "tessaly/multilanguage.h"
#include "tessaly/valuelists.h"

namespace dorvane {

namespace com = valdo::com;
namespace registry = valdo::win::registry;
using tessaly::_TLManager;

namespace {

// The options a project starts from before its stored options are read, in that order.
struct OptionDefault {
  // A row with a string id leaves value null, so the id must be tested before value is used;
  // assigning the null pointer to a string would be undefined.
  const char* key;
  const char* value;   // used when stringId is 0
  uint32_t stringId;
};
constexpr OptionDefault kOptionDefaults[] = {
    {"InitialVersion", "1.0", 0},
    {"InitialPhase", "1.0", 0},
    {"AutoSaveCountStatus", "true", 0},
    {"CanDelete", "true", 0},
    {"NotDeleteRequirement", "true", 0},
    {"ConfirmDelete", "true", 0},
    {"UseTrash", "true", 0},
    {"ShowTrash", "false", 0},
    {"AutoAddRealize", "true", 0},
    {"AutoMoveAddRealize", "true", 0},
    {"AutoMoveDelRealize", "true", 0},
    {"AutoMoveChangeRequirementCategory", "true", 0},
    {"UseGroup", "false", 0},
    {"AutoRemoveReviewFlag", "true", 0},
    {"FixViewMode2", "false", 0},
    {"AddIDInDescription", "true", 0},
    {"AddPackageIDInDescription", "false", 0},
    {"UseRealisationStereotype", "false", 0},
    {"AutoAddRelTypeFlag", "false", 0},
    {"AutoAddRelType", "0", 0},
    {"SaveDiagramAsRequirementsChild", "false", 0},
    {"UseExFormat", "false", 0},
    {"PriorityValueCalcExpr", nullptr, 423},
    {"ExecuteCommand", "", 0},
    {"DataFileTemplate", nullptr, 473},
    {"AddNumberToDocument", "false", 0},
    {"EnableHTMLTag", "true", 0},
    {"ExternizeImportedRequirements", "false", 0},
};

// Status and type options that take a default name when empty and the project has that name.
constexpr uint32_t kInitialStatusName = 166;   // "Proposed"
constexpr uint32_t kApproveStatusName = 221;   // "Approved"
constexpr uint32_t kFinishStatusName = 234;    // "Validated"
constexpr uint32_t kInitialTypeName = 165;     // "Functional"
constexpr uint32_t kBaselineNothing = 290;     // "Nothing"
constexpr uint32_t kMsgNoLoginUser = 233;
constexpr int32_t kPriorityValueAttribute = 244;

// A value of the modelling tool's per-user options (the tool's registry place: it cannot change).
constexpr const char* kSaveImageFrameValue = "SAVE_IMAGE_FRAME";

// No options key: no frame; the key without the value: a frame; else the value not 0.
bool SaveImageFrameSetting() {
  std::string key = ToolInstallation::Instance().ToolOptionsKey();
  if (!registry::KeyExists(valdo::win::Hive::CurrentUser, key)) return false;
  std::optional<uint32_t> value = registry::GetDword(valdo::win::Hive::CurrentUser, key, kSaveImageFrameValue);
  return !value || *value != 0;
}

}  // namespace

// The stored options go over the defaults in the session's map and also into a map of their own,
// which holds nothing but what the project stores. m_bStoredOptionsRead becomes true only after
// the last option; a failure part way leaves it false, with the options read so far already in
// both maps.
bool CDorvaneData::ReadStoredOptions() {
  OptionMapType& options = m_session.OptionMap;
  m_mapStoredOptions.clear();
  m_bStoredOptionsRead = false;
  // The count bounds the indexes asked for below, 0 to count - 1. With a count of 0 the loop is
  // skipped and the read succeeds, leaving the defaults in force.
  int16_t count = Call([](_TLManager& m) { return m.InitializeOptionValue(); });
  for (int16_t i = 0; i < count; ++i) {
    com::ComPtr<tessaly::_OptionValue> option = Call([&](_TLManager& m) { return m.GetOptionValue(i); });
    if (!option) {
      ShowMessageBox("Can't Read Options");
      return false;
    }
    std::string name = CallDataLayer(tessaly::_OptionValue::kIID, [&] { return option->get_Name(); });
    std::string value = CallDataLayer(tessaly::_OptionValue::kIID, [&] { return option->get_Value(); });
    options[name] = value;
    m_mapStoredOptions[name] = value;
  }
  m_bStoredOptionsRead = true;
  TraceLog("Options Get End\n");
  return true;
}

// Open calls this after the status and type names are cached, because the name defaults below
// search those lists. The steps build on each other: options first, then what is derived from
// them, and the columns last. Only a failed read of the stored options makes it return false.
bool CDorvaneData::LoadProjectSettings() {
  OptionMapType& options = m_session.OptionMap;
  // The defaults must come before the stored options, which overwrite them key by key: a stored
  // InitialVersion of "2.0" replaces "1.0", and without a stored one "1.0" stays.
  for (const OptionDefault& d : kOptionDefaults) options[d.key] = d.stringId ? ResourceString(d.stringId) : d.value;
  if (!ReadStoredOptions()) return false;

  // IsSysML has no default in the table, so it may be absent from the map; then the mode is left
  // alone.
  auto sysml = options.find("IsSysML");
  if (sysml != options.end() && COptionBoolStr::IsTrue(sysml->second)) ChangeSysMLOption(false);

  m_session.m_pUserAttributes->Attach(m_pManager);
  m_session.m_pUserAttributes->Load(&options);
  TraceLog("User Attribute get End\n");

  LoadAppSettings();
  TraceLog("Registory setting get End\n");

  m_session.m_pMultiLanguageSettings->Load(Call([](_TLManager& m) { return m.GetMultiLanguageSettings(); }));
  // Open has already set bUseExFormat from the library's option, so this has to come later to win.
  // Only the session's field is cleared; the UseExFormat entry in the option map keeps its value.
  if (m_session.m_pMultiLanguageSettings->bTransEnabled) {
    m_session.bUseExFormat = 0;
    TraceLog("Change bUseExFormat = %d", m_session.bUseExFormat);
  }

  SetAddCategoryPrefixFlag(COptionBoolStr::IsTrue(m_session.Option("AddCategoryPrefix")));
  SetAddPackageIDFlag(COptionBoolStr::IsTrue(m_session.Option("AddPackageID")));

  struct NameDefault {
    const char* key;
    uint32_t nameId;
    const std::vector<std::string>& names;
  } nameDefaults[] = {
      {"InitialStatus", kInitialStatusName, m_aStatusNames},
      {"ApproveStatus", kApproveStatusName, m_aStatusNames},
      {"FinishStatus", kFinishStatusName, m_aStatusNames},
      {"InitialType", kInitialTypeName, m_aTypeNames},
  };
  // An option that already has a value is kept, even if the project has no such name. An empty
  // FinishStatus becomes "Validated" only if that exact name is among the cached statuses;
  // otherwise it stays empty.
  for (const NameDefault& d : nameDefaults) {
    if (!m_session.Option(d.key).empty()) continue;
    std::string name = ResourceString(d.nameId);
    for (const std::string& cached : d.names) {
      if (cached == name) {
        options[d.key] = name;
        break;
      }
    }
  }
  // Both calls read the status options, so they follow the defaults above. The 0 means that
  // opening a project does not start the update of all its items.
  ApplyStatusSettings(0);
  LoadStatusColors();
  TraceLog("default values get End\n");

  std::string baseline;
  GetBaselineName(baseline);
  if (!baseline.empty()) {
    if (m_pShell) m_pShell->SetBaselinePaneText(baseline);
  } else {
    SetBaselineName(ResourceString(kBaselineNothing));
  }
  TraceLog("base line get End\n");

  m_session.m_strLoginUserName = Call([](_TLManager& m) { return m.GetLoginUserName(); });
  // A missing login name is reported but does not stop the open; only the login times are passed
  // over.
  if (m_session.m_strLoginUserName.empty()) {
    TraceLog("login user name get Fail\n");
    ShowMessageBox(ResourceString(kMsgNoLoginUser));
  }
  TraceLog("login user name get End\n");
  if (!m_session.m_strLoginUserName.empty()) {
    std::string key = LastLoginOptionKey(m_session.m_strLoginUserName);
    // The former login time must be read before the same key is overwritten with the present one.
    // Open copies the option map after this method returns, so its copy already holds the new
    // time.
    m_session.m_dtLastLogin = ParseLoginTime(m_session.Option(key));
    m_session.m_dtLogin = LoginTimeNow();
    options[key] = FormatLoginTime(m_session.m_dtLogin.value);
  }
  TraceLog("login time get End\n");

  Call([&](_TLManager& m) { return m.SetDiagramFrameFlag(SaveImageFrameSetting()); });
  TraceLog("diagram frame flag get End\n");

  // The factory is built from the finished options and replaces that of a former project.
  // ApplyColumnDefaults does nothing without a factory, so it has to follow this line.
  m_pRequirementAttributeFactory = std::make_unique<CAttributeListRequirementFactory>(options);
  ApplyColumnDefaults();
  m_pRequirementAttributeFactory->AddTranslationColumns(*m_session.m_pMultiLanguageSettings);
  m_pRequirementAttributeFactory->AddUserAttributes(*m_session.m_pUserAttributes);
  TraceLog("Requiement Attribute List set End\n");

  std::string formula = m_session.Option("PriorityValueCalcExpr");
  std::unique_ptr<CAttributeList> all = m_pRequirementAttributeFactory->GetAllItems();
  // The list may lack the priority attribute, hence the test; the formula is then not set and the
  // open still succeeds.
  if (CAttributeItem* priority = all->GetAttrByID(kPriorityValueAttribute)) priority->SetFormula(formula);
  TraceLog("Calculation Class set End\n");
  return true;
}

// The defaults use the login name and the cached names as they are at the time of the call, so
// these must be loaded first. Before a factory exists the call has no effect.
void CDorvaneData::ApplyColumnDefaults() {
  if (!m_pRequirementAttributeFactory) return;
  m_pRequirementAttributeFactory->ApplyProjectDefaults(
      {m_session.m_strLoginUserName, m_aPriorityNames, m_aStatusNames, m_aTypeNames});
}

}  // namespace dorvane
