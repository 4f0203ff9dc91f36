// The cached member tree: one text that keeps the member tree's divisions and the members'
// places in display order, stored as the project option MembersTree.
//
// A list is its entries followed by "##"; a member entry is the name and "##"; a division (or
// the project node) is "#p#", its text, "##" and the list of its children. The whole text is
// the top-level list. The format has no escaping, so names it cannot hold are left out of the
// text (IsStorableName); their members are placed by their organization at every rebuild.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

struct MembersTreeEntry {
  std::string text;
  bool division = false;  // a division or the project node ("#p#")
  std::vector<MembersTreeEntry> children;
};

namespace MembersTreeText {

// The top-level list. Reading stops at the end of the text; a list without its closing "##"
// ends there.
std::vector<MembersTreeEntry> Parse(std::string_view text);
// Entries whose text cannot be stored are left out, a division with everything below it.
std::string Write(const std::vector<MembersTreeEntry>& topLevel);
// A member's name must not be empty (that is the end of a list); no name may hold "##",
// begin with "#p#" or end with "#" (the next "##" would be read one character early).
bool IsStorableName(std::string_view name, bool division);

}  // namespace MembersTreeText
}  // namespace dorvane
