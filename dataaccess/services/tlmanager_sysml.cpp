// The manager's SysML mode with the project's profile version, and the three special statuses
// read when a project opens.
#include "connection/dbconnection.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"

namespace tessaly {

namespace {

// Newest first: the first one the project uses is its profile.
constexpr const char* kSysMLVersions[] = {"SysML1.4", "SysML1.3", "SysML1.2", "SysML1.1"};
// Copied into the globals by DetectSysMLVersion.
constexpr const char* kSysMLRequirementStereotypes[] = {
    "requirement",          "extendedRequirement",    "functionalRequirement",
    "interfaceRequirement", "performanceRequirement", "physicalRequirement",
    "designConstraint"};

// Reads one property of the information package's element, with the name bound as a parameter. A
// missing property and an empty one both give "".
std::string InfoOption(DbConnection& connection, const char* name) {
  DbConnection::Recordset rows = connection.Open(
      "select t_objectproperties.value from t_object, t_objectproperties where t_object.Object_ID = "
      "t_objectproperties.Object_ID and t_object.name = '##DorvaneInfo##' and t_object.object_type = 'Package' and "
      "t_objectproperties.property = ?",
      {std::string(name)});
  return rows.Next() ? rows.Text(0) : std::string();
}

}  // namespace

// Only the exact text "true" turns the mode on; "True" or "1" turns it off.
void TLManager::SetIsSysML(const std::string& text) {
  Globals().SysMLMode = text == "true";
  TraceLog("IsSysML [" + GlobalFunctions::BoolToString(Globals().SysMLMode) + "]");
}

// Reads SysMLMode, so SetIsSysML must run first. The version is cleared up front, so with the mode
// off or no profile in use it ends empty and keeps nothing from an earlier call.
void TLManager::DetectSysMLVersion() {
  GlobalVariables& g = Globals();
  g.SysMLProfileVersion.clear();
  if (g.SysMLMode) {
    for (const char* version : kSysMLVersions) {
      // Stops at the first hit: a project using both 1.4 and 1.2 gets "SysML1.4".
      if (Repository().IsTechnologyInUse(version)) {
        g.SysMLProfileVersion = version;
        break;
      }
    }
  }
  TraceLog("SysML Version is [" + g.SysMLProfileVersion + "]");
  // Gives the definition of the tag "text" the entry "Type=Memo;", adding the definition if the
  // project has none.
  if (g.SysMLMode) SetTagAttribute("text", "Memo", "Type=");
  // Filled whatever the mode is; assign replaces the list, so repeated calls don't lengthen it.
  g.SysMLRequirementStereotypes.assign(std::begin(kSysMLRequirementStereotypes),
                                       std::end(kSysMLRequirementStereotypes));
}

// Without a direct connection it returns false and leaves the statuses as they were.
bool TLManager::GetSpecialStatuses() {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::GetSpecialStatuses", nullptr}, false, [&] {
    if (!g.DirectConnection) return false;
    g.SpecialStatuses.Approve = InfoOption(*g.DirectConnection, "ApproveStatus");
    g.SpecialStatuses.Finish = InfoOption(*g.DirectConnection, "FinishStatus");
    g.SpecialStatuses.Initial = InfoOption(*g.DirectConnection, "InitialStatus");
    return true;
  });
}

}  // namespace tessaly
