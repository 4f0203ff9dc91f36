/*
 * Turns the cached member tree into nested entries and back. Both directions recurse once per
 * division and rely on the empty token that ends each list.
 */
#include "trees/memberstreetext.h"

namespace dorvane::MembersTreeText {
namespace {

constexpr std::string_view kEnd = "##";
constexpr std::string_view kDivision = "#p#";

// pos is shared by all levels, so the caller goes on where the child list ended. In
// "#p#Team##Ann######" the nested call reads "Ann" and the empty token after it; the next empty
// token then ends the top list.
void ParseList(std::string_view text, size_t& pos, std::vector<MembersTreeEntry>& into) {
  while (pos <= text.size()) {
    const size_t end = text.find(kEnd, pos);
    if (end == std::string_view::npos) return;
    std::string_view token = text.substr(pos, end - pos);
    pos = end + kEnd.size();
    if (token.empty()) return;
    MembersTreeEntry entry;
    if (token.starts_with(kDivision)) {
      entry.division = true;
      entry.text = std::string(token.substr(kDivision.size()));
      ParseList(text, pos, entry.children);
    } else {
      entry.text = std::string(token);
    }
    into.push_back(std::move(entry));
  }
}

void WriteList(const std::vector<MembersTreeEntry>& list, std::string& out) {
  for (const MembersTreeEntry& e : list) {
    // Skips the children too: written without their division, they would join the list above.
    if (!IsStorableName(e.text, e.division)) continue;
    if (e.division) {
      out += kDivision;
      out += e.text;
      out += kEnd;
      WriteList(e.children, out);
    } else {
      out += e.text;
      out += kEnd;
    }
  }
  // Written for an empty list as well, since the reader needs it to return to the parent.
  out += kEnd;
}

}  // namespace

std::vector<MembersTreeEntry> Parse(std::string_view text) {
  std::vector<MembersTreeEntry> top;
  size_t pos = 0;
  ParseList(text, pos, top);
  return top;
}

std::string Write(const std::vector<MembersTreeEntry>& topLevel) {
  std::string out;
  WriteList(topLevel, out);
  return out;
}

bool IsStorableName(std::string_view name, bool division) {
  if (name.empty()) return division;
  // "A#" would be written as "A###" and read back as "A", with a stray "#" before the next token.
  return name.find(kEnd) == std::string_view::npos && !name.starts_with(kDivision) && !name.ends_with('#');
}

}  // namespace dorvane::MembersTreeText
