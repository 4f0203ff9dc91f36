// The merge of an attached item's save with the entry as stored: the values the item's user
// changed since the item was read are written, the others as another user left them
// (package/readstate.h). The entries of tests and resource assignments are reached by member
// name (toolobjects.h).
#pragma once

#include <cstdint>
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

// The stored entry of the collection, refreshed, that is the entry the item holds (the same
// value of the tool's identity member); none for an entry not stored yet, or one another user
// removed.
valdo::com::ComPtr<valdo::com::IDispatch> StoredEntry(valdo::modeltool::ICollection& entries,
                                                      valdo::com::IDispatch& own, std::string_view identity);

// Takes into the item's values what another user stored since the read and the item's user
// left alone.
void MergeItem(const std::vector<ItemValue>& values, valdo::com::IDispatch& stored, const ReadState& read);

}  // namespace tessaly
