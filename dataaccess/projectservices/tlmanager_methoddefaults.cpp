// Small manager members that stand alone: the default options of a project marked for the USDM
// requirement-writing method, a diagram saved as an image, and whether the direct database
// connection may be used.
#include <array>
#include <utility>

#include "idmap/idfuctory.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "options/taggedvalues.h"

namespace tessaly {

namespace {

// The options a USDM project gets where they are missing. Stored keys and values.
const std::array<std::pair<const char*, const char*>, 6> kUsdmDefaults = {{
    {"InitialType", "USDM要求"},
    {"AutoAddRelTypeFlag", "true"},
    {"AutoAddRelType", "2"},
    {"AddIDInDescription", "false"},
    {"RequirementListItemList_USDMビュー", "664,177,218,65715,65716,65759,125537,125538,125539,"},
    {"RequirementListName", "USDMビュー"},
}};

}  // namespace

void TLManager::CheckAndSetUSDMSettings() {
  GlobalVariables& g = Globals();
  if (!g.g_Repository) return;
  std::string answer =
      Repository().SQLQuery("select Description from t_xref where Name = 'USDM_Options' and Type = 'Settings'");
  if (answer.find("True") == std::string::npos) return;
  TraceLog("TLManager::CheckAndSetUSDMSettings Add USDM Settings");
  if (!InfoPackage) Raise(kErrObjectNotSet);
  com::ComPtr<tool::IElement> element = InfoPackage->get_Element();
  if (!element) Raise(kErrObjectNotSet);
  com::ComPtr<tool::ICollection> tags = element->get_TaggedValues();
  tags->Refresh();
  for (const auto& [name, value] : kUsdmDefaults) {
    if (OptionTags::Find(*tags, name)) continue;
    com::ComPtr<tool::ITaggedValue> tag = tags->AddNew(name, "TaggedValue").As<tool::ITaggedValue>();
    if (!tag) Raise(kErrObjectNotSet);
    tag->put_Value(value);
    OptionTags::Save(*tag);
    if (OptionCache) (*OptionCache)[name] = value;
  }
}

bool TLManager::SaveDiagram(int32_t diagramTLAID, const std::string& filePath) {
  if (filePath.empty() || (diagramTLAID & kObjectTypeMask) != TypeItemDiagram) return false;
  return Guard(Handler{"TLManager::SaveDiagram", &last_}, false, [&] {
    int32_t id = IDFuctory::GetTLID(diagramTLAID).ToInt32();
    com::ComPtr<tool::IDiagram> diagram = Repository().GetDiagramByID(id);
    Repository().ReloadDiagram(diagram->get_DiagramID());
    com::ComPtr<tool::IProjectInterface> project = Repository().GetProjectInterface();
    // The tool answers a failed image instead of raising it.
    if (!project->ExportDiagramImage(diagram->get_DiagramGUID(), filePath, 0)) Raise(1, project->GetLastError());
    last_.Clear();
    return true;
  });
}

bool TLManager::GetCanUseDirectConnection() { return Globals().CanUseDirectConnection; }

}  // namespace tessaly
