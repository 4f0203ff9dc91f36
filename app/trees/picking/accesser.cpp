/*
 * Reads a model repository through SQL and serves its tree one level at a time as browser items.
 * SetRepositoryString comes first: it opens the connection, loads the child counts and finds the
 * package to hide. GetChildItems then queries the children of one package or element and caches
 * the list, while the count maps give each new item its number of children without a further
 * query. ClearCache drops the lists and reloads the counts. Standard exceptions from the database
 * are caught and traced, so callers see null, false or missing entries.
 */
#include "trees/picking/accesser.h"

#include <algorithm>
#include <cctype>

#include "shell/tracelog.h"
#include "platform/text/utf.h"

namespace dorvane {

namespace {

// The statements as the repository's schema spells its tables and columns. Part of the
// repository's format.
constexpr const char* kCountPackagesOfPackage =
    "select Parent_ID, count(name) from t_package group by Parent_ID";
// ParentID = 0 limits this to elements directly in a package; nested ones are counted under their
// owner by the next statement.
constexpr const char* kCountElementsOfPackage =
    "select Package_ID, count(name) from t_object where (not object_type = 'Package') and ParentID = 0 "
    "group by Package_ID";
// The key here is the owning element's ID, so the result belongs in a map of its own.
constexpr const char* kCountElementsOfElement =
    "select ParentID, count(name) from t_object where (not object_type = 'Package') and (not ParentID = 0) "
    "group by ParentID";
// Diagrams are split in the same way: those directly in a package here, those below an element in
// the next statement.
constexpr const char* kCountDiagramsOfPackage =
    "select Package_ID, count(name) from t_diagram where ParentID = 0 group by Package_ID";
constexpr const char* kCountDiagramsOfElement =
    "select ParentID, count(name) from t_diagram where (not ParentID = 0) group by ParentID";
constexpr const char* kCountAttributes = "select Object_ID, count(name) from t_attribute group by Object_ID";
constexpr const char* kCountOperations = "select Object_ID, count(name) from t_operation group by Object_ID";

// The readers address columns by position, so the order of the select list here and in the
// statements below must match the indexes in the Get...Items methods. The single "?" is bound by
// ForEachRow.
constexpr const char* kPackages =
    "select name, Package_ID, Parent_ID, tl_guid from t_package where Parent_ID = ? order by tpos, name";
// ParentID = 0 keeps out diagrams that belong to an element inside the package; they appear below
// that element.
constexpr const char* kDiagramsOfPackage =
    "select diagram_type, styleex, name, Diagram_ID, ParentID, tl_guid from t_diagram where Package_ID = ? "
    "and ParentID = 0 order by tpos, name";
constexpr const char* kDiagramsOfElement =
    "select diagram_type, styleex, name, Diagram_ID, ParentID, tl_guid from t_diagram where ParentID = ? "
    "order by tpos, name";
// Packages are left out because kPackages lists them. Texts, notes, boundaries and associations do
// not appear in the tree.
constexpr const char* kElementsOfPackage =
    "select object_type, Stereotype, name, alias, Object_ID, ParentID, tl_guid from t_object where (not "
    "object_type = 'Package') and (not object_type = 'Text') and (not object_type = 'Note') and (not "
    "object_type = 'Boundary') and (not object_type = 'Association') and Package_ID = ? and ParentID = 0 "
    "order by tpos, name";
constexpr const char* kElementsOfElement =
    "select object_type, Stereotype, name, alias, Object_ID, ParentID, tl_guid from t_object where (not "
    "object_type = 'Package') and (not object_type = 'Text') and (not object_type = 'Note') and (not "
    "object_type = 'Boundary') and (not object_type = 'Association') and ParentID = ? order by tpos, name";
// Must keep the same column order as kOperations, because GetFeatureItems reads both.
constexpr const char* kAttributes =
    "select Stereotype, name, style, ID, Object_ID, tl_guid from t_attribute where t_attribute.Object_ID = ? "
    "order by pos, name";
constexpr const char* kOperations =
    "select Stereotype, name, style, OperationID, Object_ID, tl_guid from t_operation where "
    "t_operation.Object_ID = ? order by pos, name";
// Finds the top-level package whose GUID GetPackageItems filters out.
constexpr const char* kRootPackage = "select tl_guid from t_package where name = 'Dorvane' and Parent_ID = 0";

// Stands in a diagram's styleex text before the name of an extended type, which ends at the next
// ";".
constexpr const char* kExtendedMarker = "KDGDgm=Extended::";
// Its presence anywhere in the project string marks a server repository; without it the string is
// taken as a file path.
constexpr const char* kServerSeparator = " --- ";
constexpr const char* kConnectKey = "Connect=";

// Turns a null column into an empty string, for fields where the difference does not matter.
std::string TextOf(const DbStatement& s, int column) { return s.IsNull(column) ? std::string() : s.Text(column); }

// Runs a statement with its parameter and hands every row to the reader.
template <class Row>
void ForEachRow(DbConnection& connection, const char* sql, const int32_t* param1, Row&& row) {
  // The row reader must copy what it needs, since the same statement moves on to the next row.
  // Exceptions pass through to the caller, and the statement is still freed.
  std::unique_ptr<DbStatement> statement = connection.Prepare(sql);
  if (param1) statement->BindParam1(*param1);
  while (statement->Step()) row(*statement);
}

}  // namespace

// An empty opener is replaced by OpenRepositoryConnection, so a caller can supply its own way to
// connect. The resolver is held once and shared with every item made by NewItem.
CAccesser::CAccesser(Opener opener, ReferenceResolver resolver)
    : m_opener(opener ? std::move(opener) : Opener(OpenRepositoryConnection)),
      m_resolver(std::make_shared<const ReferenceResolver>(std::move(resolver))) {}

CAccesser::~CAccesser() = default;

// Upper and lower case are alike, so "Model.QTLX" matches. SetRepositoryString refuses such
// projects.
bool CAccesser::IsSqliteProject(const std::string& projectString) {
  return valdo::text::EndsWithNoCase(projectString, ".qtlx") || valdo::text::EndsWithNoCase(projectString, ".qtl");
}

std::string CAccesser::JetConnectionString(const std::string& path) {
  // Quoted, so that a ";" in the path cannot add options to the connection.
  std::string quoted = "\"";
  for (char c : path) {
    // A quote inside the path is doubled so that it does not end the quoted value: a"b becomes
    // "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + quoted;
}

// "Shop --- Type=1;Connect=DSN=Shop" gives "DSN=Shop", everything after the first "Connect=". An
// empty result has two meanings, told apart by isServer: not a server project, or one without
// connection text.
std::string CAccesser::ServerConnectionString(const std::string& projectString, bool* isServer) {
  const bool server = projectString.find(kServerSeparator) != std::string::npos;
  if (isServer) *isServer = server;
  if (!server) return {};
  const size_t at = projectString.find(kConnectKey);
  return at == std::string::npos ? std::string() : projectString.substr(at + std::char_traits<char>::length(kConnectKey));
}

// Strings that cannot be used are refused before the current connection is dropped, so that one
// stays open. Once opening is tried, a failure leaves no connection at all.
bool CAccesser::SetRepositoryString(const std::string& projectString) {
  if (IsSqliteProject(projectString)) return false;
  bool server = false;
  std::string connectionString = ServerConnectionString(projectString, &server);
  if (!server)
    connectionString = JetConnectionString(projectString);
  else if (connectionString.empty())
    return false;
  m_connection.reset();
  try {
    m_connection = m_opener(connectionString);
    // Turns a null result into an exception, so that both kinds of failure share the trace and
    // cleanup below.
    if (!m_connection) throw DbError("no connection");
  } catch (const std::exception& e) {
    TraceLog("CAccesser::SetRepositoryString ERROR [%s]\n", e.what());
    m_connection.reset();
    return false;
  }
  // Both steps need the open connection. They trace their own errors, so opening still succeeds if
  // one of them fails.
  LoadChildCounts();
  m_strRootGuid = FindRootPackageGuid();
  return true;
}

// One grouped query per relation replaces a count query for each item. The result is true even
// when a query failed, because LoadCountMap handles that itself.
bool CAccesser::LoadChildCounts() {
  LoadCountMap(m_packagesOfPackage, kCountPackagesOfPackage);
  LoadCountMap(m_elementsOfPackage, kCountElementsOfPackage);
  LoadCountMap(m_elementsOfElement, kCountElementsOfElement);
  LoadCountMap(m_diagramsOfPackage, kCountDiagramsOfPackage);
  LoadCountMap(m_diagramsOfElement, kCountDiagramsOfElement);
  LoadCountMap(m_attributesOfElement, kCountAttributes);
  LoadCountMap(m_operationsOfElement, kCountOperations);
  return true;
}

// Clears first, so old counts never survive. An error midway leaves the rows read up to then.
void CAccesser::LoadCountMap(CountMap& map, const char* sql) {
  map.clear();
  if (!m_connection) return;
  try {
    ForEachRow(*m_connection, sql, nullptr, [&](const DbStatement& s) { map[s.Int(0)] = s.Int(1); });
  } catch (const std::exception& e) {
    TraceLog("Err :: %s\n", e.what());
  }
}

// An owner without children has no row in the grouped result, so a missing key means 0.
int32_t CAccesser::CountAt(const CountMap& map, int32_t key) {
  auto it = map.find(key);
  return it == map.end() ? 0 : it->second;
}

std::shared_ptr<CProjectBrowserItem> CAccesser::NewItem() const { return std::make_shared<CProjectBrowserItem>(m_resolver); }

// Null means no connection or a failed query, while an empty list means there are no children. An
// object type other than package is treated as an element. The list returned is the cached one,
// shared and const.
std::shared_ptr<const BrowserItems> CAccesser::GetChildItems(int32_t objectType, int32_t parentId) {
  if (!m_connection) return nullptr;
  const bool package = objectType == kObjectPackage;
  // Package and element IDs come from different tables and can be equal, so package 5 and element
  // 5 need separate caches.
  ItemCache& cache = package ? m_packageItems : m_elementItems;
  if (auto it = cache.find(parentId); it != cache.end()) return it->second;
  auto items = std::make_shared<BrowserItems>();
  try {
    if (package) {
      // The call order is the order in the list: diagrams, then packages, then elements. The tpos
      // and name order applies only within each kind.
      GetDiagramItems(parentId, 0, *items);
      GetPackageItems(parentId, *items);
      GetElementItems(parentId, 0, *items);
    } else {
      GetDiagramItems(0, parentId, *items);
      GetElementItems(0, parentId, *items);
      GetAttributeItems(parentId, *items);
      GetOperationItems(parentId, *items);
    }
  } catch (const std::exception& e) {
    TraceLog("Err :: %s\n", e.what());
    // Nothing is cached after an error, so the half-filled list is dropped and the next call
    // queries again.
    return nullptr;
  }
  cache[parentId] = items;
  return items;
}

void CAccesser::GetPackageItems(int32_t packageId, BrowserItems& out) {
  ForEachRow(*m_connection, kPackages, &packageId, [&](const DbStatement& s) {
    // The test for an empty root GUID matters: TextOf gives an empty string for a null GUID, so
    // without it such packages would vanish whenever no root was found.
    std::string guid = TextOf(s, 3);
    // The package that holds the requirements is never listed.
    if (!m_strRootGuid.empty() && guid == m_strRootGuid) return;
    auto item = NewItem();
    item->SetGUID(std::move(guid));
    item->SetName(TextOf(s, 0));
    item->SetItemID(s.Int(1));
    item->SetParentItemID(s.Int(2));
    item->SetObjectType(kObjectPackage);
    item->SetElementType("Package");
    const int32_t id = s.Int(1);
    // Looked up by the package's own ID: 2 packages, 3 elements and 1 diagram below it give 6.
    item->SetChildCount(CountAt(m_packagesOfPackage, id) + CountAt(m_elementsOfPackage, id) +
                        CountAt(m_diagramsOfPackage, id));
    out.push_back(std::move(item));
  });
}

void CAccesser::GetDiagramItems(int32_t packageId, int32_t elementId, BrowserItems& out) {
  // The caller passes 0 for one of the two IDs. An element ID of 0 selects the package statement
  // and binds the package ID.
  const int32_t param = elementId == 0 ? packageId : elementId;
  ForEachRow(*m_connection, elementId == 0 ? kDiagramsOfPackage : kDiagramsOfElement, &param,
             [&](const DbStatement& s) {
               auto item = NewItem();
               // A type "Logical" becomes "Logical Diagram" in both fields; a null type sets
               // neither.
               if (!s.IsNull(0)) {
                 const std::string type = s.Text(0) + " Diagram";
                 item->SetDiagramOriginalType(type);
                 item->SetElementType(type);
               }
               if (!s.IsNull(1)) {
                 const std::string style = s.Text(1);
                 // For "KDGDgm=Extended::Site;" the name runs from position 17 to 21, so the
                 // element type becomes "Site Diagram" while the original type stays. Without the
                 // closing ";" nothing is replaced.
                 const size_t at = style.find(kExtendedMarker);
                 if (at != std::string::npos) {
                   const size_t from = at + std::char_traits<char>::length(kExtendedMarker);
                   const size_t end = style.find(';', from);
                   if (end != std::string::npos) item->SetElementType(style.substr(from, end - from) + " Diagram");
                 }
               }
               item->SetName(TextOf(s, 2));
               item->SetItemID(s.Int(3));
               item->SetParentItemID(s.Int(4));
               item->SetGUID(TextOf(s, 5));
               item->SetObjectType(kObjectDiagram);
               out.push_back(std::move(item));
             });
}

void CAccesser::GetElementItems(int32_t packageId, int32_t elementId, BrowserItems& out) {
  // Follows the same rule as GetDiagramItems: an element ID of 0 means the direct content of a
  // package.
  const int32_t param = elementId == 0 ? packageId : elementId;
  ForEachRow(*m_connection, elementId == 0 ? kElementsOfPackage : kElementsOfElement, &param,
             [&](const DbStatement& s) {
               auto item = NewItem();
               item->SetElementType(TextOf(s, 0));
               item->SetStereotype(TextOf(s, 1));
               item->SetName(TextOf(s, 2));
               item->SetAlias(TextOf(s, 3));
               const int32_t id = s.Int(4);
               item->SetItemID(id);
               item->SetParentItemID(s.Int(5));
               item->SetGUID(TextOf(s, 6));
               item->SetObjectType(kObjectElement);
               // Adds up the four kinds that GetChildItems lists below an element, so no query is
               // needed until it is opened.
               item->SetChildCount(CountAt(m_elementsOfElement, id) + CountAt(m_diagramsOfElement, id) +
                                   CountAt(m_attributesOfElement, id) + CountAt(m_operationsOfElement, id));
               out.push_back(std::move(item));
             });
}

void CAccesser::GetAttributeItems(int32_t elementId, BrowserItems& out) {
  GetFeatureItems(kAttributes, "Attribute", kObjectAttribute, elementId, out);
}

void CAccesser::GetOperationItems(int32_t elementId, BrowserItems& out) {
  GetFeatureItems(kOperations, "Operation", kObjectOperation, elementId, out);
}

// Attributes and operations share their columns: stereotype, name, style (the alias), id,
// owner, GUID.
void CAccesser::GetFeatureItems(const char* sql, const char* elementType, int32_t objectType, int32_t elementId,
                                BrowserItems& out) {
  // Column 4 is the owning element, so the parent ID always points to an element here.
  ForEachRow(*m_connection, sql, &elementId, [&](const DbStatement& s) {
    auto item = NewItem();
    item->SetStereotype(TextOf(s, 0));
    item->SetName(TextOf(s, 1));
    item->SetAlias(TextOf(s, 2));
    item->SetItemID(s.Int(3));
    item->SetParentItemID(s.Int(4));
    item->SetGUID(TextOf(s, 5));
    item->SetElementType(elementType);
    item->SetObjectType(objectType);
    out.push_back(std::move(item));
  });
}

// Takes the first match only. No match, a null GUID or a failed query gives an empty string, and
// GetPackageItems then hides nothing.
std::string CAccesser::FindRootPackageGuid() {
  std::string guid;
  if (!m_connection) return guid;
  try {
    std::unique_ptr<DbStatement> s = m_connection->Prepare(kRootPackage);
    if (s->Step()) guid = TextOf(*s, 0);
  } catch (const std::exception& e) {
    TraceLog("Err :: %s\n", e.what());
  }
  return guid;
}

// The lists go together with the counts because each item carries the count from the time it was
// built. The connection and the root GUID are kept.
bool CAccesser::ClearCache() {
  FreeItemCache(m_packageItems);
  FreeItemCache(m_elementItems);
  return LoadChildCounts();
}

}  // namespace dorvane
