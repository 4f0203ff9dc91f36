// Item lists and their factories: the children of one parent as project items, from the data
// layer (CProjectItemListFactory) or from the direct reader (CProjectBrowserItemListFactory).
// Callers take the browser factory when GetInstance gives one and the data-layer factory
// otherwise. Both are process-wide singletons that cache what they read until ClearCache;
// at project close the frame releases both (ReleaseItemListFactories).
//
// The data layer is reached through ItemListSource, filled from the central data object
// (SourceOf); every handed-out item is a shared handle, so lists may go while items stay.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/com/unknown.h"
#include "tessaly/item.h"
#include "trees/picking/accesser.h"
#include "trees/picking/projectitem.h"

namespace dorvane {

class CDorvaneData;

// What the factories use of the central data object.
struct ItemListSource {
  std::function<valdo::com::ComPtr<tessaly::_ItemList>(int32_t parent)> getItemList;
  std::function<bool(bool cacheFlag)> clearItemList;
  std::function<bool()> refreshIDCache;
  std::function<std::string()> lastError;
  ReferenceResolver referenceItemTLAID;
  // Opens the direct reader's connections (default OpenRepositoryConnection).
  CAccesser::Opener openConnection;
};
ItemListSource SourceOf(CDorvaneData& data);

class ProjectItemList {
 public:
  virtual ~ProjectItemList() = default;
  virtual int32_t GetCount() const = 0;
  // 0 <= index < GetCount(); std::out_of_range outside (browser lists), null for a data-layer
  // entry that is no item.
  virtual ProjectItemHandle GetAt(int32_t index) const = 0;
};

class CProjectItemListFactory {
 public:
  // The data-layer factory, made on first use; source replaces the one it reads through.
  static CProjectItemListFactory& GetInstance(ItemListSource source);
  virtual ~CProjectItemListFactory();

  // Drops what was read; false (after telling the user) when the source failed to clear.
  virtual bool ClearCache();
  // The children of the parent (objectType and GetItemID of the parent; 5 and -1 for the top).
  virtual std::unique_ptr<ProjectItemList> GetList(int32_t objectType, int32_t parentId);
  virtual bool IsUsable() const { return true; }
  // Ends the use for the project: the caches are emptied (without a message).
  virtual void Release();

 protected:
  explicit CProjectItemListFactory(ItemListSource source);
  ItemListSource m_source;

 private:
  // The data layer's lists by parent, one per process as the platform's class-wide map.
  static std::map<int32_t, valdo::com::ComPtr<tessaly::_ItemList>>& Cache();
};

class CProjectBrowserItemListFactory : public CProjectItemListFactory {
 public:
  // The browser factory of the open project, or null when the project is not read directly
  // (a SQLite project, a server string without "Connect=", a connection that fails).
  static CProjectBrowserItemListFactory* GetInstance(const std::string& projectString, ItemListSource source);
  // The singleton if it exists; never makes one.
  static CProjectBrowserItemListFactory* FindInstance();
  ~CProjectBrowserItemListFactory() override;

  bool ClearCache() override;
  std::unique_ptr<ProjectItemList> GetList(int32_t objectType, int32_t parentId) override;
  bool IsUsable() const override { return m_accesser != nullptr; }
  // Ends the factory: the singleton is deleted.
  void Release() override;

 private:
  explicit CProjectBrowserItemListFactory(ItemListSource source);
  std::unique_ptr<CAccesser> m_accesser;
};

// The factory a picking tree uses for the project: browser first, else the data layer.
CProjectItemListFactory& ItemListFactoryFor(const std::string& projectString, ItemListSource source);
// At project close: the browser factory if there is one, then the data-layer factory.
void ReleaseItemListFactories();

}  // namespace dorvane
