// The relationship map: the relation searches, the boxes and the box file.
#include "diagram/relationshipdiagram.h"

#include <algorithm>
#include <climits>
#include <set>

#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/textfunctions.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "modeltool/diagram.h"
#include "modeltool/element.h"
#include "package/treeaccess.h"
#include "requirement/requirement.h"

namespace tessaly::RelationshipDiagram {

namespace tool = valdo::modeltool;

namespace {

// Starts with "and" because it is appended to an existing where clause. The parentheses matter:
// without them the "or" parts would stand apart from the ID conditions and match connectors of
// unrelated elements.
constexpr std::string_view kTypeFilter =
    " and (connector_type = 'Dependency' or connector_type = 'Aggregation' or connector_type = 'Nesting')";

using GlobalFunctions::ReplaceAll;

// Whether the package is the trash package or lies below it.
bool InTrashPackage(int32_t packageId) {
  // Without a trash package nothing counts as trash.
  const com::ComPtr<tool::IPackage>& trash = Globals().TrashPackage;
  if (!trash) return false;
  const int32_t trashId = trash->get_PackageID();
  for (int depth = 0; packageId != 0; ++depth) {
    // Bounds the walk up the parents: a chain that loops back on itself raises an overflow instead
    // of running forever. A package ID of 0 ends the walk normally, above the topmost package.
    if (depth > kMaxTreeDepth) Raise(kErrOverflow);
    if (packageId == trashId) return true;
    packageId = Repository().GetPackageByID(packageId)->get_ParentID();
  }
  return false;
}

// {4, 7} becomes "4,7". An empty list gives an empty text, but both lists passed by GetRelationSet
// hold at least the start element.
std::string JoinIds(const std::vector<int32_t>& ids) {
  std::string out;
  for (int32_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

// A query whose answer may not parse: false after the parse-error line and last error.
bool Query(const std::string& sql, const char* parseLine, LastError& last, GlobalFunctions::QueryResult& result) {
  try {
    result = GlobalFunctions::QueryXML(sql);
    return true;
  } catch (const com::Error& e) {
    // Only error number 1 is treated as an unreadable answer; other errors go on to the caller's
    // GuardStep.
    if (ErrorNumber(e.Code()) != 1) throw;
    TraceLog(parseLine);
    last.Set("XML parse Error");
    return false;
  }
}

int32_t ColumnAsId(pugi::xml_node row, int index) { return ColumnInt(row, index); }

}  // namespace

// Searches in rounds: each round asks for the neighbours of everything found so far, leaving out
// what was seen. With connectors 5 to 3 and 8 to 5, kind 0 from 3 finds 5 in the first round, 8 in
// the second and nothing in the third, which ends it. The result lives outside the guarded body,
// so a failure in a later round keeps the earlier finds.
std::vector<int32_t> GetRelationSet(int32_t elementId, int32_t kind, bool includeTrash, LastError& last) {
  std::vector<int32_t> found;
  GuardStep(Handler{"Requirement::GetRelationSet"}, [&] {
    const std::string selected = kind == 0 ? "Start_Object_ID" : "End_Object_ID";
    const std::string matched = kind == 0 ? "End_Object_ID" : "Start_Object_ID";
    // Two lists on purpose: search holds the elements to expand, seen those the next query must
    // not return. Both begin with the start element, so a cycle never reports it as its own
    // relation.
    std::vector<int32_t> search{elementId}, seen{elementId};
    for (;;) {
      std::string sql;
      // The package is read only where the trash test needs it. That join also drops connector
      // ends that have no row in t_object.
      if (includeTrash)
        sql = "select distinct(" + selected + ") from t_connector where " + matched + " in (" + JoinIds(search) + ")" +
              std::string(kTypeFilter) + " and not " + selected + " in (" + JoinIds(seen) + ")";
      else
        sql = "select distinct(" + selected + "), t_object.Package_ID from t_connector, t_object where t_connector." +
              selected + " = t_object.Object_ID and " + matched + " in (" + JoinIds(search) + ")" +
              std::string(kTypeFilter) + " and not " + selected + " in (" + JoinIds(seen) + ")";
      GlobalFunctions::QueryResult result;
      if (!Query(sql, "TLManager::GetRelationSet XML parse Error", last, result)) return;
      // An empty answer is the normal end. It must come, because every returned ID joins seen and
      // is excluded from the next round.
      if (!result || !result.Data().first_child()) return;
      for (pugi::xml_node row : result.Data().children()) {
        int32_t id = ColumnAsId(row, 0);
        seen.push_back(id);
        // A trashed element is marked as seen but not expanded, so elements behind it are found
        // only if another path leads to them.
        if (!includeTrash && InTrashPackage(ColumnAsId(row, 1))) continue;
        search.push_back(id);
        found.push_back(id);
      }
    }
  });
  return found;
}

std::vector<std::pair<int32_t, std::string>> GetRelationUMLItemSet(const std::string& idList, LastError& last) {
  std::vector<std::pair<int32_t, std::string>> items;
  GuardStep(Handler{"Requirement::GetRelationUMLItemSet"}, [&] {
    GlobalFunctions::QueryResult result;
    const std::string sql =
        "select t_connector.Start_Object_ID, t_object.Object_Type from t_connector, t_object where "
        "t_connector.Start_Object_ID = t_object.Object_ID and End_Object_ID in (" + idList + ")" +
        " and (connector_type = 'Realisation' or connector_type = 'Dependency' or t_connector.Stereotype = 'trace')";
    // Both an unreadable answer and an absent one leave the list empty; only the first sets the
    // last error.
    if (!Query(sql, "TLManager::GetRelationUMLItemSet XML parse Error", last, result) || !result) return;
    std::set<int32_t> known;
    for (pugi::xml_node row : result.Data().children()) {
      int32_t id = ColumnAsId(row, 0);
      // An element with several matching connectors comes back in several rows. The set drops the
      // repeats while the vector keeps the order of the rows.
      if (known.insert(id).second) items.emplace_back(id, ColumnText(row, 1));
    }
  });
  return items;
}

// Builds the style by replacing values that are still -1, so the first rule that applies wins and
// the order of the steps is the priority: trash, then reconsider, then the defaults. A colour
// already set by the caller is left alone.
com::ComPtr<tool::IDiagramObject> AddDiagramObject(int32_t elementId, tool::IDiagram& diagram, std::string style,
                                                   int32_t options) {
  com::ComPtr<tool::IElement> element = Repository().GetElementByID(elementId);
  const std::string type = element->get_Type();
  // The empty pointer tells the caller that no box was made; GenerateDiagram then leaves the
  // element out of its list of placed ones.
  if (!IsTargetObjectType(type)) return {};
  if (InTrashPackage(element->get_PackageID())) {
    ReplaceAll(style, "BCol=-1;", "BCol=12632256;");
    ReplaceAll(style, "LWth=1;", "LWth=2;");
  }
  // Checking the colour first spares loading the requirement when the box is trashed or the caller
  // chose its colour, since the tag could not change it then.
  if (style.find("BCol=-1;") != std::string::npos && (options & kColourReconsider)) {
    com::ComPtr<com::IDispatch> object = DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypeRequirement, elementId));
    auto* requirement = dynamic_cast<Requirement*>(object.Get());
    if (!requirement) Raise(kErrObjectNotSet);
    if (GlobalFunctions::StringToBool(requirement->GetTagValue("IsReconsider"))) {
      ReplaceAll(style, "BCol=-1;", "BCol=8454016;");
      ReplaceAll(style, "LWth=1;", "LWth=2;");
    }
  }
  ReplaceAll(style, "BCol=-1;", "BCol=14938876;");
  if ((options & kSysML) && (type == "UseCase" || type == "Requirement")) {
    style += "UCRect=1;";
    if (IsSysMLRequirement(*element)) style += "Tag=1;";
  }
  if (type == "Feature")
    ReplaceAll(style, "LCol=-1;", "LCol=16711680;");
  else if (type == "Risk")
    ReplaceAll(style, "LCol=-1;", "LCol=255;");
  else if (type != "UseCase" && type != "Requirement")
    ReplaceAll(style, "LCol=-1;", "LCol=12632256;");
  // Only UseCase and Requirement can still have an open line colour here; the branches above
  // settled the other types.
  ReplaceAll(style, "LCol=-1;", "LCol=0;");
  auto object = diagram.get_DiagramObjects()->AddNew("", "DiagramObject").As<tool::IDiagramObject>();
  object->put_ElementID(elementId);
  // Vertical positions are negative downwards: this box is 160 wide and 42 high. Each box starts
  // at the same place, and the layout in GenerateDiagram spreads them.
  object->put_Left(10);
  object->put_Top(-10);
  object->put_Right(170);
  object->put_Bottom(-52);
  object->put_Style(style);
  object->Update();
  return object;
}

void AddPlainObject(int32_t elementId, tool::IDiagram& diagram, const int32_t* box) {
  auto object = diagram.get_DiagramObjects()->AddNew("", "DiagramObject").As<tool::IDiagramObject>();
  object->put_ElementID(elementId);
  // The box holds four values in the order left, top, right, bottom.
  if (box) {
    object->put_Left(box[0]);
    object->put_Top(box[1]);
    object->put_Right(box[2]);
    object->put_Bottom(box[3]);
  }
  object->Update();
}

bool IsSysMLRequirement(tool::IElement& element) {
  for (const char* stereotype :
       {"SysML1.4::Requirement", "SysML1.3::Requirement", "SysML1.2::Requirement", "SysML1.1::Requirement"})
    if (element.HasStereotype(stereotype)) return true;
  return false;
}

// Works in two passes: the first finds the top left extent over all objects, the second writes
// lines for requirements only, shifted by that extent. With one box at left 10, top -10, right
// 170, bottom -52 and no frame, both offsets are 5 and the line reads handle,15,57,15,175.
std::string BoxFileText(tool::IDiagram& diagram, int32_t rootTLAID) {
  com::ComPtr<tool::ICollection> objects = diagram.get_DiagramObjects();
  objects->Refresh();
  std::vector<com::ComPtr<tool::IDiagramObject>> all;
  // Starting values that the first object replaces. With no objects the function returns before
  // they are used.
  int32_t greatestTop = INT32_MIN, smallestLeft = INT32_MAX;
  for (int32_t i = 0, n = objects->get_Count(); i < n; ++i) {
    auto object = objects->GetAt(i).As<tool::IDiagramObject>();
    if (!object) continue;
    greatestTop = std::max(greatestTop, object->get_Top());
    smallestLeft = std::min(smallestLeft, object->get_Left());
    all.push_back(object);
  }
  std::string text;
  if (all.empty()) return text;
  // The offsets are 16-bit: a diagram beyond that range fails instead of writing wrong boxes.
  auto narrow = [](int64_t v) {
    if (v < INT16_MIN || v > INT16_MAX) Raise(kErrOverflow);
    return v;
  };
  const bool frame = Globals().DiagramFrameFlag;
  // Computed in 64 bits so that the sum cannot overflow before narrow checks it. A diagram frame
  // needs a wider margin.
  const int64_t y = narrow(int64_t{greatestTop} + (frame ? 35 : 15));
  const int64_t x = narrow((frame ? 25 : 15) - int64_t{smallestLeft});
  for (const auto& object : all) {
    int32_t elementId = object->get_ElementID();
    // Other objects get no line, though they took part in the extent above.
    if (!IDFuctory::ExistsTLID(TypeRequirement, elementId)) continue;
    int32_t handle = IDFuctory::NewTLAID(TypeRequirement, elementId);
    com::ComPtr<com::IDispatch> found = DataFactory::GetByTLAID(handle);
    auto* requirement = dynamic_cast<Requirement*>(found.Get());
    if (!requirement) Raise(kErrObjectNotSet);
    if (!requirement->IsInTrash() && !requirement->IsSelfOrParentTLAID(rootTLAID)) continue;
    // Subtracting from y turns the negative downward positions into distances that grow downwards.
    text += std::to_string(handle) + "," + std::to_string(y - object->get_Top()) + "," +
            std::to_string(y - object->get_Bottom()) + "," + std::to_string(object->get_Left() + x) + "," +
            std::to_string(object->get_Right() + x) + "\r\n";
  }
  return text;
}

}  // namespace tessaly::RelationshipDiagram
