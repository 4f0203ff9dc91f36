// Attribute values as numbers and orders: level names, the leading integer of a text, the
// variables of computed attributes and the sort order of two texts of one attribute.
//
// Shared by the lists (sorting, computed columns), the editor's pages and the attribute trees.
// The level table is the process's, filled on first use from the central data object's level
// names and never changed afterwards. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/columns/calc.h"
#include "platform/com/unknown.h"

namespace tessaly {
struct _Requirement;
}

namespace dorvane {

class CDorvaneData;
class DorvaneSession;

// Sort kinds of CompareAttributeValues: stored in attribute items and list columns.
namespace sortkind {
inline constexpr int32_t kByAttribute = 0;
inline constexpr int32_t kText = 1;
inline constexpr int32_t kInteger = 2;
inline constexpr int32_t kLevel = 4;
inline constexpr int32_t kDateTime = 16;
inline constexpr int32_t kDecimal = 64;
inline constexpr int32_t kListOrder = 0x4000;  // plus 180 status, 218 type, 652 category
}  // namespace sortkind

// What the functions read of the program: the central data object's lists and column set and
// the session's user-defined attributes and options.
struct AttributeValueSources {
  const CDorvaneData* data = nullptr;
  const DorvaneSession* session = nullptr;
};

// 0 for a text outside the level table (the empty text included).
int GetLevelValue(const AttributeValueSources& sources, std::string_view text);
// The signed integer of the first run of digits; negative when '-' stands directly before it.
// A run beyond the 32-bit range saturates.
int32_t ParseLeadingInteger(std::string_view text);
// The integer the C library reads from the text (leading blanks, a sign, digits; 0 without
// digits), saturated at the 32-bit range.
int32_t ReadInteger32(std::string_view text);
// Never null; empty without a requirement. Data-layer failures raise DataCallError.
std::unique_ptr<CalcValues> GetPriorityValueVariables(const AttributeValueSources& sources,
                                                      tessaly::_Requirement* requirement);
void AddCalculatedUserAttributes(const AttributeValueSources& sources, CalcValues& table);
// The sort kind an attribute sorts by when asked with kind 0; other kinds unchanged.
int32_t ResolveSortKind(const AttributeValueSources& sources, int32_t id, int32_t kind);
// Negative, 0 or positive as a sorts before, with or after b.
int CompareAttributeValues(const AttributeValueSources& sources, int32_t id, std::string_view a,
                           std::string_view b, int32_t kind);

// One attribute text read once for sorting. Two keys made for the same attribute and kind
// compare as CompareAttributeValues compares their texts (which is defined through them), so
// a sort reads each text once instead of at every comparison.
struct AttributeSortKey {
  int32_t kind = sortkind::kByAttribute;  // resolved
  bool valid = true;                      // dates: false for a text that is no date
  int64_t number = 0;                     // integer, level, whole seconds or list position
  double decimal = 0;
  std::string text;                       // text: bytes that order as UTF-16 code units

  // A sort swaps keys at every step: field by field, the text's buffers exchanged in place.
  friend void swap(AttributeSortKey& a, AttributeSortKey& b) noexcept {
    std::swap(a.kind, b.kind);
    std::swap(a.valid, b.valid);
    std::swap(a.number, b.number);
    std::swap(a.decimal, b.decimal);
    a.text.swap(b.text);
  }
};
AttributeSortKey MakeAttributeSortKey(const AttributeValueSources& sources, int32_t id, std::string_view text,
                                      int32_t kind);
// Inline: a sort calls it for every pair.
[[gnu::always_inline]] inline int CompareAttributeSortKeys(const AttributeSortKey& a, const AttributeSortKey& b) {
  auto order = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
  switch (a.kind) {
    case sortkind::kText:
      return order(a.text.compare(b.text), 0);
    case sortkind::kInteger:
    case sortkind::kDateTime:
      if (!a.valid || !b.valid) return a.valid == b.valid ? 0 : (a.valid ? -1 : 1);
      return order(a.number, b.number);
    case sortkind::kLevel:
      // Higher levels first.
      return static_cast<int>(b.number - a.number);
    case sortkind::kDecimal: {
      // The sign of the difference, as the C library's numbers compare (NaN: equal).
      const double d = a.decimal - b.decimal;
      return d > 0 ? 1 : (d < 0 ? -1 : 0);
    }
    case sortkind::kListOrder + 180:
    case sortkind::kListOrder + 218:
    case sortkind::kListOrder + 652:
      return static_cast<int>(a.number - b.number);
    default:
      return 0;
  }
}

// The leading part of a key as an unsigned number: where two prefixes of keys of one kind
// differ they order as CompareAttributeSortKeys orders the keys; equal ones tell nothing.
// Texts, integers and dates have one; false for the other kinds.
bool AttributeSortKeyPrefix(const AttributeSortKey& key, uint64_t& prefix);

// Resets the level table (tests build several projects in one process).
void ResetLevelTableForTests();

}  // namespace dorvane
