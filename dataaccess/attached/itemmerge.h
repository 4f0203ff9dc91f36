// The merge of an attached item's save with the entry as stored: the values the item's user
// changed since the item was read are written, the others as another user left them
// (package/readstate.h). The entries of tests and resource assignments are reached by member
// name (toolobjects.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "package/readstate.h"
#include "platform/com/dispatch.h"
#include "modeltool/collection.h"

namespace tessaly {

// One value of an item: the tool's member, and the item's own copy of it.
struct ItemValue {
  std::string_view member;
  std::variant<std::string*, int32_t*, double*> own;
  bool optional = false;  // a member the tool may not keep (ToolObject::Optional*)
};

std::vector<Fingerprint> ItemPrints(const std::vector<ItemValue>& values);

// The entry of the collection, refreshed, whose key (keyOf) is key; none when no stored entry
// has it (a new item, or one another user removed).
valdo::com::ComPtr<valdo::com::IDispatch> StoredEntry(valdo::modeltool::ICollection& entries, const std::string& key,
                                                      const std::function<std::string(valdo::com::IDispatch*)>& keyOf);

// Takes into the item's values what another user stored since the read and the item's user
// left alone.
void MergeItem(const std::vector<ItemValue>& values, valdo::com::IDispatch& stored, const ReadState& read);

}  // namespace tessaly
