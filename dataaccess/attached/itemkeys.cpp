/*
 * Builds and splits the text keys under which attached items are mapped to handles. The builders
 * for tests and members go through OfEntry, so the element ID always comes first.
 */
#include "attached/itemkeys.h"

#include "idmap/idfuctory.h"
#include "refdata/splittext.h"

namespace tessaly::ItemKeys {

namespace {
constexpr std::string_view kSeparator = "##";
}

std::string OfEntry(int32_t elementId, std::string_view text) {
  return std::to_string(elementId) + std::string(kSeparator) + std::string(text);
}

// Element 42, class 3 and name "Login" give "42##3##Login".
std::string OfTest(int32_t elementId, int32_t testClass, std::string_view name) {
  return OfEntry(elementId, std::to_string(testClass) + std::string(kSeparator) + std::string(name));
}

std::string OfMember(int32_t elementId, std::string_view name, std::string_view role) {
  return OfEntry(elementId, std::string(name) + std::string(kSeparator) + std::string(role));
}

TLAID Requirement(int32_t elementId) { return IDFuctory::NewTLAID(TypeRequirement, elementId); }

int32_t NumberOf(TLAID tlaid) { return IDFuctory::GetTLID(tlaid).ToInt32(); }

std::vector<std::string> Pieces(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  for (std::string_view piece : SplitText(text, separator)) pieces.emplace_back(piece);
  return pieces;
}

// Reads a key back by position: "42##3##Login" gives "42", "3", "Login". A name that itself holds
// "##" yields extra pieces.
std::vector<std::string> FieldsOf(TLAID tlaid) { return Pieces(IDFuctory::GetTLID(tlaid).ToString(), kSeparator); }

}  // namespace tessaly::ItemKeys
