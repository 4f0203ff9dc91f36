#include "package/tagcache.h"

#include "modeltool/element.h"
#include "platform/text/utf.h"

namespace tessaly {

const std::string* TagCache::Find(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void TagCache::Set(const std::string& name, std::string text) {
  auto [it, added] = index_.emplace(name, entries_.size());
  if (added)
    entries_.emplace_back(name, std::move(text));
  else
    entries_[it->second].second = std::move(text);
}

void TagCache::Remove(const std::string& name) {
  auto it = index_.find(name);
  if (it == index_.end()) return;
  size_t at = it->second;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  index_.erase(it);
  for (auto& [key, position] : index_)
    if (position > at) --position;
}

void StoreToolTagText(valdo::modeltool::ITaggedValue& tag, const std::string& text, bool memo) {
  // Lengths count characters as the tool's text columns do, not UTF-8 bytes.
  if (!memo && valdo::text::Utf8ToUtf16(text).size() <= kMaxTagValueLength) {
    tag.put_Value(text);
  } else {
    tag.put_Value(kMemoMarker);
    tag.put_Notes(text);
  }
  tag.Update();
}

std::string ReadToolTagText(valdo::modeltool::ITaggedValue& tag, bool memo) {
  std::string value = tag.get_Value();
  return memo || value == kMemoMarker ? tag.get_Notes() : value;
}

}  // namespace tessaly
