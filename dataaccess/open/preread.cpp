// TLManager: the pre-read of an open: options read straight from the project, the check of the
// data-storage version, the SQLite date repair, the project settings, and every requirement
// row and the package rows of the requirements tree in a few bulk queries, from which the
// wrappers are built and registered.
#include <charconv>
#include <future>
#include <memory>
#include <optional>
#include <vector>
#include <pugixml.hpp>

#include "connection/dbconnection.h"
#include "idcounter/autoidcounter.h"
#include "idcounter/tlidcounter.h"
#include "manager/datafactory.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "refdata/projectreference.h"
#include "refdata/refinfo.h"
#include "refdata/tagattribute.h"
#include "requirement/requirement.h"
#include "rootpackage/rootpackage.h"

namespace tessaly {

namespace {

using GlobalFunctions::EscapeSQLString;
using GlobalFunctions::QueryResult;
using GlobalFunctions::QuoteColumnName;

// The data-storage versions this library reads and writes: 100, and 112 for SysML projects.
constexpr int16_t kStorageVersion = 100;
constexpr int16_t kSysMLStorageVersion = 112;
// Subtree package IDs enter an IN list only while the list stays this short.
constexpr int16_t kPackageListLimit = 2700;

// The tool's answer to a query; a parse failure raises error 1 "XML parse Error (…)".
QueryResult ToolQuery(const std::string& sql) { return GlobalFunctions::QueryXML(sql); }

// The answer of the tool's query call, or none when it does not parse.
std::optional<QueryResult> ToolQueryOrParseFailure(const std::string& sql) {
  std::string xml = Repository().SQLQuery(sql);
  try {
    return GlobalFunctions::LoadQueryResult(xml, sql);
  } catch (const valdo::com::Error&) {
    return std::nullopt;
  }
}

int16_t StorageVersionOf(const std::string& text) {
  int16_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : int16_t{0};
}

std::string OptionSql(std::string_view valueColumn, const std::string& name) {
  return "select t_objectproperties." + std::string(valueColumn) +
         " from t_objectproperties, t_object where t_objectproperties.Object_ID = t_object.Object_ID and "
         "t_object.object_type = 'Package' and t_object.name = '##DorvaneInfo##' and t_objectproperties.property = '" +
         EscapeSQLString(name) + "'";
}

// One pre-read result set, compact (package/prereadrows.h).
using RowSet = PreReadRowSet;

RowSet PreReadData(const std::string& logName, const std::string& sql) {
  RowSet set(Repository().SQLQuery(sql), sql);
  TraceLog("TLManager::PreReadData " + logName + " Record count " + std::to_string(set.size()));
  return set;
}

int32_t FirstInt(const QueryResult& result) {
  if (!result || !result.Data().first_child()) return 0;
  std::string_view text = result.Data().first_child().first_child().text().get();
  int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::string SpecialPackageSql(const char* option) {
  return "select t_package.Package_ID from t_object, t_objectproperties, t_package where t_object.Object_ID = "
         "t_objectproperties.Object_ID and t_objectproperties." +
         QuoteColumnName("Value") +
         " = t_package.tl_guid and t_object.name = '##DorvaneInfo##' and t_object.object_type = 'Package' and "
         "t_objectproperties.property = '" +
         std::string(option) + "'";
}

std::string PackageTagSql() {
  switch (Globals().DatabaseType) {
    case DbMySql:
      return "select t_objectproperties.property, t_objectproperties.value, t_objectproperties.notes, t_object.pdata1 "
             "from t_objectproperties, t_object, t_package  where t_objectproperties.Object_ID = t_object.Object_ID "
             "and t_object.tl_guid = t_package.tl_guid and t_object.Object_type = 'Package' order by "
             "t_package.Package_ID";
    case DbJet:
    case DbAccess2007:
      return "select t_objectproperties.property, t_objectproperties.value, t_objectproperties.notes, t_object.pdata1 "
             "from t_objectproperties, t_object where t_objectproperties.Object_ID = t_object.Object_ID and "
             "t_object.Object_type = 'Package' order by CInt(t_object.pdata1)";
    default:
      return "select t_objectproperties.property, t_objectproperties." + QuoteColumnName("Value") +
             ", t_objectproperties.notes, t_object.pdata1 from t_objectproperties, t_object where "
             "t_objectproperties.Object_ID = t_object.Object_ID and t_object.Object_type = 'Package' order by "
             "cast(t_object.pdata1 as int)";
  }
}

void Register(com::IDispatch* object) { DataFactory::RegisterObject(com::ComPtr<com::IDispatch>(object)); }

// Requirements are read in sets of this many rows by Object_ID where the store can limit a
// query: the tool's queries for the next set run on a thread while the set before it is built,
// and only two sets' answers are held at once.
constexpr int32_t kRequirementSetRows = 10000;

// The rows of one set of requirements and their tags; the first set also brings the child
// and stereotype rows of all of them, which are few and merged by one cursor each. The tags'
// answer comes as the tool gave it: the thread that reads the next set has the most work of
// the two, so the one that builds the objects parses it (ParseTags).
struct RequirementRows {
  RowSet requirements, tags, children, stereotypes;
  std::string tagAnswer, tagSql;
  void ParseTags() { tags = RowSet(std::move(tagAnswer), tagSql); }
  // The rows of the set: one more may have come, to tell that a further set follows.
  size_t count = 0;
  // The set's last Object_ID when a further set follows.
  std::optional<int32_t> last;
};

// Reads the set of requirements whose Object_ID follows `after` (from the first when none):
// at most kRequirementSetRows of them when `inSets`, else all. It calls the tool only, so
// that it may run beside the building of the set before it.
RequirementRows ReadRequirementRows(tool::IRepository& repository, const std::string& types, bool inSets,
                                    std::optional<int32_t> after) {
  auto query = [&](const std::string& sql) { return RowSet(repository.SQLQuery(sql), sql); };
  RequirementRows rows;
  rows.requirements = query(
      "select Object_ID, name, note, pdata3, pdata2, createddate, status, " + QuoteColumnName("Version") +
      ", phase, tpos, stereotype, pdata5, style, ParentID, Package_ID, tl_guid, author, modifieddate, object_type, "
      "alias from t_object where object_type in (" + types + ")" +
      (after ? " and Object_ID > " + std::to_string(*after) : std::string()) + " order by Object_ID" +
      (inSets ? " limit " + std::to_string(kRequirementSetRows + 1) : std::string()));
  if (!rows.requirements) return rows;
  rows.count = rows.requirements.size();
  if (inSets && rows.count > static_cast<size_t>(kRequirementSetRows)) {
    rows.count = kRequirementSetRows;
    rows.last = ColumnInt(rows.requirements[rows.count - 1], 0);
  }
  std::string range;
  if (after) range += " and t_objectproperties.Object_ID > " + std::to_string(*after);
  if (rows.last) range += " and t_objectproperties.Object_ID <= " + std::to_string(*rows.last);
  rows.tagSql = "select t_objectproperties.property, t_objectproperties." + QuoteColumnName("Value") +
                ", t_objectproperties.notes, t_objectproperties.Object_ID from t_objectproperties, t_object where "
                "t_objectproperties.Object_ID = t_object.Object_ID and t_object.object_type in (" + types +
                ") and not t_objectproperties.property = 'RTFDetail' and not t_objectproperties.property = "
                "'UseCaseRefID'" + range + " order by t_objectproperties.Object_ID";
  rows.tagAnswer = repository.SQLQuery(rows.tagSql);
  if (after) return rows;
  rows.children = query("select Object_ID, ParentID from t_object where object_type in (" + types +
                        ") and ParentID <> 0 order by ParentID, tpos, name");
  rows.stereotypes = query(
      "select t_xref.Description, t_object.Object_ID from t_xref, t_object where t_xref.Client = t_object.tl_guid "
      "and t_object.object_type in (" + types +
      ") and t_xref.Name = 'Stereotypes' and t_xref.Type = 'element property' order by t_object.Object_ID");
  return rows;
}

}  // namespace

std::string TLManager::DirectReadOption(const std::string& name) {
  TraceLog("TLManager::DirectReadOption Start [" + name + "]");
  std::string value;
  try {
    if (const std::shared_ptr<DbConnection>& direct = Globals().DirectConnection) {
      DbConnection::Recordset rs = direct->Open(
          "select t_objectproperties.value from t_objectproperties, t_object where t_objectproperties.Object_ID = "
          "t_object.Object_ID and t_object.object_type = 'Package' and t_object.name = '##DorvaneInfo##' and "
          "t_objectproperties.property = ?",
          {SqlValue(name)});
      if (rs.Next()) value = rs.Text(0);
    } else {
      std::optional<QueryResult> rows = ToolQueryOrParseFailure(OptionSql(QuoteColumnName("Value"), name));
      if (!rows) {
        TraceLog("TLManager::DirectReadOption [" + name + "] XML parse Error");
        last_.Set("XML parse Error");
        return {};
      }
      if (*rows && rows->Data().first_child()) value = rows->Data().first_child().first_child().text().get();
    }
  } catch (...) {
    Failure f = CurrentFailure();
    TraceLog("TLManager::DirectReadOption WARN [" + name + "][" + std::to_string(f.number) + "][" + f.description +
             "]");
    return value;
  }
  TraceLog("TLManager::DirectReadOption [" + name + "][" + value + "]");
  return value;
}

void TLManager::AdjustSQLiteDate() {
  GuardStep(Handler{"TLManager::AdjustSQLiteDate"}, [] {
    if (Globals().DatabaseType != DbSqlite) return;
    Repository().Execute(
        "update t_object set CreatedDate=replace(CreatedDate, 'T', ' ') where CreatedDate like '%T%'");
  });
}

bool TLManager::IsValidDBVersion() {
  std::string v = DirectReadOption("DorvaneDBVersion");
  DataStorageVersion = StorageVersionOf(v);
  if (DataStorageVersion > kSysMLStorageVersion) {
    TraceLog("TLManager::IsValidDBVersion Newer Data Format [" + v + "][" + std::to_string(kSysMLStorageVersion) + "]");
    last_.Set("MSG:324");
    return false;
  }
  if (DataStorageVersion == 0 || DataStorageVersion == kStorageVersion || DataStorageVersion == kSysMLStorageVersion)
    return true;
  TraceLog("TLManager::IsValidDBVersion Older Data Format [" + v + "][" + std::to_string(kSysMLStorageVersion) + "]");
  last_.Set("MSG:333");
  return false;
}

bool TLManager::PreReadSettings() {
  GlobalVariables& g = Globals();
  bool parsed = true;
  bool read = Guard(Handler{"TLManager::PreReadSettings", &last_}, false, [&] {
    TraceLog("TLManager::PreReadSettings TargetObjectTypes Start");
    const std::string categorySql = "select distinct Visibility from t_xref where Type = 'DorvaneCategory'";
    std::string list;
    auto add = [&](const std::string& type) {
      if (!list.empty()) list += ",";
      // Stored text: escaped, so that a type name cannot change the statements it enters.
      list += "'" + EscapeSQLString(type) + "'";
    };
    if (g.DirectConnection) {
      DbConnection::Recordset rs = g.DirectConnection->Open(categorySql);
      while (rs.Next()) add(rs.Text(0));
    } else {
      std::optional<QueryResult> rows = ToolQueryOrParseFailure(categorySql);
      if (!rows) {
        TraceLog("TLManager::PreReadSettings XML parse Error");
        last_.Set("XML parse Error");
        parsed = false;
        return false;
      }
      for (pugi::xpath_node row : rows->Document().select_nodes("//Row")) add(row.node().first_child().text().get());
    }
    if (!list.empty()) g.TargetObjectTypes = list;
    TraceLog("TLManager::PreReadSettings TargetObjectTypes End [" + list + "]");

    g.RequireLockFlag = GetSecurityPolicyRequireLockStatus();
    if (g.RequireLockFlag) TraceLog("TLManager::PreReadSettings RequireLock Flag ON");

    TraceLog("TLManager::PreReadSettings IdGet Start");
    g.AddIDInDescriptionFlag = DirectReadOption("AddIDInDescription") != "false";
    TraceLog("TLManager::PreReadSettings IdGet2 Start");
    g.AddPackageIDInDescriptionFlag = DirectReadOption("AddPackageIDInDescription") == "true";
    TraceLog("TLManager::PreReadSettings ReferenceBidirectionRealization Start");
    g.ReferenceBidirectionRealizationFlag = DirectReadOption("ReferenceBidirectionRealization") == "true";

    std::string autoIDType = DirectReadOption("AutoIDType");
    g.CurrentAutoIDCounter.Reset();
    try {
      auto counter = com::MakeCom<AutoIDCounter>();
      g.CurrentAutoIDCounter = counter.As<com::IDispatch>();
      int16_t scheme = 0;
      auto [end, ec] = std::from_chars(autoIDType.data(), autoIDType.data() + autoIDType.size(), scheme);
      if (!autoIDType.empty() && ec == std::errc() && end == autoIDType.data() + autoIDType.size())
        counter->put_AutoIDType(scheme);
    } catch (...) {
      // The generator keeps its default scheme.
    }

    SetIsSysML(DirectReadOption("IsSysML"));
    return true;
  });
  if (!read || !parsed) return false;

  TraceLog("TLManager::PreReadSettings IDCounter Start");
  const Handler next{"TLManager::PreReadSettings", nullptr, "NextProcess1"};
  auto counterOf = [](const com::ComPtr<com::IDispatch>& object) {
    auto* counter = dynamic_cast<TLIDCounter*>(object.Get());
    if (!counter) Raise(kErrObjectNotSet);
    return counter;
  };
  GuardStep(next, [&] { counterOf(g.RequirementIDCounter)->GetNowCount(); });
  GuardStep(next, [&] { counterOf(g.UseCaseIDCounter)->GetNowCount(); });
  GuardStep(next, [&] {
    com::ComPtr<RefInfo> data = ProjectReference::Current();
    if (!data) Raise(kErrObjectNotSet);
    data->ReadAll(g.DirectConnection.get());
  });
  GuardStep(next, [&] { TagAttribute::ReadDatas(g.DirectConnection.get()); });
  GuardStep(next, [&] {
    // The requirements read next apply the approval and finish statuses; without the direct
    // connection they are read as the settings above, or the open's first reads would show a
    // requirement otherwise than every later read of it.
    if (!GetSpecialStatuses()) {
      g.SpecialStatuses.Approve = DirectReadOption("ApproveStatus");
      g.SpecialStatuses.Finish = DirectReadOption("FinishStatus");
      g.SpecialStatuses.Initial = DirectReadOption("InitialStatus");
    }
  });
  return true;
}

void TLManager::ReadRequirements(const std::string& types) {
  GlobalVariables& g = Globals();
  const bool inSets = g.DatabaseType == DbSqlite || g.DatabaseType == DbPostgres;
  tool::IRepository& repository = Repository();
  auto read = [&repository, &types, inSets](std::optional<int32_t> after) {
    return ReadRequirementRows(repository, types, inSets, after);
  };
  // Registered once every row is read: a read that fails leaves none, as when all the rows
  // came in one answer.
  std::vector<com::ComPtr<Requirement>> built;
  auto registerBuilt = [&] {
    g.ObjectCache->reserve(built.size() + g.ObjectCache->size());
    for (const com::ComPtr<Requirement>& requirement : built)
      Register(static_cast<_Requirement*>(requirement.Get()));
  };
  size_t requirementCount = 0, tagCount = 0;
  RequirementRows rows = read(std::nullopt);
  const RowSet children = std::move(rows.children), stereotypes = std::move(rows.stereotypes);
  int32_t childCursor = 0, stereotypeCursor = 0;
  while (rows.requirements) {
    std::future<RequirementRows> next;
    if (rows.last) next = std::async(std::launch::async, read, rows.last);
    // While the next set is read. A failure leaves nothing registered, as a failed read does.
    rows.ParseTags();
    PreReadCount += static_cast<int32_t>(rows.count);
    requirementCount += rows.count;
    tagCount += rows.tags.size();
    try {
      int32_t tagCursor = 0;
      for (size_t i = 0; i < rows.count; ++i) {
        auto requirement = com::MakeCom<Requirement>();
        if (requirement->SetAttributesFromXML(rows.requirements[i], &rows.tags, tagCursor, &children, childCursor,
                                              &stereotypes, stereotypeCursor))
          built.push_back(std::move(requirement));
        // The rows are read once, in order: what was read goes while the objects are made.
        rows.requirements.ReleaseBefore(i + 1);
        rows.tags.ReleaseBefore(static_cast<size_t>(tagCursor));
      }
    } catch (...) {
      // As when each requirement was registered once built.
      registerBuilt();
      throw;
    }
    if (!next.valid()) break;
    rows = next.get();
  }
  TraceLog("TLManager::PreReadData REQ Record count " + std::to_string(requirementCount));
  if (requirementCount != 0) {
    TraceLog("TLManager::PreReadData REQ Tag Record count " + std::to_string(tagCount));
    TraceLog("TLManager::PreReadData REQ Child Record count " + std::to_string(children.size()));
    TraceLog("TLManager::PreReadData REQ StereotypeEx Record count " + std::to_string(stereotypes.size()));
  }
  registerBuilt();
}

bool TLManager::PreReadData2() {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::PreReadData", &last_, "ErrHandler WARN C"}, false, [&] {
    const std::string& T = g.TargetObjectTypes;
    TraceLog("TLManager::PreReadData START");
    PreReadCount = 0;
    TraceLog("TLManager::PreReadData REQ pre read start");

    try {
      ReadRequirements(T);
    } catch (...) {
      Failure f = CurrentFailure();
      TraceLog("TLManager::PreReadData WARN A " + std::to_string(f.number) + " " + f.description);
    }

    TraceLog("TLManager::PreReadData PACK pre read start");
    try {
      QueryResult rootRows = ToolQuery(SpecialPackageSql("RootPackageID"));
      if (rootRows) TraceLog("TLManager::PreReadData PCACK 1");
      int32_t root = FirstInt(rootRows);
      std::string rootPath = RootPackageLookup::GetDorvaneRootFromPath(projectPath_);
      if (!rootPath.empty()) {
        std::string id = RootPackageLookup::GetPackageIDFromNameStringUseXML(rootPath, last_);
        int32_t named = 0;
        auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), named);
        if (!id.empty() && ec == std::errc() && end == id.data() + id.size() && named != 0) root = named;
      }
      QueryResult trashRows = ToolQuery(SpecialPackageSql("TrashPackageID"));
      if (trashRows) TraceLog("TLManager::PreReadData PCACK 2");
      int32_t trash = FirstInt(trashRows);

      if (root != 0) {
        std::string list = std::to_string(root);
        if (trash != 0) list += "," + std::to_string(trash);
        std::string sub = GlobalFunctions::GetPackageSubtreeIDList(list, kPackageListLimit);
        TraceLog("TLManager::PreReadData INFO pkglist len [" + std::to_string(sub.size()) + "]");
        std::string packageSql, childPackageSql;
        if (sub.size() < kPackageListLimit + 1u) {
          packageSql = "select Package_ID, name, notes, tpos, Parent_ID, tl_guid, packageflags from t_package where "
                       "Package_ID in (" + sub + ") order by Package_ID";
          childPackageSql = "select Package_ID, Parent_ID from t_package where Package_ID in (" + sub +
                            ") order by Parent_ID, tpos, name";
        } else {
          packageSql = "select Package_ID, name, notes, tpos, Parent_ID, tl_guid, packageflags from t_package order "
                       "by Package_ID";
          childPackageSql = "select Package_ID, Parent_ID from t_package order by Parent_ID, tpos, name";
        }
        RowSet packages = PreReadData("PACK", packageSql);
        RowSet tags = PreReadData("PACK Tag", PackageTagSql());
        RowSet childPackages = PreReadData("PACK Child Package", childPackageSql);
        RowSet requirements = PreReadData(
            "PACK Child Requirement", "select Object_ID, ParentID, tl_guid, Package_ID from t_object where object_type "
                                      "in (" + T + ") order by Package_ID, TPos, Name");
        PreReadCount += static_cast<int32_t>(packages.size());
        int32_t tagCursor = 0, childCursor = 0, requirementCursor = 0;
        for (size_t i = 0; i < packages.size(); ++i) {
          auto package = com::MakeCom<Package>();
          if (package->SetAttributesFromXML(packages[i], tags, tagCursor, childPackages, childCursor, requirements,
                                            requirementCursor))
            Register(static_cast<_Package*>(package.Get()));
        }
      }
    } catch (...) {
      Failure f = CurrentFailure();
      TraceLog("TLManager::PreReadData WARN B " + std::to_string(f.number) + " " + f.description);
    }

    TraceLog("TLManager::PreReadData id/guid read start");
    RefreshIDCache();
    TraceLog("TLManager::PreReadData ending");
    last_.Clear();
    return true;
  });
}

}  // namespace tessaly
