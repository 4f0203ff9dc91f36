/*
 * Implements the key tree on vectors sorted by name without regard to case. Lookups, insertions
 * and removals share one binary search, and an insertion goes where that search ended, which keeps
 * the order the next search relies on. Code that fills the vectors directly must keep that order
 * too.
 */
#include "hive_key.h"

#include <algorithm>

namespace valdo::win::hive {

namespace {

// Folds ASCII letters only; other bytes, including those of multi-byte UTF-8 characters, compare
// by their unsigned value.
unsigned char Fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

template <typename Vec, typename NameOf>
auto LowerBound(Vec& v, std::string_view name, NameOf nameOf) {
  return std::lower_bound(v.begin(), v.end(), name, [&](const auto& item, std::string_view n) {
    return CompareNoCase(nameOf(item), n) < 0;
  });
}

const std::string& KeyName(const Key& k) { return k.name; }
const std::string& ValueName(const std::pair<std::string, RegistryValue>& v) { return v.first; }

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // When one name is a prefix of the other, the shorter sorts first: "ab" comes before "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::vector<std::string_view> SplitKeyPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The parts are views into path, which must outlive them. An empty path runs the loop once and
  // yields no parts.
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

const Key* Key::FindSubKey(std::string_view sub) const {
  auto it = LowerBound(subkeys, sub, KeyName);
  return (it != subkeys.end() && CompareNoCase(it->name, sub) == 0) ? &*it : nullptr;
}

Key* Key::FindSubKey(std::string_view sub) {
  return const_cast<Key*>(static_cast<const Key*>(this)->FindSubKey(sub));
}

Key& Key::SubKey(std::string_view sub) {
  auto it = LowerBound(subkeys, sub, KeyName);
  if (it != subkeys.end() && CompareNoCase(it->name, sub) == 0) return *it;
  Key k;
  k.name = std::string(sub);
  // Inserting can move the sibling keys, so references and pointers into this vector must not be
  // used afterwards.
  return *subkeys.insert(it, std::move(k));
}

bool Key::EraseSubKey(std::string_view sub) {
  auto it = LowerBound(subkeys, sub, KeyName);
  if (it == subkeys.end() || CompareNoCase(it->name, sub) != 0) return false;
  subkeys.erase(it);
  return true;
}

const RegistryValue* Key::FindValue(std::string_view valueName) const {
  auto it = LowerBound(values, valueName, ValueName);
  return (it != values.end() && CompareNoCase(it->first, valueName) == 0) ? &it->second : nullptr;
}

void Key::SetValue(std::string_view valueName, const RegistryValue& value) {
  auto it = LowerBound(values, valueName, ValueName);
  // An existing entry gets new data but keeps the spelling of its name.
  if (it != values.end() && CompareNoCase(it->first, valueName) == 0)
    it->second = value;
  else
    values.insert(it, {std::string(valueName), value});
}

bool Key::EraseValue(std::string_view valueName) {
  auto it = LowerBound(values, valueName, ValueName);
  if (it == values.end() || CompareNoCase(it->first, valueName) != 0) return false;
  values.erase(it);
  return true;
}

// An empty path finds the root itself.
const Key* FindKey(const Key& root, std::string_view path) {
  const Key* k = &root;
  for (std::string_view part : SplitKeyPath(path)) {
    k = k->FindSubKey(part);
    if (!k) return nullptr;
  }
  return k;
}

Key* FindKey(Key& root, std::string_view path) {
  return const_cast<Key*>(FindKey(static_cast<const Key&>(root), path));
}

Key& CreateKey(Key& root, std::string_view path) {
  Key* k = &root;
  // Missing keys along the way are created too. An insertion moves only children of the current
  // key, so k stays valid while descending.
  for (std::string_view part : SplitKeyPath(path)) k = &k->SubKey(part);
  return *k;
}

}  // namespace valdo::win::hive
