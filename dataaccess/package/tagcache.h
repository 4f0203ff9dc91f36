// The tag cache of a package or requirement: tagged-value name (compared exactly) to text, in
// the order the names were first stored, which is the order a save writes them in; and the
// memo rule by which a text reaches the tool's tagged value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace valdo::com {
template <class T>
class ComPtr;
}
namespace valdo::modeltool {
struct ICollection;
struct ITaggedValue;
}

namespace tessaly {

class TagCache {
 public:
  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  // The text, or null when the name is not cached.
  const std::string* Find(std::string_view name) const;
  // Adds the name at the end or replaces its text in place.
  void Set(std::string name, std::string text);
  // Room for this many tags, so that a cache filled from rows whose count is known grows once.
  void Reserve(size_t count) { entries_.reserve(count); }
  void Remove(const std::string& name);
  const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

 private:
  // A few tags are searched faster than hashed, and a hundred thousand requirements each
  // with a hash table of its tags cost more memory than their texts; the index is built
  // only for many tags.
  static constexpr size_t kIndexFrom = 24;
  size_t Position(std::string_view name) const;
  void Reindex();
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::vector<std::pair<std::string, std::string>> entries_;
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> index_;
};

// The stored marker of a text kept in the notes.
inline constexpr const char* kMemoMarker = "<memo>";
// A longer text goes to the notes (memo form).
inline constexpr size_t kMaxTagValueLength = 128;

// Writes text into the tool's tagged value, as the value or, in memo form (memo, or longer
// than 128 characters), as the value "<memo>" with the text in the notes; then saves it.
void StoreToolTagText(valdo::modeltool::ITaggedValue& tag, const std::string& text, bool memo);
// The text a stored tagged value stands for: its notes when the value is "<memo>" or memo.
std::string ReadToolTagText(valdo::modeltool::ITaggedValue& tag, bool memo);

// The collection's tagged value of the name, or a new one with that name (a failing lookup
// counts as not found).
valdo::com::ComPtr<valdo::modeltool::ITaggedValue> FindOrAddToolTag(valdo::modeltool::ICollection& values,
                                                                    const std::string& name);
// Refreshes the collection and stores every entry's text into the tagged value of its name
// (FindOrAddToolTag), in the entries' order, memo(name) choosing the memo form. Every name is
// looked up before the first write, and the writes are one (the collection's UpdateAll): on a
// server the lookups are answered by the one read of the refresh, and the writes go with one
// commit, none of them stored when one fails; on a file too they commit once, and a failure
// keeps those before it.
void StoreToolTags(valdo::modeltool::ICollection& values,
                   const std::vector<std::pair<std::string, std::string>>& entries,
                   bool (*memo)(const std::string& name));

}  // namespace tessaly
