// CDorvaneData: the close of a project (the project options written back, the library's
// close, the option map back to the application settings), the close after a failed open,
// baseline files and the version lines.
#include <string>
#include <vector>

#include "data/appsettings.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/managercall.h"
#include "options/optionboolstr.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

using tessaly::_TLManager;

namespace {

// Shown once at close for the options the project did not take.
constexpr uint32_t kMsgOptionsNotSaved = 1000;

std::string JoinedLines(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) {
    if (!text.empty()) text += "\n";
    text += key;
  }
  return text;
}

}  // namespace

void CDorvaneData::SaveProjectSettings() {
  if (!m_pRootPackage) return;
  const bool readOnly = m_bReadOnly;
  const bool optionsRead = m_bStoredOptionsRead;
  m_bReadOnly = true;
  m_strProjectGUID.clear();
  m_pRootPackage.Reset();
  m_pTrashPackage.Reset();

  OptionMapType& options = m_session.OptionMap;
  if (optionsRead) {
    // Only what differs from the project: options the library wrote itself during the
    // session (the baseline name, the member tree) keep their new stored values.
    std::vector<std::string> changed;
    for (const auto& [key, value] : options) {
      if (IsAppSettingKey(key)) continue;
      auto stored = m_mapStoredOptions.find(key);
      if (stored == m_mapStoredOptions.end() || stored->second != value) changed.push_back(key);
    }
    // The open's own entries (the login time, defaults the project never stored) go in when
    // the project takes them; only what was changed after the open is worth telling.
    auto changedSinceOpen = [&](const std::string& key) {
      auto atOpen = m_mapOptionsAtOpen.find(key);
      return atOpen == m_mapOptionsAtOpen.end() || atOpen->second != options[key];
    };
    std::vector<std::string> notSaved;
    size_t written = 0;
    for (const std::string& key : changed) {
      if (!readOnly && SetOption(key, options[key]))
        ++written;
      else if (changedSinceOpen(key))
        notSaved.push_back(key);
    }
    TraceLog("CDorvaneData::SaveProjectSettings [%zu] options written", written);
    if (!notSaved.empty()) ShowMessageBox(FormatText(ResourceString(kMsgOptionsNotSaved).c_str(), JoinedLines(notSaved).c_str()));
  } else {
    // The map holds defaults and at most part of the stored options: writing it would
    // replace the project's options.
    TraceLog("CDorvaneData::SaveProjectSettings options not read in full, none written");
  }
  Call([](_TLManager& m) { return m.SaveSetting(); });
  // Without the stored options the flag in the map is a default, not the project's choice.
  bool saveCounter = optionsRead && COptionBoolStr::IsTrue(m_session.Option("AutoSaveCountStatus"));
  Call([&](_TLManager& m) { m.CloseProject(saveCounter); });

  options.clear();
  m_mapStoredOptions.clear();
  m_mapOptionsAtOpen.clear();
  m_bStoredOptionsRead = false;
  m_pRequirementAttributeFactory.reset();
  ResetPackageDialogs();
  LoadAppSettings();
}

void CDorvaneData::CloseProject() {
  m_strOpenedProject.clear();
  if (m_pRootPackage) SaveProjectSettings();
  m_pRootPackage.Reset();
  m_pTrashPackage.Reset();
  Call([](_TLManager& m) { m.CloseProject(false); });
}

bool CDorvaneData::OpenBaseLine(const std::string& filePath) {
  return Call([&](_TLManager& m) { return m.OpenBaseLine(filePath); });
}

void CDorvaneData::OutputTessalyVersion() {
  Call([](_TLManager& m) { m.OutputTessalyVersion(); });
}

void CDorvaneData::OutputTLVersion() {
  Call([](_TLManager& m) { m.OutputTLVersion(); });
}

}  // namespace dorvane
