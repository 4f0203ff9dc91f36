// In-memory tree of one hive: keys and values kept sorted by name without case, so lookups,
// enumeration and the file all share one order.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/registry.h"

namespace valdo::win::hive {

// <0, 0, >0 as strcmp, ASCII letters folded.
int CompareNoCase(std::string_view a, std::string_view b);

// "A\\B\\\\C\\" -> {"A", "B", "C"}: empty parts are dropped.
std::vector<std::string_view> SplitKeyPath(std::string_view path);

struct Key {
  std::string name;  // spelling of the first write
  std::vector<std::pair<std::string, RegistryValue>> values;
  std::vector<Key> subkeys;

  const Key* FindSubKey(std::string_view sub) const;
  Key* FindSubKey(std::string_view sub);
  Key& SubKey(std::string_view sub);  // found or inserted
  bool EraseSubKey(std::string_view sub);

  const RegistryValue* FindValue(std::string_view valueName) const;
  void SetValue(std::string_view valueName, const RegistryValue& value);
  bool EraseValue(std::string_view valueName);

  bool Empty() const { return values.empty() && subkeys.empty(); }
};

const Key* FindKey(const Key& root, std::string_view path);
Key* FindKey(Key& root, std::string_view path);
Key& CreateKey(Key& root, std::string_view path);

}  // namespace valdo::win::hive
