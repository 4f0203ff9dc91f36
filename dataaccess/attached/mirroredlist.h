// The lists that mirror one collection of the tool's project without handles (the people and
// the glossary): every read makes new items, slot i holding entry i of the refreshed
// collection. Item needs SetAttributes(IDispatch entry). Errors reach the caller.
#pragma once

#include <string>

#include "attached/slotlist.h"
#include "attached/toolobjects.h"

namespace tessaly {

template <class Item>
void FillFromCollection(SlotList<Item>& slots, valdo::modeltool::ICollection& collection) {
  collection.Refresh();
  const int32_t count = collection.get_Count();
  slots.Clear();
  slots.Resize(count);
  for (int32_t i = 0; i < count; ++i) {
    auto item = valdo::com::MakeCom<Item>();
    item->SetAttributes(ToolObject::EntryAt(collection, i));
    slots.Put(i, item);
  }
}

// A new entry of that name (stored by the item's Update) and its item, appended.
template <class Item>
valdo::com::ComPtr<Item> AddEntry(SlotList<Item>& slots, valdo::modeltool::ICollection& collection,
                                  const std::string& name) {
  auto item = valdo::com::MakeCom<Item>();
  slots.Append(item);
  valdo::com::ComPtr<valdo::com::IDispatch> entry = collection.AddNew(name, "");
  if (!entry) throw valdo::com::Error(valdo::com::E_FAIL, "The tool made no entry");
  item->SetAttributes(entry);
  return item;
}

}  // namespace tessaly
