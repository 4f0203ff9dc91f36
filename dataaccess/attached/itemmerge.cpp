/*
 * Merges an item's values with its stored entry, value by value, using fingerprints taken at the
 * read.
 */
#include "attached/itemmerge.h"

#include <type_traits>

#include "attached/toolobjects.h"

namespace tessaly {

namespace com = valdo::com;
namespace tool = valdo::modeltool;

namespace {

Fingerprint PrintOf(const ItemValue& value) {
  // The variant's pointer type picks the fingerprint for text, number or date.
  return std::visit([](auto* own) { return FingerprintOf(*own); }, value.own);
}

}  // namespace

// Prints keep the order of the values; MergeItem finds them by index, so both calls need the same
// list order.
std::vector<Fingerprint> ItemPrints(const std::vector<ItemValue>& values) {
  std::vector<Fingerprint> prints;
  prints.reserve(values.size());
  for (const ItemValue& value : values) prints.push_back(PrintOf(value));
  return prints;
}

com::ComPtr<com::IDispatch> StoredEntry(tool::ICollection& entries, com::IDispatch& own, std::string_view identity) {
  // An identity of 0 marks an entry not stored yet, so no search is made.
  const int32_t id = ToolObject::OptionalLong(&own, identity);
  if (id == 0) return {};
  entries.Refresh();
  for (int32_t i = 0, n = entries.get_Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> entry = ToolObject::EntryAt(entries, i);
    if (entry && ToolObject::OptionalLong(entry.Get(), identity) == id) return entry;
  }
  return {};
}

void MergeItem(const std::vector<ItemValue>& values, com::IDispatch& stored, const ReadState& read) {
  for (size_t i = 0; i < values.size(); ++i) {
    const ItemValue& value = values[i];
    const std::string_view member = value.member;
    std::visit(
        [&](auto* own) {
          using T = std::remove_pointer_t<decltype(own)>;
          T now{};
          if constexpr (std::is_same_v<T, std::string>)
            now = value.optional ? ToolObject::OptionalText(&stored, member) : ToolObject::Text(&stored, member);
          else if constexpr (std::is_same_v<T, int32_t>)
            now = value.optional ? ToolObject::OptionalLong(&stored, member) : ToolObject::Long(&stored, member);
          else
            now = value.optional ? ToolObject::OptionalDate(&stored, member) : ToolObject::Date(&stored, member);
          // If the role was read as "Dev", the user left it and the store now holds "Lead", the
          // item takes "Lead"; had the user typed "Test", "Test" would stay.
          if (TakesStored(read, i, FingerprintOf(*own), FingerprintOf(now))) *own = std::move(now);
        },
        value.own);
  }
}

}  // namespace tessaly
