/*
 * Keeps tag texts by name in a vector, with a hash index beside it once there are enough names,
 * and moves such texts into and out of the tool's tagged values. Find, Set and Remove all go
 * through Position, which asks the index when there is one and otherwise scans. When a list is
 * stored, each entry is paired with a found or added tool tag and filled by the memo rule, and one
 * UpdateAll sends them together.
 */
#include "package/tagcache.h"

#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "platform/text/utf.h"

namespace tessaly {

// Gives the entry count when the name is absent, which Set uses as the place of the new entry.
size_t TagCache::Position(std::string_view name) const {
  if (!index_.empty()) {
    auto it = index_.find(name);
    return it == index_.end() ? entries_.size() : it->second;
  }
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].first == name) return i;
  return entries_.size();
}

void TagCache::Reindex() {
  index_.clear();
  // Below 24 entries the index stays empty, which is how Position knows to scan.
  if (entries_.size() < kIndexFrom) return;
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

const std::string* TagCache::Find(std::string_view name) const {
  size_t at = Position(name);
  return at == entries_.size() ? nullptr : &entries_[at].second;
}

void TagCache::Set(std::string name, std::string text) {
  size_t at = Position(name);
  if (at != entries_.size()) {
    entries_[at].second = std::move(text);
    return;
  }
  // Runs before the move below, which takes name away; at is the position the new entry is about
  // to take.
  if (!index_.empty()) index_.emplace(name, at);
  entries_.emplace_back(std::move(name), std::move(text));
  // The 24th entry builds the index for all; from the 25th on the line above adds to it.
  if (index_.empty() && entries_.size() == kIndexFrom) Reindex();
}

void TagCache::Remove(const std::string& name) {
  size_t at = Position(name);
  if (at == entries_.size()) return;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  // The entries behind the erased one have moved down by one, so their indexed positions are
  // stale.
  Reindex();
}

namespace {

// The text into the tagged value by the memo rule, not saved yet.
void PutToolTagText(valdo::modeltool::ITaggedValue& tag, const std::string& text, bool memo) {
  // Lengths count characters as the tool's text columns do, not UTF-8 bytes.
  if (!memo && valdo::text::Utf8ToUtf16(text).size() <= kMaxTagValueLength) {
    tag.put_Value(text);
  } else {
    tag.put_Value(kMemoMarker);
    tag.put_Notes(text);
  }
}

}  // namespace

void StoreToolTagText(valdo::modeltool::ITaggedValue& tag, const std::string& text, bool memo) {
  PutToolTagText(tag, text, memo);
  tag.Update();
}

std::string ReadToolTagText(valdo::modeltool::ITaggedValue& tag, bool memo) {
  std::string value = tag.get_Value();
  return memo || value == kMemoMarker ? tag.get_Notes() : value;
}

valdo::com::ComPtr<valdo::modeltool::ITaggedValue> FindOrAddToolTag(valdo::modeltool::ICollection& values,
                                                                    const std::string& name) {
  using valdo::modeltool::ITaggedValue;
  valdo::com::ComPtr<ITaggedValue> tag;
  try {
    tag = values.GetByName(name).As<ITaggedValue>();
  } catch (const valdo::com::Error&) {
    tag.Reset();  // a failing lookup counts as not found
  }
  if (!tag) tag = values.AddNew(name, "TaggedValue").As<ITaggedValue>();
  return tag;
}

void StoreToolTags(valdo::modeltool::ICollection& values,
                   const std::vector<std::pair<std::string, std::string>>& entries,
                   bool (*memo)(const std::string& name)) {
  values.Refresh();
  std::vector<valdo::com::ComPtr<valdo::com::IDispatch>> tags;
  tags.reserve(entries.size());
  for (const auto& entry : entries) {
    valdo::com::ComPtr<valdo::modeltool::ITaggedValue> tag = FindOrAddToolTag(values, entry.first);
    PutToolTagText(*tag, entry.second, memo(entry.first));
    tags.push_back(tag.As<valdo::com::IDispatch>());
  }
  values.UpdateAll(tags);
}

}  // namespace tessaly
