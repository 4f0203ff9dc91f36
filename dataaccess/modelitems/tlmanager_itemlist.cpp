// TLManager: the model-item lists.
#include "manager/tlmanager.h"
#include "modelitems/itemlist.h"

namespace tessaly {

com::ComPtr<_ItemList> TLManager::GetItemList(int32_t ParentTLAID) {
  com::ComPtr<ItemList> list = ItemListCache::GetItemList(ParentTLAID);
  if (!list) {
    last_.Set(ItemListCache::GetLastError());
    return {};
  }
  return com::ComPtr<_ItemList>(list.Get());
}

// True fills the cache but keeps lists already in it; false empties it. A full refresh therefore
// takes a call with false, then one with true.
bool TLManager::ClearItemList(bool bCacheFlag) {
  if (bCacheFlag)
    ItemListCache::CacheAllItemList();
  else
    ItemListCache::Reset();
  return true;
}

}  // namespace tessaly
