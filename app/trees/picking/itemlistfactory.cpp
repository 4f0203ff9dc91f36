/*
 * Hands out the children of a parent as a ProjectItemList from one of two process-wide factories.
 * ItemListFactoryFor tries the browser factory, which reads through a CAccesser, and falls back to
 * the data-layer factory, which keeps COM lists in a static map by parent id. Both factories
 * ignore a change of project while they hold data, so ReleaseItemListFactories has to run between
 * two projects. It deletes the browser factory but only empties the data-layer one.
 */
#include "trees/picking/itemlistfactory.h"

#include <stdexcept>

#include "data/dorvanedata.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace {

constexpr int kMsgErrorOccurred = 287;  // "Error occurred.(%s)"

// Wraps a COM list and makes a new CProjectItem on each GetAt, so two calls for the same index
// give different handles.
class DataLayerList : public ProjectItemList {
 public:
  explicit DataLayerList(valdo::com::ComPtr<tessaly::_ItemList> list) : m_list(std::move(list)) {}
  int32_t GetCount() const override { return m_list->Count(); }
  ProjectItemHandle GetAt(int32_t index) const override {
    valdo::com::ComPtr<valdo::com::IDispatch> element = m_list->GetAt(index);
    if (!element) return nullptr;
    return std::make_shared<CProjectItem>(element.As<tessaly::_Item>());
  }

 private:
  valdo::com::ComPtr<tessaly::_ItemList> m_list;
};

// Shares ownership of the reader's cached vector, so a list in use stays valid when ClearCache
// drops the cache entry.
class BrowserList : public ProjectItemList {
 public:
  explicit BrowserList(std::shared_ptr<const BrowserItems> items) : m_items(std::move(items)) {}
  int32_t GetCount() const override { return static_cast<int32_t>(m_items->size()); }
  ProjectItemHandle GetAt(int32_t index) const override {
    if (index < 0 || index >= GetCount()) throw std::out_of_range("CProjectBrowserItemList::GetAt");
    return (*m_items)[static_cast<size_t>(index)];
  }

 private:
  std::shared_ptr<const BrowserItems> m_items;
};

void ReportClearFailure(const char* who, const std::string& error) {
  std::string message = ResourceString(kMsgErrorOccurred);
  // The placeholder is replaced by hand, once: the error "timeout" gives "Error
  // occurred.(timeout)". A text without "%s" is shown unchanged.
  if (size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, error);
  TraceLog("%s %s", who, message.c_str());
  ShowMessageBox(message);
}

CProjectItemListFactory* g_dataLayerFactory = nullptr;
CProjectBrowserItemListFactory* g_browserFactory = nullptr;

}  // namespace

// The functions hold data by reference, so it must outlive every factory that keeps this source.
// openConnection stays empty, which leaves CAccesser its default opener.
ItemListSource SourceOf(CDorvaneData& data) {
  ItemListSource s;
  s.getItemList = [&data](int32_t parent) { return data.GetItemList(parent); };
  s.clearItemList = [&data](bool cacheFlag) { return data.ClearItemList(cacheFlag); };
  s.refreshIDCache = [&data] { return data.RefreshIDCache(); };
  s.lastError = [&data] { return data.GetLastError(); };
  s.referenceItemTLAID = [&data](int32_t type, int32_t id) { return data.GetReferenceItemTLAID(type, id); };
  return s;
}

std::map<int32_t, valdo::com::ComPtr<tessaly::_ItemList>>& CProjectItemListFactory::Cache() {
  static std::map<int32_t, valdo::com::ComPtr<tessaly::_ItemList>> cache;
  return cache;
}

CProjectItemListFactory::CProjectItemListFactory(ItemListSource source) : m_source(std::move(source)) {
  // The map is shared by the whole process and this is also the base constructor of the browser
  // factory, so making either factory empties it.
  Cache().clear();
}

CProjectItemListFactory::~CProjectItemListFactory() = default;

// A new source does not empty the cache: lists read through the old one are served until
// ClearCache or Release.
CProjectItemListFactory& CProjectItemListFactory::GetInstance(ItemListSource source) {
  if (!g_dataLayerFactory)
    g_dataLayerFactory = new CProjectItemListFactory(std::move(source));
  else
    g_dataLayerFactory->m_source = std::move(source);
  return *g_dataLayerFactory;
}

// The object type is ignored; the parent id alone is the key, with -1 for the top passed on as it
// is. A null list is not cached, so the next call asks the source again.
std::unique_ptr<ProjectItemList> CProjectItemListFactory::GetList(int32_t, int32_t parentId) {
  auto& cache = Cache();
  auto it = cache.find(parentId);
  if (it == cache.end()) {
    valdo::com::ComPtr<tessaly::_ItemList> list = m_source.getItemList ? m_source.getItemList(parentId) : nullptr;
    if (!list) return nullptr;
    it = cache.emplace(parentId, std::move(list)).first;
  }
  return std::make_unique<DataLayerList>(it->second);
}

bool CProjectItemListFactory::ClearCache() {
  Cache().clear();
  // The map is already empty here, even if the source then fails. A source without clearItemList
  // counts as success.
  if (!m_source.clearItemList || m_source.clearItemList(false)) return true;
  ReportClearFailure("CProjectItemListFactory::ClearCache", m_source.lastError ? m_source.lastError() : "");
  return false;
}

void CProjectItemListFactory::Release() {
  // At project close the data layer drops its own lists with the project: nothing to report.
  Cache().clear();
  if (m_source.clearItemList) m_source.clearItemList(false);
}

CProjectBrowserItemListFactory::CProjectBrowserItemListFactory(ItemListSource source)
    : CProjectItemListFactory(std::move(source)) {}

CProjectBrowserItemListFactory::~CProjectBrowserItemListFactory() = default;

CProjectBrowserItemListFactory* CProjectBrowserItemListFactory::FindInstance() { return g_browserFactory; }

CProjectBrowserItemListFactory* CProjectBrowserItemListFactory::GetInstance(const std::string& projectString,
                                                                            ItemListSource source) {
  // An existing factory is returned without a look at projectString or source.
  if (g_browserFactory) return g_browserFactory;
  g_browserFactory = new CProjectBrowserItemListFactory(source);
  auto accesser = std::make_unique<CAccesser>(source.openConnection, source.referenceItemTLAID);
  // The reader is kept only when it could be set up, so IsUsable needs to test no more than the
  // pointer.
  if (accesser->SetRepositoryString(projectString)) g_browserFactory->m_accesser = std::move(accesser);
  if (!g_browserFactory->IsUsable()) {
    // Release also resets the global pointer, so the next call tries the connection again instead
    // of returning a deleted object.
    g_browserFactory->Release();
    return nullptr;
  }
  return g_browserFactory;
}

std::unique_ptr<ProjectItemList> CProjectBrowserItemListFactory::GetList(int32_t objectType, int32_t parentId) {
  if (!m_accesser) return nullptr;
  // Callers name the top of the tree -1, while the reader's queries take 0 as its parent id.
  std::shared_ptr<const BrowserItems> items = m_accesser->GetChildItems(objectType, parentId == -1 ? 0 : parentId);
  if (!items) return nullptr;
  return std::make_unique<BrowserList>(std::move(items));
}

bool CProjectBrowserItemListFactory::ClearCache() {
  if (m_accesser) m_accesser->ClearCache();
  if (!m_source.refreshIDCache || m_source.refreshIDCache()) return true;
  ReportClearFailure("CProjectBrowserItemListFactory::ClearCache", m_source.lastError ? m_source.lastError() : "");
  return false;
}

void CProjectBrowserItemListFactory::Release() {
  if (g_browserFactory == this) g_browserFactory = nullptr;
  // Pointers and references to this factory, including one from ItemListFactoryFor, are invalid
  // from here on.
  delete this;
}

CProjectItemListFactory& ItemListFactoryFor(const std::string& projectString, ItemListSource source) {
  // The source is copied for this attempt because the fallback below still needs it.
  if (CProjectBrowserItemListFactory* browser = CProjectBrowserItemListFactory::GetInstance(projectString, source))
    return *browser;
  return CProjectItemListFactory::GetInstance(std::move(source));
}

void ReleaseItemListFactories() {
  if (CProjectBrowserItemListFactory* browser = CProjectBrowserItemListFactory::FindInstance()) browser->Release();
  if (g_dataLayerFactory) g_dataLayerFactory->Release();
}

}  // namespace dorvane
