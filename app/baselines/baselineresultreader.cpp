/*
 * Turns the comparison document into a flat vector of items that refer to one another by index,
 * with their difference lists in a second vector. SetFile loads the XML and passes the compared
 * elements to BuildTree, which recurses through nested elements and fills an item's list through
 * AddPropertyDifferences and AddTaggedValueDifferences. An item's final status is settled after
 * its children are read, so unchanged items drop out from the bottom upwards. When no top item is
 * left, a message takes the tree's place.
 */
#include "baselines/baselineresultreader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/text/controlescape.h"
#include "platform/text/utf.h"
#include "shell/tracelog.h"

namespace dorvane {
namespace {

using valdo::text::EqualsNoCase;

// Names in the tool's comparison document.
constexpr const char* kProperties = "Properties";
constexpr const char* kTypeProperty = "Type";
constexpr const char* kPackageType = "Package";
constexpr std::string_view kTaggedValueSections[] = {"Tagged Values", "タグ付き値"};
constexpr std::string_view kHiddenSections[] = {"Constraints", "Links", "Resources", "制約", "制約 ", "接続", "リソース"};
// Differences in these are still listed, but alone they neither make an item Changed nor keep it
// so.
constexpr std::string_view kUnweighedAttributes[] = {"LastModifiedDate", "LastModifiedUser"};
constexpr std::string_view kUnlistedProperties[] = {"DateModified", "Advanced Properties"};
constexpr int kReversedChildrenVersion = 1700;

// An attribute's text as the tool meant it (the escape of characters XML cannot carry undone);
// a missing attribute reads as "".
std::string Attribute(const pugi::xml_node& node, const char* name) {
  return valdo::text::UnescapeControls(node.attribute(name).value());
}

// Gives an empty node when nothing matches. pugixml lets an empty node be searched like any other,
// so BuildTree chains the two lookups and tests the last result alone.
pugi::xml_node ChildNamedNoCase(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_element && EqualsNoCase(c.name(), name)) return c;
  return {};
}

pugi::xml_node ChildWithNameAttribute(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_element && Attribute(c, "name") == name) return c;
  return {};
}

std::string Trimmed(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

template <size_t N>
bool IsOneOf(std::string_view text, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), text) != std::end(list);
}

template <size_t N>
bool IsOneOfNoCase(std::string_view text, const std::string_view (&list)[N]) {
  return std::any_of(std::begin(list), std::end(list), [&](std::string_view s) { return EqualsNoCase(text, s); });
}

// A tag named like a date, "YYYY/MM/DD": ten characters with "/" as the fifth and the eighth.
bool IsDateLikeName(const std::string& name) {
  std::vector<char32_t> chars;
  // Counts code points rather than bytes and stops at eleven, which is enough to tell a longer
  // name from one of ten characters.
  for (size_t pos = 0; pos < name.size() && chars.size() <= 10;) chars.push_back(valdo::text::NextCodePoint(name, pos));
  return chars.size() == 10 && chars[4] == U'/' && chars[7] == U'/';
}

// The mark is accepted both as plain text and with its angle brackets still written as entities.
bool IsMemoMark(const std::string& text) { return EqualsNoCase(text, "<memo>") || EqualsNoCase(text, "&lt;memo&gt;"); }

}  // namespace

CBaselineResultReader::CBaselineResultReader(BaselineComparisonContext context) : m_context(std::move(context)) {}

bool CBaselineResultReader::SetFile(const std::string& path) {
  pugi::xml_document doc;
  if (!doc.load_file(path.c_str(), pugi::parse_default)) {
    TraceLog("CBaselineResultFrame::SetFile encode 1 and 2 fail");
    return false;
  }
  pugi::xml_node root = doc.document_element();
  if (!root) return false;
  // The test is for the attribute's presence, so an empty status also ends here. It counts as
  // success, because the message is then the result.
  if (pugi::xml_attribute status = root.attribute("status")) {
    m_bTreeEnabled = false;
    m_strMessage = valdo::text::UnescapeControls(status.value());
    return true;
  }
  // The compared elements sit three levels below the root. If a level is missing, pugixml yields
  // empty nodes, the loop does nothing and the document counts as having no differences.
  for (pugi::xml_node child : root.first_child().first_child().children()) BuildTree(child, kNoItem);
  if (m_topItems.empty()) {
    m_bTreeEnabled = false;
    m_strMessage = CBaselineResultStatus::TextOf(CBaselineResultStatus::NoDifferences);
  }
  return true;
}

int CBaselineResultReader::BuildTree(const pugi::xml_node& element, int parent) {
  WhileLoading();
  pugi::xml_node typeProperty = ChildWithNameAttribute(ChildNamedNoCase(element, kProperties), kTypeProperty);
  if (!typeProperty) return kNoItem;
  std::string type = Attribute(typeProperty, "model");
  // An element without a type text passes. Package matches in any case, a category type exactly.
  // Leaving an element out leaves out everything below it too.
  if (!type.empty() && !EqualsNoCase(type, kPackageType) && !m_context.categoryTypes.count(type)) return kNoItem;

  std::string name = Attribute(element, "name");
  CBaselineResultStatus status;
  status.SetText(Attribute(element, "status"));

  // The item is known by index from here on, since the recursion appends to m_items and m_lists
  // and may move their contents, which would break a held reference.
  int index = static_cast<int>(m_items.size());
  Item item;
  item.text = name;
  item.parent = parent;
  // The size before the append is the index of the list added on the next line.
  item.list = m_lists.size();
  m_lists.emplace_back();
  m_items.push_back(std::move(item));
  (parent == kNoItem ? m_topItems : m_items[static_cast<size_t>(parent)].children).push_back(index);
  const size_t list = m_items.back().list;

  std::vector<pugi::xml_node> children(element.children().begin(), element.children().end());
  if (m_context.libraryVersion >= kReversedChildrenVersion) std::reverse(children.begin(), children.end());
  for (const pugi::xml_node& child : children) {
    if (child.type() != pugi::node_element) continue;
    if (EqualsNoCase(child.name(), kProperties)) {
      // Properties are read for a Changed element alone, while tagged values are read for an
      // Identical one as well. An element the tool calls Identical can therefore still become
      // Changed below.
      if (status.IsChanged()) AddPropertyDifferences(child, m_lists[list]);
      continue;
    }
    std::string section = Trimmed(Attribute(child, "name"));
    if (IsOneOf(section, kTaggedValueSections)) {
      if (status.IsIdentical() || status.IsChanged()) AddTaggedValueDifferences(child, m_lists[list]);
    } else if (!IsOneOfNoCase(section, kHiddenSections)) {
      // The result can be ignored: the call links the child to this item itself, and unlinks it
      // again if it is removed.
      BuildTree(child, index);
    }
  }

  // Taken after the recursion, when m_lists no longer grows in this call.
  const CBaselineResultDiffList& lines = m_lists[list];
  // Weighs the lines against the tool's status. A Changed element whose one line is
  // LastModifiedDate becomes Identical; an Identical one with a differing tag "Attr2" becomes
  // Changed.
  bool counts = std::any_of(lines.begin(), lines.end(),
                            [](const CBaselineResultDiffValue& v) { return !IsOneOf(v.m_strAttribute, kUnweighedAttributes); });
  if (status.IsChanged() && !counts) status.SetIdentical();
  else if (status.IsIdentical() && counts) status.SetChanged();

  // Removed children have already been taken out of this vector, so a parent left with none can go
  // too. An Identical item with remaining children stays, to hold them.
  bool removed = status.IsIdentical() && m_items[static_cast<size_t>(index)].children.empty();
  if (removed) RemoveItem(index);
  // The status line goes first: the right pane shows it in place of a table when it leads.
  if (!status.IsChanged()) m_lists[list].insert(m_lists[list].begin(), CBaselineResultDiffValue{status.GetText(), {}, {}, {}});
  // Uses the status as weighed above: "REQ7" that ends up Changed reads "REQ7(Changed)".
  if (!status.IsIdentical()) {
    Item& it = m_items[static_cast<size_t>(index)];
    it.red = true;
    it.text = name + "(" + status.GetText() + ")";
  }
  return removed ? kNoItem : index;
}

// Unlinks the item from its parent or from the top but keeps its slot, so the indices held by
// other items stay right. ItemCount still includes it.
void CBaselineResultReader::RemoveItem(int index) {
  Item& item = m_items[static_cast<size_t>(index)];
  item.removed = true;
  std::vector<int>& siblings = item.parent == kNoItem ? m_topItems : m_items[static_cast<size_t>(item.parent)].children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), index), siblings.end());
}

void CBaselineResultReader::AddPropertyDifferences(const pugi::xml_node& properties, CBaselineResultDiffList& list) {
  for (pugi::xml_node p : properties.children()) {
    if (p.type() != pugi::node_element) continue;
    CBaselineResultStatus status;
    status.SetText(Attribute(p, "status"));
    std::string name = Attribute(p, "name");
    std::string model = Attribute(p, "model");
    std::string baseline = Attribute(p, "baseline");
    TraceLog("name = %s", name.c_str());
    // Equal texts are dropped even if the tool marks the property as changed. A missing attribute
    // reads as empty, so one missing on both sides is equal as well.
    if (status.IsIdentical() || IsOneOf(name, kUnlistedProperties) || model == baseline) continue;
    // The first field, the status text, stays empty; that marks the line as a difference and not a
    // status line. The model comes before the baseline.
    list.push_back({{}, model, baseline, name});
  }
}

void CBaselineResultReader::AddTaggedValueDifferences(const pugi::xml_node& section, CBaselineResultDiffList& list) {
  for (pugi::xml_node tag : section.children()) {
    if (tag.type() != pugi::node_element) continue;
    CBaselineResultStatus status;
    status.SetText(Attribute(tag, "status"));
    if (status.IsIdentical()) continue;
    std::string tagName, baseline, model;
    // Notes and Value fill the same pair, so the later one read wins. With Notes first and a Value
    // of "<memo>" in the model, the Value is passed over and the Notes texts stay.
    for (pugi::xml_node p : tag.first_child().children()) {
      if (p.type() != pugi::node_element) continue;
      std::string property = Attribute(p, "name");
      if (EqualsNoCase(property, "Name")) {
        tagName = Attribute(p, "model");
      } else if (EqualsNoCase(property, "Notes") ||
                 (EqualsNoCase(property, "Value") && !IsMemoMark(Attribute(p, "model")))) {
        baseline = Attribute(p, "baseline");
        model = Attribute(p, "model");
      }
    }
    if ((tagName == "RequirementCategory" && baseline.empty()) || IsDateLikeName(tagName) || baseline == model) continue;
    list.push_back({{}, model, baseline, tagName});
  }
}

}  // namespace dorvane
