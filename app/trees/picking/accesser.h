// CAccesser: the direct reader of the model tree. It reads packages, diagrams, elements,
// attributes and operations straight from the repository tables (t_package, t_object,
// t_diagram, t_attribute, t_operation) over its own connection and turns each row into a
// browser item; it never writes.
//
// The child counts of every item come from seven grouped count queries run once per
// connection and per ClearCache; each parent's list is read once, with the parent's id bound
// as "param1", and served from the cache until ClearCache. SQLite project files (".qtl",
// ".qtlx") are not read this way. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "trees/picking/dbconnection.h"
#include "trees/picking/projectitem.h"

namespace dorvane {

using BrowserItems = std::vector<std::shared_ptr<const CProjectBrowserItem>>;

class CAccesser {
 public:
  using Opener = std::function<std::unique_ptr<DbConnection>(const std::string& connectionString)>;
  // opener: opens a connection string (default OpenRepositoryConnection); resolver: the
  // handles that browser items answer for GetTLAID.
  explicit CAccesser(Opener opener = {}, ReferenceResolver resolver = {});
  virtual ~CAccesser();

  // Opens the connection the project string names, loads the counts and finds the product
  // root; false (with a log line when a connection failed) when the reader cannot be used.
  bool SetRepositoryString(const std::string& projectString);
  // The children of a package (object type 5) or an element; null without connection or on
  // a failed query (nothing is cached then).
  std::shared_ptr<const BrowserItems> GetChildItems(int32_t objectType, int32_t parentId);
  // Forgets every cached list and reloads the counts.
  bool ClearCache();

  // The connection string of a Jet project file, its path quoted as one value.
  static std::string JetConnectionString(const std::string& path);
  // The connection string inside a server project string; empty for a project file path or
  // a server string without "Connect=". *isServer tells the two apart.
  static std::string ServerConnectionString(const std::string& projectString, bool* isServer);
  static bool IsSqliteProject(const std::string& projectString);

  const std::string& ProductRootGuid() const { return m_strRootGuid; }
  bool HasConnection() const { return m_connection != nullptr; }

 private:
  using CountMap = std::map<int32_t, int32_t>;
  using ItemCache = std::map<int32_t, std::shared_ptr<const BrowserItems>>;

  bool LoadChildCounts();
  void LoadCountMap(CountMap& map, const char* sql);
  void FreeItemCache(ItemCache& cache) { cache.clear(); }
  void GetPackageItems(int32_t packageId, BrowserItems& out);
  void GetDiagramItems(int32_t packageId, int32_t elementId, BrowserItems& out);
  void GetElementItems(int32_t packageId, int32_t elementId, BrowserItems& out);
  void GetAttributeItems(int32_t elementId, BrowserItems& out);
  void GetOperationItems(int32_t elementId, BrowserItems& out);
  void GetFeatureItems(const char* sql, const char* elementType, int32_t objectType, int32_t elementId,
                       BrowserItems& out);
  std::string FindRootPackageGuid();
  static int32_t CountAt(const CountMap& map, int32_t key);
  std::shared_ptr<CProjectBrowserItem> NewItem() const;

  Opener m_opener;
  std::shared_ptr<const ReferenceResolver> m_resolver;
  std::unique_ptr<DbConnection> m_connection;
  CountMap m_packagesOfPackage, m_diagramsOfPackage, m_elementsOfPackage, m_elementsOfElement,
      m_diagramsOfElement, m_attributesOfElement, m_operationsOfElement;
  ItemCache m_packageItems, m_elementItems;
  std::string m_strRootGuid;
};

}  // namespace dorvane
