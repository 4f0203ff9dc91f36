/*
 * Keeps maps from GUIDs, requirement IDs and numeric ID values to the tool's object IDs, and turns
 * a hit into a requirement object through DataFactory. The two Init methods fill the maps with SQL
 * limited to the root package's subtree. The lookups do not load anything: until the matching Init
 * has run they answer none. AddPackageIDPrefixed loads absent maps itself and adds further keys,
 * while AddNewItemID enters a single requirement and needs the ID maps to be there already.
 */
#include "idcounter/idmapper.h"

#include <cfenv>
#include <cmath>
#include <pugixml.hpp>
#include <sstream>

#include "idcounter/toolquery.h"
#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/referencetexts.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "package/treeaccess.h"
#include "platform/win/log_monitor.h"
#include "tessaly/types.h"

namespace tessaly {

namespace {

using valdo::com::CallMethod;
using valdo::com::GetProperty;

bool HasRepository() { return static_cast<bool>(Globals().g_Repository); }

// The requirement object of a tool object ID, or none.
com::ComPtr<com::IDispatch> RequirementOfObjectID(int32_t objectID) {
  return DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypeRequirement, objectID));
}

// A map not loaded, an unknown key and a stored object ID of 0 all answer none, so a caller cannot
// tell them apart.
template <class Key>
com::ComPtr<com::IDispatch> Lookup(const std::optional<OrderedMap<Key>>& map, const Key& key) {
  if (!map) return {};
  const int32_t* objectID = map->Find(key);
  if (!objectID || *objectID == 0) return {};
  return RequirementOfObjectID(*objectID);
}

// Raw format adds no indentation or line breaks, which keeps a row compact in the trace.
std::string RowXml(const pugi::xml_node& row) {
  std::ostringstream out;
  row.print(out, "", pugi::format_raw);
  return out.str();
}

}  // namespace

// Reads an ID as a whole number, or gives none when it is not a plain decimal: " 12 " gives 12,
// "-3" gives -3, while "F-12", "1e3" and "1.2.3" give none. Only spaces are trimmed. A number
// outside the 32-bit range raises, so callers that must go on need a guard.
std::optional<int32_t> NumericIDValue(const std::string& text) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return std::nullopt;
  size_t end = text.find_last_not_of(' ') + 1;
  std::string number = text.substr(begin, end - begin);
  size_t i = 0;
  if (number[i] == '+' || number[i] == '-') ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < number.size(); ++i) {
    if (number[i] >= '0' && number[i] <= '9')
      ++digits;
    else if (number[i] == '.' && !point)
      point = true;
    else
      return std::nullopt;
  }
  // A sign or a point alone, such as "+" or ".", passes the loop but is no number.
  if (digits == 0) return std::nullopt;
  // nearbyint follows the current rounding mode, so it is set first: halves go to the even
  // neighbour, 2.5 to 2 and 3.5 to 4. The mode stays set on this thread after the return.
  std::fesetround(FE_TONEAREST);
  double rounded = std::nearbyint(std::strtod(number.c_str(), nullptr));
  // Checked after rounding and before the cast, which is undefined for a value that does not fit:
  // 2147483647.4 still passes, 2147483647.5 rounds up and raises.
  if (rounded < -2147483648.0 || rounded > 2147483647.0) Raise(kErrOverflow);
  return static_cast<int32_t>(rounded);
}

// Built on first use and kept for the life of the object, so both maps cover the same packages and
// a later Init does not see packages added since. An empty text stands for not built yet.
const std::string& IDMapper::PackageList() {
  if (packageList_.empty()) {
    std::string root = std::to_string(ToolKeyOf(Globals().RootPackageTLAID));
    packageList_ = GlobalFunctions::GetPackageSubtreeIDList(root, 0);
  }
  return packageList_;
}

// The old map is dropped before the repository check, so without a repository GUID lookups answer
// none and not from an earlier load.
bool IDMapper::InitGUIDmap() {
  guidMap_.reset();
  if (!HasRepository()) return false;
  return Guard(Handler{"IDMapper::InitGUIDmap"}, false, [&] {
    // A line per requirement of the project: the log monitor is looked up once for them all.
    valdo::win::LogMonitorLookupHold monitorLookup;
    guidMap_.emplace();
    std::string sql = "select Object_ID, tl_guid from t_object where object_type in (" + Globals().TargetObjectTypes +
                      ") and Package_ID in (" + PackageList() + ")";
    bool parsed = false;
    GlobalFunctions::QueryResult rows = ToolQuery(sql, parsed);
    if (rows) {
      for (pugi::xml_node row : rows.Data().children()) {
        std::string objectID = ColumnText(row, 0);
        std::string guid = ColumnText(row, 1);
        TraceLog("IDMapper::InitGUIDmap " + guid + " -- " + objectID);
        guidMap_->Put(guid, com::Variant(objectID).ToInt32());
      }
    }
    TraceLog("IDMapper::InitGUIDmap END");
    return true;
  });
}

// Fills two maps from one query. With the prefix "F-" and the stored ID "012" the first gets the
// key "F-012" and the second the number 12, which is taken without the prefix.
bool IDMapper::InitRequirementIDMap() {
  requirementIDMap_.reset();
  idValueMap_.reset();
  if (!HasRepository()) return false;
  return Guard(Handler{"IDMapper::InitRequirementIDMap"}, false, [&] {
    valdo::win::LogMonitorLookupHold monitorLookup;
    requirementIDMap_.emplace();
    idValueMap_.emplace();
    const std::string v = GlobalFunctions::QuoteColumnName("Value");
    const GlobalVariables& g = Globals();
    // In SysML mode the ID may be stored under either property name, so an element that has both
    // yields two rows.
    std::string idCondition = g.SysMLMode ? "( p1.property = 'RequirementID' or p1.property = 'id' )"
                                          : "p1.property = 'RequirementID'";
    // The properties table is joined twice, p1 for the ID and p2 for the category; a requirement
    // lacking either, or with an empty one, gives no row. Rows with the same ID come in order of
    // modification, so the order of the Put calls depends on this sorting.
    std::string sql = "select t_object.Object_ID, p1." + v + " as p1v, p2." + v +
                      " as p2v from t_object, t_objectproperties as p1, t_objectproperties as p2 where "
                      "t_object.Object_ID = p1.Object_ID and t_object.object_type in (" +
                      g.TargetObjectTypes + ") and " + idCondition + " and not p1." + v + " is null and not p1." + v +
                      " = '' and t_object.Object_ID = p2.Object_ID and p2.property = 'RequirementCategory' and not p2." +
                      v + " is null and not p2." + v + " = '' and t_object.Package_ID in (" + PackageList() +
                      ") Order by p1." + v + ", t_object.modifieddate";
    bool parsed = false;
    GlobalFunctions::QueryResult rows = ToolQuery(sql, parsed);
    if (rows) {
      for (pugi::xml_node row : rows.Data().children()) {
        std::string objectIDText = ColumnText(row, 0);
        TraceLog("IDMapper::InitRequirementIDMap E0 " + objectIDText);
        TraceLog("IDMapper::InitRequirementIDMap E1 -- " + RowXml(row));
        std::string storedID = ColumnText(row, 1);
        std::string categoryName = ColumnText(row, 2);
        com::ComPtr<com::IDispatch> category = GlobalFunctions::FindRequirementCategory(categoryName, "", true);
        // The key cannot be formed without the category's prefix, so an unknown category ends the
        // load and does not just skip the row.
        if (!category) Raise(kErrObjectNotSet);
        std::string prefix = GetProperty(category.Get(), "Prefix").ToString();
        int32_t objectID = com::Variant(objectIDText).ToInt32();
        requirementIDMap_->Put(prefix + storedID, objectID);
        TraceLog("IDMapper::InitRequirementIDMap E2 -- " + storedID + " " + categoryName + "(" + prefix + ")");
        std::optional<int32_t> value;
        // A guard for this step alone: an ID such as "99999999999", for which NumericIDValue
        // raises, only goes without a numeric entry. Its text key is already in the map and the
        // loop continues.
        bool inRange = GuardStep(Handler{"IDMapper::InitRequirementIDMap", nullptr, "WarningHandler"},
                                 [&] { value = NumericIDValue(storedID); });
        if (inRange && value) idValueMap_->Put(*value, objectID);
      }
    }
    TraceLog("IDMapper::InitRequirementIDMap END");
    return true;
  });
}

// Uses the GUID map as the list of all requirements and adds a second key for each to the ID map;
// the keys already there are not removed. A map that is present is not read again.
bool IDMapper::AddPackageIDPrefixed() {
  if (!guidMap_ && !InitGUIDmap()) return false;
  if (!requirementIDMap_ && !InitRequirementIDMap()) return false;
  return Guard(Handler{"IDMapper::AddPackageIDPrefixed"}, false, [&] {
    for (const auto& [guid, objectID] : guidMap_->Entries()) {
      if (objectID == 0) continue;
      com::ComPtr<com::IDispatch> requirement = RequirementOfObjectID(objectID);
      if (!requirement) Raise(kErrObjectNotSet);
      // The two parts are joined without a separator: package 12 and ID "F-001" give "12F-001".
      std::string key = CallMethod(requirement.Get(), "GetParentPackageID").ToString() +
                        CallMethod(requirement.Get(), "GetRequirementID").ToString();
      requirementIDMap_->Put(key, objectID);
    }
    return true;
  });
}

// Both ID maps must exist, and nothing is loaded here. The GUID map is left as it is, so a new
// requirement is not found by GUID until InitGUIDmap runs again.
bool IDMapper::AddNewItemID(int32_t TLAID) {
  if (!requirementIDMap_ || !idValueMap_) return false;
  com::ComPtr<com::IDispatch> requirement = DataFactory::GetByTLAID(TLAID);
  if (!requirement) return false;
  std::string shown = CallMethod(requirement.Get(), "GetRequirementID").ToString();
  // A requirement without an ID names no key: mapped, it would answer for every later empty one.
  if (shown.empty()) return true;
  int32_t objectID = ToolKeyOf(TLAID);
  requirementIDMap_->Put(shown, objectID);
  // The number comes from the shown ID, prefix included: "12" adds the key 12, "F-12" adds none.
  if (std::optional<int32_t> value = NumericIDValue(shown)) idValueMap_->Put(*value, objectID);
  return true;
}

// The key is the ID with its category prefix, or with the package ID in front once
// AddPackageIDPrefixed has run.
com::ComPtr<com::IDispatch> IDMapper::GetElementByRequirementID(const std::string& reqid) {
  return Lookup(requirementIDMap_, reqid);
}

// Different texts can share one value: "7" and "007" are both looked up as 7.
com::ComPtr<com::IDispatch> IDMapper::GetElementByRequirementIDValue(int32_t reqidValue) {
  return Lookup(idValueMap_, reqidValue);
}

com::ComPtr<com::IDispatch> IDMapper::GetElementByGUID(const std::string& sGUID) { return Lookup(guidMap_, sGUID); }

const com::DispatchTable<IDMapper>& IDMapper::Table() {
  using T = IDMapper;
  using Id = IDMapperDispId;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  // Built once, on the first call, and shared by all instances.
  static const com::DispatchTable<T> table{
      com::Method("InitGUIDmap", id(Id::InitGUIDmap), &T::InitGUIDmap),
      com::Method("InitRequirementIDMap", id(Id::InitRequirementIDMap), &T::InitRequirementIDMap),
      com::Method("AddPackageIDPrefixed", id(Id::AddPackageIDPrefixed), &T::AddPackageIDPrefixed),
      com::Method("AddNewItemID", id(Id::AddNewItemID), &T::AddNewItemID),
      com::Method("GetElementByRequirementID", id(Id::GetElementByRequirementID), &T::GetElementByRequirementID),
      com::Method("GetElementByRequirementIDValue", id(Id::GetElementByRequirementIDValue),
                  &T::GetElementByRequirementIDValue),
      com::Method("GetElementByGUID", id(Id::GetElementByGUID), &T::GetElementByGUID),
  };
  return table;
}

}  // namespace tessaly
