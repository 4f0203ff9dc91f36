// The manager's project queries: read-only and version-control state, the project's GUID, the
// kinds of model items, and the count of version-controlled packages.
#include <algorithm>
#include <vector>

#include "connection/dbconnection.h"
#include "manager/queryxml.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "platform/win/tick_count.h"
#include "refdata/stringlist.h"

namespace tessaly {

namespace {

constexpr uint32_t kVersionControlQueryInterval = 10000;  // milliseconds
constexpr const char* kControlledPackages = "select Package_ID from t_package where not (IsControlled = 0)";
constexpr const char* kControlledPackageCount =
    "select count(Package_ID) as counter from t_package where not (IsControlled = 0)";
constexpr std::string_view kExtendedDiagram = "KDGDgm=Extended::";

// The extended diagram type a diagram style names ("" when it names none).
std::string ExtendedDiagramType(const std::string& style) {
  // For "A=1;KDGDgm=Extended::Flow;B=2" the marker is found at 4 and is 17 long, so the name runs
  // from 21 up to the semicolon at 25 and the answer is "Flow Diagram".
  size_t at = style.find(kExtendedDiagram);
  if (at == std::string::npos) return {};
  size_t start = at + kExtendedDiagram.size();
  size_t end = style.find(';', start);
  // A name without its closing semicolon counts as none.
  if (end == std::string::npos) return {};
  return style.substr(start, end - start) + " Diagram";
}

// The three readings of the model item kinds, each answering the first column of its rows.
struct ItemKindQueries {
  const char* objectTypes;
  const char* diagramTypes;
  const char* diagramStyles;
};

}  // namespace

// An empty function brings back the platform's tick count.
void TLManager::SetTickSource(std::function<uint32_t()> source) { tickSource_ = std::move(source); }

bool TLManager::GetIsReadOnly() { return Globals().FileReadOnly; }

bool TLManager::GetIsEnableVersionControl() { return VersionControlCountAtOpen != 0; }

std::string TLManager::GetProjectGUID() { return Repository().get_ProjectGUID(); }

// Within 10 seconds of the last query this answers VersionControlCountAtOpen, not the last count,
// so IsVersionControlCountChanged then answers false. Otherwise it counts in one of three ways:
// rows over the direct connection, row elements of the tool's XML, or, for a JET repository, the
// single figure of a count query. A failure answers 1.
int16_t TLManager::GetEnableVersionControlPackageCount() {
  GlobalVariables& g = Globals();
  uint32_t now = tickSource_ ? tickSource_() : valdo::win::GetTickCount();
  // Unsigned difference: right across the tick count's wrap; 0 means never asked.
  if (LastVersionControlQueryTick != 0 && now - LastVersionControlQueryTick < kVersionControlQueryInterval)
    return VersionControlCountAtOpen;
  // Set before the query, so a failing one also waits out the interval. A tick of 0 is kept as 1,
  // since 0 would read as never asked.
  LastVersionControlQueryTick = now == 0 ? 1 : now;
  const char* const where = "TLManager::GetEnableVersionControlPackageCount";
  // The tool's answer; one that does not parse is logged with its own line and fails the count.
  auto parsed = [&](const char* sql, const char* parseLine) {
    // Outside the try: a query that itself fails reaches Guard without the parse error's texts.
    std::string xml = Repository().SQLQuery(sql);
    try {
      return GlobalFunctions::LoadQueryResult(xml, sql);
    } catch (...) {
      TraceLog(std::string(where) + parseLine);
      // The handler given to Guard below has no last error to set, so this text stands after the
      // rethrow.
      last_.Set("XML parse Error");
      throw;
    }
  };
  return Guard(Handler{where, nullptr}, int16_t{1}, [&]() -> int16_t {
    int32_t count = 0;
    if (g.DirectConnection) {
      DbConnection::Recordset rows = g.DirectConnection->Open(kControlledPackages);
      while (rows.Next()) ++count;
      TraceLog(std::string(where) + " [" + std::to_string(count) + "]");
    } else if (Repository().get_RepositoryType() != "JET") {
      GlobalFunctions::QueryResult result = parsed(kControlledPackages, " B XML parse Error");
      for (pugi::xml_node row : result.Data().children()) {
        (void)row;
        ++count;
      }
      TraceLog(std::string(where) + " B [" + std::to_string(count) + "]");
    } else {
      GlobalFunctions::QueryResult result = parsed(kControlledPackageCount, " XML parse Error");
      try {
        pugi::xml_node row = result.Document().select_node("//Row").node();
        count = std::stoi(row.first_child().text().get());
      } catch (...) {
        // No row, or a first column that does not begin with a number, makes stoi throw and counts
        // as 0, not as the failure value 1.
        count = 0;
      }
      TraceLog(std::string(where) + " [" + std::to_string(count) + "]");
    }
    // A count of 40000 answers 32767; the bare cast would turn it into -25536.
    return static_cast<int16_t>(std::min(count, 32767));
  });
}

bool TLManager::IsVersionControlCountChanged() {
  return GetEnableVersionControlPackageCount() != VersionControlCountAtOpen;
}

// The list holds the two fixed kinds, then the object types, the diagram types with " Diagram"
// added, and last the extended diagram types found in the styles.
com::ComPtr<_StringList> TLManager::GetUMLItemsTypeList() {
  GlobalVariables& g = Globals();
  auto list = com::MakeCom<StringList>();
  list->Initialize();
  list->Add("Attribute");
  list->Add("Operation");
  std::vector<std::string> extended;
  // Styles that differ elsewhere can name the same type: "KDGDgm=Extended::Flow;A=1" and
  // "KDGDgm=Extended::Flow;A=2" both give "Flow Diagram", listed once. Only extended types are
  // compared, not the kinds already in the list.
  auto addStyle = [&](const std::string& style) {
    std::string type = ExtendedDiagramType(style);
    if (type.empty() || std::find(extended.begin(), extended.end(), type) != extended.end()) return;
    extended.push_back(type);
    list->Add(type);
  };
  if (g.DirectConnection) {
    const ItemKindQueries q{"select distinct object_type from t_object", "select distinct diagram_type from t_diagram",
                            "select styleex from t_diagram"};
    auto each = [&](const char* sql, const std::function<void(const std::string&)>& add) {
      DbConnection::Recordset rows = g.DirectConnection->Open(sql);
      while (rows.Next())
        if (!rows.IsNull(0)) add(rows.Text(0));
    };
    each(q.objectTypes, [&](const std::string& t) { list->Add(t); });
    each(q.diagramTypes, [&](const std::string& t) { list->Add(t + " Diagram"); });
    each(q.diagramStyles, addStyle);
  } else {
    const ItemKindQueries q{"select distinct object_type from t_object", "select distinct diagram_type from t_diagram",
                            "select distinct styleex from t_diagram"};
    // Answers false when the XML does not parse; an error of the query itself leaves the method.
    auto each = [&](const char* sql, const std::function<void(const std::string&)>& add) {
      std::string xml = Repository().SQLQuery(sql);
      GlobalFunctions::QueryResult result;
      try {
        result = GlobalFunctions::LoadQueryResult(xml, sql);
      } catch (...) {
        return false;
      }
      for (pugi::xpath_node row : result.Document().select_nodes("//Row"))
        add(row.node().first_child().text().get());
      return true;
    };
    // The && stops at the first reading that does not parse; the kinds added before it stay in the
    // returned list, and last_ tells of the failure.
    bool parsed = each(q.objectTypes, [&](const std::string& t) { list->Add(t); }) &&
                  each(q.diagramTypes, [&](const std::string& t) { list->Add(t + " Diagram"); }) &&
                  each(q.diagramStyles, addStyle);
    if (!parsed) {
      TraceLog("TLManager::GetUMLItemsTypeList XML parse Error");
      last_.Set("XML parse Error");
    }
  }
  return com::ComPtr<_StringList>(list.Get());
}

}  // namespace tessaly
