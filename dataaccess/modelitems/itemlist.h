// ItemList: the model items directly below one package item, element item or the root
// (Tessaly.ItemList), and ItemListCache, the open project's lists by parent handle.
//
// A cached list is a snapshot: it does not follow the model until the cache is reset. The
// cache lives from one Reset (every open) to the next; a close leaves it.
#pragma once

#include <string>
#include <vector>

#include "manager/errorhandler.h"
#include "tessaly/item.h"

namespace tessaly {

class ItemList final : public com::DispatchObject<ItemList, _ItemList> {
 public:
  int32_t get_MaxTpos() override { return m_MaxTpos; }
  void put_MaxTpos(int32_t value) override {
    if (value > m_MaxTpos) m_MaxTpos = value;
  }
  com::ComPtr<com::IDispatch> GetAt(int32_t index) override;
  int32_t Count() override;
  std::string GetLastError() override { return m_LastError.Text(); }
  bool Add(com::ComPtr<com::IDispatch> element) override;
  bool Initialize(int32_t parentTLAID) override;

  static const com::DispatchTable<ItemList>& Table();

 private:
  // Appends the children of the parent in the fixed order of kinds; true when the walk ended.
  bool CollectItems(int32_t handleType, int32_t toolId);

  std::vector<com::ComPtr<com::IDispatch>> m_Items;
  bool m_Initialized = false;
  int32_t m_MaxTpos = 0;
  LastError m_LastError;
};

namespace ItemListCache {

// Replaces the cache by an empty one; true.
bool Reset();
std::string GetLastError();
// The cached list of the parent (-1: the root), made on first demand; none without a cache or
// when the list cannot be made (nothing is cached then).
com::ComPtr<ItemList> GetItemList(int32_t parentTLAID);
// Adds the root's list and every package's list below it, depth first.
void CacheAllItemList();
void CacheAllItemListSub(int32_t parentTLAID);

}  // namespace ItemListCache

}  // namespace tessaly
