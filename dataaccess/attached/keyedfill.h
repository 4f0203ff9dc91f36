// Filling a list whose items have handles keyed by their entry (tests, assignments, files):
// for each entry of the collection, in order, the handle of its key; the item registered under
// it is reused unchanged, otherwise a new item is filled from the entry and registered.
// keyOf answers no key for an entry of another kind, which is passed over. Errors reach the
// caller.
#pragma once

#include <optional>
#include <string>

#include "attached/slotlist.h"
#include "attached/toolobjects.h"
#include "idmap/idfuctory.h"

namespace tessaly {

template <class Item, class KeyOf>
void FillByHandles(SlotList<Item>& slots, valdo::modeltool::ICollection& collection, int32_t elementId,
                   int32_t objectType, KeyOf&& keyOf) {
  slots.Clear();
  for (int32_t i = 0; i < collection.get_Count(); ++i) {
    valdo::com::ComPtr<valdo::com::IDispatch> entry = ToolObject::EntryAt(collection, i);
    std::optional<std::string> key = keyOf(entry.Get());
    if (!key) continue;
    slots.Append(RegisteredOrMade<Item>(IDFuctory::NewTLAID(objectType, *key), [&] {
      auto item = valdo::com::MakeCom<Item>();
      item->SetAttributes(entry, elementId);
      return item;
    }));
  }
}

// A new entry of the element's collection and its item, appended; the item is filled from the
// entry and registered only by its first Update.
template <class Item>
valdo::com::ComPtr<Item> AppendNewEntry(SlotList<Item>& slots, valdo::modeltool::ICollection& collection,
                                        int32_t elementId, const std::string& name, const std::string& type) {
  auto item = valdo::com::MakeCom<Item>();
  slots.Append(item);
  valdo::com::ComPtr<valdo::com::IDispatch> entry = collection.AddNew(name, type);
  if (!entry) throw valdo::com::Error(valdo::com::E_FAIL, "The tool made no entry");
  item->SetAttributes(entry, elementId);
  return item;
}

}  // namespace tessaly
