// RefInfo: the status list's loader and writer.
#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "manager/tracelog.h"
#include "refdata/refinfo.h"

namespace tessaly {

namespace {

// Colours of statuses the colour option does not name.
struct BuiltInColour {
  const char* name;
  const char* colour;
};
// Each colour is listed under two names, a Japanese and an English one, so the statuses of a
// project in either language find theirs.
constexpr BuiltInColour kBuiltInColours[] = {
    {"承認済", "16744512"}, {"Approved", "16744512"},   {"設計中", "10810615"}, {"Proposed", "10810615"},
    {"評価済", "8454016"},  {"Validated", "8454016"},   {"実装済", "8421504"},  {"Implemented", "8421504"},
    {"必須", "4227327"},    {"Mandatory", "4227327"},
};

constexpr const char* kStatusesSql = "select status, description from t_statustypes";

}  // namespace

// Reads over the given connection when there is one and through the tool otherwise; with neither
// it fails before doing anything. The list is not emptied first, so a repeated call adds only
// names that are not yet in it.
bool RefInfo::GetStatus(DbConnection* connection) {
  if (!connection && !Globals().g_Repository) return false;
  return Guard(Handler{"RefInfo::GetStatus", &last_}, false, [&] {
    TextDictionary colours;
    // Filled in before the colour option is read, because both end up in the same dictionary.
    for (const BuiltInColour& c : kBuiltInColours) colours[c.name] = c.colour;
    GetCollection(connection, kStatusColourKey, colours, StatusColourText, last_);
    TextDictionary order;
    GetCollection(connection, kStatusOrderKey, order, PositionListText, last_);
    ResultRows rows =
        connection ? DirectRows(*connection, kStatusesSql) : ToolRows(kStatusesSql, {"status", "description"}, last_);
    for (const FieldRow& row : rows.rows) {
      auto status = com::MakeCom<RequirementStatus>();
      status->SetAttributes(row, rows.fromTool, colours, order);
      // The list is keyed by name: the first row with a name stays and a later one is traced and
      // skipped, without failing the load.
      if (statuses_.HasKey(status->get_Name())) {
        TraceLog("RefInfo::GetStatus AddErrHandler [" + status->get_Name() + "]");
        continue;
      }
      statuses_.Add(status, status->get_Name());
    }
    last_.Clear();
    return true;
  });
}

bool RefInfo::UpdateStatus(DbConnection* connection) {
  return Guard(Handler{"RefInfo::UpdateStatus", &last_}, false, [&] {
    // If an entry cannot be written, the order and colour options stay as they were.
    if (!UpdateEntries(statuses_, connection, &RequirementStatus::get_Deleted)) return false;
    std::string order, colours;
    for (size_t i = 0; i < statuses_.Count(); ++i) {
      RequirementStatus& s = statuses_.At(i);
      // A status "Approved" at place 2 with colour 16744512 adds "Approved=2;" here and
      // "sName=Approved,sColor=16744512;" to the colours.
      order += s.get_Name() + "=" + std::to_string(s.get_Tpos()) + ";";
      colours += "sName=" + s.get_Name() + ",sColor=" + std::to_string(s.get_Color()) + ";";
    }
    SetCollection(connection, kStatusOrderKey, order, last_);
    SetCollection(connection, kStatusColourKey, colours, last_);
    return true;
  });
}

}  // namespace tessaly
