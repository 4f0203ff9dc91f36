// CDorvaneData: SysML mode (its options, the seven SysML requirement types), the profile test
// of the requirement types and new realisation stereotypes.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "data/dorvanedata.h"
#include "data/datacallerror.h"
#include "data/managercall.h"
#include "data/sysmltypes.h"
#include "options/optiontypedata.h"
#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_TLManager;

namespace {

constexpr int32_t kRefTypeNextItem = 0;
constexpr int32_t kRefTypeRequirementType = 1;
constexpr int32_t kRefTypeRealisationStereotype = 5;
constexpr uint32_t kErrorOccurred = 287;  // "Error occurred.(%s)"
// The hint value of an options update that the requirement types changed.
constexpr int64_t kOptionsChangedTypes = 4;

// The options of a SysML project, in the order they are written.
struct SysMLOption {
  const char* key;
  const char* value;
};
constexpr SysMLOption kSysMLOptions[] = {
    {"IsSysML", "true"},           {"AddIDInDescription", "false"}, {"UseExFormat", "false"},
    {"DorvaneDBVersion", "112"},   {"AutoAddRealize", "true"},      {"AutoAddRelTypeFlag", "true"},
    // Relations the library adds itself become nesting connectors.
    {"AutoAddRelType", "2"},
};

// Calls on the reference data and its objects, failing as DataCallError.
template <class F>
decltype(auto) RefCall(F&& call) {
  return CallDataLayer(tessaly::_RefInfo::kIID, std::forward<F>(call));
}

// The requirement types of the reference data in its order.
std::vector<com::ComPtr<tessaly::_RequirementType>> RequirementTypes(tessaly::_RefInfo& refInfo) {
  return RefCall([&] {
    std::vector<com::ComPtr<tessaly::_RequirementType>> types;
    for (auto item = refInfo.GetReferenceInfoObject(kRefTypeRequirementType); item;
         item = refInfo.GetReferenceInfoObject(kRefTypeNextItem)) {
      if (auto type = item.As<tessaly::_RequirementType>()) types.push_back(std::move(type));
    }
    return types;
  });
}

}  // namespace

bool CDorvaneData::ChangeSysMLOption(bool forceInitialType) {
  TraceLog("IsSysML Option Change Start\n");
  OptionMapType& options = m_session.OptionMap;
  for (const SysMLOption& o : kSysMLOptions) {
    options[o.key] = o.value;
    if (!SetOption(o.key, o.value)) return false;
  }
  if (m_session.Option("InitialType").empty() || forceInitialType) options["InitialType"] = "requirement";
  TraceLog("IsSysML Option Changed\n");
  return true;
}

bool CDorvaneData::SetupSysMLRequirementTypes(bool atOpen) {
  OptionMapType& options = m_session.OptionMap;
  auto initialType = options.find("InitialType");
  const std::optional<std::string> initialTypeBefore =
      initialType == options.end() ? std::nullopt : std::optional<std::string>(initialType->second);
  m_pRefInfo = GetReferenceInfo().As<tessaly::_RefInfo>();
  if (!m_pRefInfo) throw DataCallError(valdo::com::E_POINTER, "No reference data", tessaly::_RefInfo::kIID);

  std::vector<std::unique_ptr<COptionTypeData>> existing;
  for (auto& type : RequirementTypes(*m_pRefInfo))
    existing.push_back(RefCall([&] { return std::make_unique<COptionTypeData>(m_pRefInfo, type); }));
  // The library keys types without regard to case: a type that differs from a SysML one only in
  // case refuses the switch, found before any option is written, since a project that counts as
  // SysML without its types cannot be switched again.
  for (const SysMLType& t : kSysMLRequirementTypes)
    for (const auto& e : existing)
      if (e->m_strName != t.name && valdo::text::EqualsNoCase(e->m_strName, t.name)) {
        TraceLog("CDorvaneData::SetupSysMLRequirementTypes ERROR [%s] [%s]", t.name, e->m_strName.c_str());
        ShowMessageBox(FormatText(ResourceString(kErrorOccurred).c_str(),
                                  ("The requirement type " + e->m_strName + " clashes with the SysML type " + t.name)
                                      .c_str()));
        return false;
      }
  if (!ChangeSysMLOption(true)) {
    ShowMessageBox(FormatText(ResourceString(kErrorOccurred).c_str(), GetLastError().c_str()));
    return false;
  }
  // By position; types without one after all that have one.
  std::stable_sort(existing.begin(), existing.end(), [](const auto& a, const auto& b) {
    if ((a->m_nOrder == 0) != (b->m_nOrder == 0)) return b->m_nOrder == 0;
    return a->m_nOrder < b->m_nOrder;
  });

  int32_t position = 1;
  for (const SysMLType& t : kSysMLRequirementTypes) {
    bool present = std::any_of(existing.begin(), existing.end(), [&](const auto& e) { return e->m_strName == t.name; });
    if (!present) {
      COptionTypeData added(m_pRefInfo);
      added.m_strName = t.name;
      added.m_strDescription = t.name;
      added.m_strNote = t.note;
      added.m_nOrder = position;
      if (!RefCall([&] { return added.Update(); })) {
        // The library refuses a name another type holds in another case ("Requirement"):
        // the types made so far are dropped, and the initial type stays one the project has.
        std::string reason = RefCall([&] { return m_pRefInfo->GetLastError(); });
        TraceLog("CDorvaneData::SetupSysMLRequirementTypes ERROR [%s] [%s]", t.name, reason.c_str());
        RefCall([&] { return m_pRefInfo->Cancel(kRefTypeRequirementType); });
        if (initialTypeBefore)
          options["InitialType"] = *initialTypeBefore;
        else
          options.erase("InitialType");
        ShowMessageBox(FormatText(ResourceString(kErrorOccurred).c_str(), reason.c_str()));
        return false;
      }
    }
    ++position;
  }
  // The project's own types, the SysML ones of an earlier switch included, keep their order.
  for (auto& e : existing) {
    e->m_nOrder = position++;
    RefCall([&] { return e->Update(); });
  }

  if (!RefCall([&] { return m_pRefInfo->Update(kRefTypeRequirementType); })) {
    std::string reason = RefCall([&] { return m_pRefInfo->GetLastError(); });
    TraceLog("COptionType::OnApply() ERROR2 [%s]", reason.c_str());
    ShowMessageBox(FormatText(ResourceString(kErrorOccurred).c_str(), reason.c_str()));
    return false;
  }
  if (!Call([](_TLManager& m) { return m.RefreshAllItemForSysML(); })) {
    std::string reason = GetLastError();
    TraceLog("COptionType::OnApply() ERROR3 [%s]", reason.c_str());
    ShowMessageBox(FormatText(ResourceString(kErrorOccurred).c_str(), reason.c_str()));
    return false;
  }
  if (!atOpen) {
    LoadRequirementTypes();
    ApplyColumnDefaults();
    if (m_pShell) m_pShell->UpdateAllViews(hint::kOptionsChanged, kOptionsChangedTypes);
  }
  return true;
}

bool CDorvaneData::HasProfileRequirementType() {
  if (!m_pRefInfo) return false;
  for (auto& type : RequirementTypes(*m_pRefInfo))
    if (!RefCall([&] { return type->GetProfile(); }).empty()) return true;
  return false;
}

bool CDorvaneData::AddRealisationStereotypes(const std::vector<std::string>& texts) {
  if (texts.empty()) return true;
  if (!m_pRefInfo) throw DataCallError(valdo::com::E_POINTER, "No reference data", tessaly::_RefInfo::kIID);
  bool allAdded = true;
  for (const std::string& text : texts) {
    if (RefCall([&] { return m_pRefInfo->AddString(kRefTypeRealisationStereotype, text); })) {
      m_aRealisationStereotypes.push_back(text);
    } else {
      TraceLog("CDorvaneData::AddRealisationStereotypes warning [%s]", text.c_str());
      allAdded = false;
    }
  }
  if (!RefCall([&] { return m_pRefInfo->Update(kRefTypeRealisationStereotype); })) {
    TraceLog("CDorvaneData::AddRealisationStereotypes warning2");
    return false;
  }
  return allAdded;
}

}  // namespace dorvane
