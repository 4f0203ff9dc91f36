// CDorvaneData: the members that do more than forward: the login-user change, the spreadsheet
// version and writer, the "New <category>" menu, the inner-requirement import, the statistics
// reader and the permission tests.
#include <cstdlib>

#include "data/dorvanedata.h"
#include "data/managercall.h"
#include "options/optionboolstr.h"
#include "resources/stringtable.h"
#include "ui/menu/editablemenu.h"

namespace dorvane {

using tessaly::_TLManager;

namespace {

constexpr uint32_t kNewCategoryFormat = 666;  // "New %s"

// The tool's security permissions asked before the options, baselines and user locks.
constexpr int16_t kPermissionUserLock = 2;
constexpr int16_t kPermissionOptions = 3;
constexpr int16_t kPermissionOptionsAlso = 7;
constexpr int16_t kPermissionBaseline = 33;

}  // namespace

bool CDorvaneData::ChangeLoginUser() {
  if (!Call([](_TLManager& m) { return m.ChangeLoginUser(); })) return false;
  m_session.m_strLoginUserName = Call([](_TLManager& m) { return m.GetLoginUserName(); });
  return true;
}

bool CDorvaneData::ChangeLoginUserEx(const std::string& name, const std::string& password) {
  if (!Call([&](_TLManager& m) { return m.ChangeLoginUserEx(name, password); })) return false;
  m_session.m_strLoginUserName = Call([](_TLManager& m) { return m.GetLoginUserName(); });
  return true;
}

int CDorvaneData::GetExcelVersion() {
  if (m_nExcelVersion != 0) return m_nExcelVersion;
  std::string version = Call([](_TLManager& m) { return m.GetExcelVersion(); });
  // The major version is the number at the start ("16.0": 16); no digits give 0.
  m_nExcelVersion = std::atoi(version.c_str());
  if (m_nExcelVersion == 0) ShowLastError(true);
  return m_nExcelVersion;
}

bool CDorvaneData::WriteExcel(const std::string& filePath, const std::vector<std::vector<std::string>>& rows) {
  if (!Call([](_TLManager& m) { return m.CreateNewExcelDocument(); })) return false;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (const std::string& cell : rows[r]) Call([&](_TLManager& m) { return m.WriteExcelDocument(cell); });
    bool nextRow = Call([](_TLManager& m) { return m.WriteExcelDocumentNextLine(); });
    // A sheet without a next row would take the remaining rows over the last one.
    if (!nextRow && r + 1 < rows.size()) return false;
  }
  return Call([&](_TLManager& m) { return m.SaveAndCloseExcelDocument(filePath); });
}

int CDorvaneData::AppendNewRequirementMenu(valdo::ui::EditableMenu& menu, uint32_t firstCommandId,
                                           uint32_t enableFlags, uint32_t categoryStringId) {
  return AppendNewRequirementMenu(menu, firstCommandId, enableFlags, ResourceString(categoryStringId));
}

int CDorvaneData::AppendNewRequirementMenu(valdo::ui::EditableMenu& menu, uint32_t firstCommandId,
                                           uint32_t enableFlags, std::string_view category) {
  if (firstCommandId == 0) firstCommandId = kFirstNewRequirementCommand;
  std::string format = ResourceString(kNewCategoryFormat);
  for (int i = 0; i < static_cast<int>(m_aCategoryNames.size()) && i < kMaxNewRequirementItems; ++i) {
    const std::string& name = m_aCategoryNames[static_cast<size_t>(i)];
    if (!category.empty() && category != name) continue;
    auto icon = m_mapCategoryIcon.find(name);
    int iconIndex = icon == m_mapCategoryIcon.end() ? -1 : icon->second;
    uint32_t id = firstCommandId + static_cast<uint32_t>(i);
    menu.AppendItem(id, QString::fromStdString(FormatText(format.c_str(), name.c_str())),
                    m_imgCategoryIcons.Icon(iconIndex));
    // Greyed and disabled both leave the item unavailable.
    if (enableFlags != 0) menu.Enable(id, (enableFlags & (MF_GRAYED | MF_DISABLED)) == 0);
  }
  return menu.ItemCount();
}

int32_t CDorvaneData::ImportInnerRequirements() {
  bool externize = COptionBoolStr::IsTrue(m_session.Option("ExternizeImportedRequirements"));
  bool onlyUseCase = COptionBoolStr::IsTrue(m_session.Option("ImportOnlyUsecaseInternalRequirements"));
  return Call([&](_TLManager& m) { return m.ImportInnerRequirements(externize, onlyUseCase); });
}


std::string CDorvaneData::GetState(bool start) {
  if (start) Call([](_TLManager& m) { return m.InitGetStateCounter(); });
  return Call([](_TLManager& m) { return m.GetState(); });
}

bool CDorvaneData::HasBaselinePermission() {
  return Call([](_TLManager& m) { return m.GetUserPermission(kPermissionBaseline); });
}

bool CDorvaneData::HasOptionPermission() {
  // Both are always asked.
  bool options = Call([](_TLManager& m) { return m.GetUserPermission(kPermissionOptions); });
  bool also = Call([](_TLManager& m) { return m.GetUserPermission(kPermissionOptionsAlso); });
  return options && also;
}

bool CDorvaneData::HasUserLockPermission() {
  return Call([](_TLManager& m) { return m.GetUserPermission(kPermissionUserLock); });
}

}  // namespace dorvane
