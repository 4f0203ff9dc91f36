/*
 * Answers category, type and stereotype lookups from the open project's reference data. The two
 * list and text parsers split their input with SplitTrimmed, pick the deciding entry and map it
 * through TypeOfStereotype, directly or by way of GetTypeNameByStereotype. An empty mapping counts
 * as unmapped throughout, and the name lookups catch exceptions and answer a fallback text.
 */
#include "manager/referencetexts.h"

#include <vector>

#include "manager/globalvariables.h"
#include "manager/referencedata.h"
#include "platform/text/utf.h"

namespace tessaly::GlobalFunctions {

namespace {

// Borrowed from the shared_ptr in Globals(), so the pointer is fetched anew in each lookup and not
// kept.
const ReferenceData* Data() { return Globals().ProjectReferenceData.get(); }

std::string TypeOfStereotype(const std::string& stereotype) {
  const ReferenceData* data = Data();
  return data ? data->TypeOfStereotype(stereotype) : std::string();
}

std::string Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Split at the delimiter; an empty text has no entries.
std::vector<std::string> SplitTrimmed(std::string_view text, char delimiter) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  // Empty pieces are kept: "a;" gives "a" and "", which GetTypeNameFromStereotypeText counts on.
  size_t start = 0;
  for (;;) {
    size_t at = text.find(delimiter, start);
    parts.push_back(Trim(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

valdo::com::ComPtr<valdo::com::IDispatch> FindRequirementCategory(std::string_view name, std::string_view objectType,
                                                                  bool fallBackToFirst) {
  const ReferenceData* data = Data();
  if (!data) return {};
  const std::vector<CategoryEntry>& categories = data->Categories();
  // Names are tried over the whole list before types, so a later category with the right name wins
  // over an earlier one with the right type.
  if (!name.empty())
    for (const CategoryEntry& c : categories)
      if (c.name == name) return c.object;
  if (!objectType.empty())
    for (const CategoryEntry& c : categories)
      if (c.objectType == objectType) return c.object;
  if (fallBackToFirst && !categories.empty()) return categories.front().object;
  return {};
}

std::string GetStereotypeByTypeName(const std::string& typeName) {
  try {
    const ReferenceData* data = Data();
    std::string mapped = data ? data->StereotypeOfType(typeName) : std::string();
    return mapped.empty() ? typeName : mapped;
  } catch (...) {
    return typeName;
  }
}

std::string GetTypeNameByStereotype(const std::string& stereotype) {
  try {
    std::string mapped = TypeOfStereotype(stereotype);
    return mapped.empty() ? stereotype : mapped;
  } catch (...) {
    return stereotype;
  }
}

std::string GetTypeNameFromStereotypeList(const std::string& list, std::string_view skip,
                                          const std::string& qualified) {
  try {
    std::vector<std::string> entries = SplitTrimmed(list, ',');
    for (const std::string& entry : entries)
      if (!valdo::text::EqualsNoCase(entry, skip)) return GetTypeNameByStereotype(entry);
    // Reached only when the list is empty or each entry equals skip. An empty mapping here moves
    // on to the last entry, whose own name is the answer if it is unmapped too.
    std::string mapped = TypeOfStereotype(qualified);
    if (!mapped.empty()) return mapped;
    return GetTypeNameByStereotype(entries.empty() ? std::string() : entries.back());
  } catch (...) {
    return list;
  }
}

std::string GetTypeNameFromStereotypeText(const std::string& text) {
  try {
    std::vector<std::string> entries = SplitTrimmed(text, ';');
    std::string current;
    for (const std::string& entry : entries) {
      // A name waits in current until the next entry shows whether it is qualified. In
      // "Name=x;FQName=P::x;" the second entry clears it; in "Name=x;@ENDSTEREO;" the second entry
      // finds it still set, and x decides.
      if (StartsWith(entry, "Name=")) {
        current = entry.substr(5);
      } else if (StartsWith(entry, "FQName=") || entry.find("::") != std::string::npos) {
        current.clear();
      } else if (!current.empty()) {
        return GetTypeNameByStereotype(current);
      }
    }
    // Walks backwards from the entry before the last, since a closing ";" leaves an empty last
    // one. "@STEREO;Name=x;FQName=P::x;@ENDSTEREO;" has 5 entries: i starts at 3 and reaches
    // "P::x" at 2. Testing before the decrement keeps the unsigned index from wrapping.
    for (size_t i = entries.size() >= 2 ? entries.size() - 1 : 0; i-- > 0;) {
      const std::string& entry = entries[i];
      std::string mapped;
      if (StartsWith(entry, "FQName="))
        mapped = TypeOfStereotype(entry.substr(7));
      else if (entry.find("::") != std::string::npos)
        mapped = TypeOfStereotype(entry);
      if (!mapped.empty()) return mapped;
    }
    return {};
  } catch (...) {
    return {};
  }
}

}  // namespace tessaly::GlobalFunctions
