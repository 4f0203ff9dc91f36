/*
 * Turns two snapshots into trees of nodes keyed by GUID and writes their differences as XML.
 * BuildTree makes a node for each package and element, folds a package's own element into the
 * package's node and links children through their parents' GUIDs. CompareSnapshots gives both tops
 * the same GUID, then Comparer walks the two trees together from there. An element's status is
 * settled after its children are written, because a difference below can make it Changed. Nodes
 * refer to each other by pointers into the trees' maps, so both trees must outlive the walk.
 */
#include "compare.h"

#include <algorithm>
#include <map>
#include <pugixml.hpp>
#include <unordered_map>
#include <vector>

#include "platform/text/controlescape.h"
#include "platform/text/utf.h"
#include "snapshot.h"

namespace valdo::modeltool::baselines {
namespace {

struct Tag {
  std::string name, value, notes;
};

struct Node {
  std::string guid, parent, name;
  int64_t treePos = 0;
  std::vector<std::pair<std::string, std::string>> props;  // Type first
  std::vector<Tag> tags;
  std::vector<Node*> children;
};

struct Tree {
  // Pointers to these nodes stay valid when the map grows, but not once their own node is erased.
  std::unordered_map<std::string, Node> nodes;
  Node* top = nullptr;
  Node* Find(const std::string& guid) {
    auto it = nodes.find(guid);
    return it == nodes.end() ? nullptr : &it->second;
  }
};

// The tagged values of every element, in the snapshot's order, read in one pass.
std::unordered_map<int64_t, std::vector<Tag>> TagsByElement(const Snapshot& s) {
  std::unordered_map<int64_t, std::vector<Tag>> tags;
  for (const Row& r : s.RowsOf("t_objectproperties"))
    tags[r.Integer("Object_ID")].push_back({r.Text("Property"), r.Text("Value"), r.Text("Notes")});
  return tags;
}

Tree BuildTree(const Snapshot& s) {
  Tree tree;
  std::unordered_map<int64_t, std::vector<Tag>> tagsOf = TagsByElement(s);
  // Each element's tags are taken once: an element is one row of t_object.
  auto takeTags = [&](int64_t elementId) {
    auto it = tagsOf.find(elementId);
    return it == tagsOf.end() ? std::vector<Tag>() : std::move(it->second);
  };
  std::unordered_map<int64_t, std::string> packageGuid, elementGuid;
  for (const Row& p : s.RowsOf("t_package")) packageGuid[p.Integer("Package_ID")] = p.Text("tl_guid");
  for (const Row& o : s.RowsOf("t_object")) elementGuid[o.Integer("Object_ID")] = o.Text("tl_guid");
  const auto& packages = s.RowsOf("t_package");
  for (const Row& p : packages) {
    Node& n = tree.nodes[p.Text("tl_guid")];
    n.guid = p.Text("tl_guid");
    n.name = p.Text("Name");
    n.treePos = p.Integer("TPos");
    // The first package row is the top, told by its address. Its parent stays empty because it
    // lies outside the snapshot.
    if (&p != &packages.front()) n.parent = packageGuid[p.Integer("Parent_ID")];
    n.props = {{"Type", "Package"}, {"Name", p.Text("Name")}, {"Notes", p.Text("Notes")}, {"Version", p.Text("Version")}};
  }
  for (const Row& o : s.RowsOf("t_object")) {
    if (o.Text("Object_Type") == "Package") {
      // The package element carries the package's alias and tagged values.
      auto pk = packageGuid.find(o.Integer("pdata1"));
      // An element standing for a package that is not among the rows gets no node.
      if (pk == packageGuid.end()) continue;
      Node& n = tree.nodes[pk->second];
      // Appended here because the package loop above assigns the whole list; run the other way
      // round, that assignment would drop the alias.
      n.props.emplace_back("Alias", o.Text("Alias"));
      n.tags = takeTags(o.Integer("Object_ID"));
      continue;
    }
    Node& n = tree.nodes[o.Text("tl_guid")];
    n.guid = o.Text("tl_guid");
    n.name = o.Text("Name");
    n.treePos = o.Integer("TPos");
    int64_t parent = o.Integer("ParentID");
    // ParentID 0 means that the element lies directly in its package. A number without a row gives
    // an empty GUID here, and the node is then linked to no parent.
    n.parent = parent ? elementGuid[parent] : packageGuid[o.Integer("Package_ID")];
    n.props = {{"Type", o.Text("Object_Type")}, {"Name", o.Text("Name")},       {"Alias", o.Text("Alias")},
               {"Notes", o.Text("Note")},       {"Status", o.Text("Status")},   {"Stereotype", o.Text("Stereotype")},
               {"Version", o.Text("Version")},  {"Phase", o.Text("Phase")},     {"Author", o.Text("Author")},
               {"Priority", o.Text("pdata2")},  {"Difficulty", o.Text("pdata3")}, {"Keywords", o.Text("pdata5")},
               {"DateModified", o.Text("ModifiedDate")}};
    n.tags = takeTags(o.Integer("Object_ID"));
  }
  if (!packages.empty()) tree.top = tree.Find(packages.front().Text("tl_guid"));
  // Parents are looked up only when all nodes exist, since an element's row may come before its
  // parent's.
  for (auto& [guid, n] : tree.nodes)
    if (Node* p = n.parent.empty() ? nullptr : tree.Find(n.parent)) p->children.push_back(&n);
  for (auto& [guid, n] : tree.nodes)
    std::sort(n.children.begin(), n.children.end(), [](const Node* a, const Node* b) {
      // The map has no order of its own, so position and then name decide the order in the
      // document.
      return a->treePos != b->treePos ? a->treePos < b->treePos : a->name < b->name;
    });
  return tree;
}

// Works on a copy without surrounding blanks and tabs, so " Links " is a section name too.
bool IsSectionName(std::string name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  for (const char* s : {"Tagged Values", "Constraints", "Links", "Resources"})
    if (text::EqualsNoCase(name, s)) return true;
  for (const char* s : {"タグ付き値", "制約", "接続", "リソース"})
    if (name == s) return true;
  return false;
}

std::string ShownName(const std::string& name) { return IsSectionName(name) ? name + "\xE2\x80\x8B" : name; }

// Texts of the project as XML may carry them (the escape every reader of the file decodes).
std::string Escaped(const std::string& text) { return valdo::text::EscapeControls(text); }

// A missing node and a missing property both read as empty, which fills the absent side of a
// one-sided element.
std::string PropertyOf(const Node* n, const std::string& name) {
  if (!n) return {};
  for (const auto& [k, v] : n->props)
    if (k == name) return v;
  return {};
}

class Comparer {
 public:
  Comparer(Tree& model, Tree& baseline, const Steps& steps) : model_(model), baseline_(baseline), steps_(steps) {}

  // Writes one compared element; answers its status.
  std::string Emit(pugi::xml_node parent, Node* m, Node* b, bool withDetails) {
    // One of m and b may be null, but not both: m alone gives Model only, b alone Baseline only.
    pugi::xml_node e = parent.append_child("Element");
    e.append_attribute("name") = Escaped(ShownName(m ? m->name : b->name)).c_str();
    // Added now to follow the name, filled in once the children are done.
    pugi::xml_attribute status = e.append_attribute("status");
    bool own = false;
    if (withDetails) {
      // Both results are taken before they are joined: a direct || would skip writing the tags
      // whenever a property has changed.
      const bool properties = EmitProperties(e, m, b);
      const bool tags = EmitTags(e, m, b);
      own = properties || tags;
    }
    bool childChanged = false;
    // The loop goes on after the first difference, because each call also writes its child. A
    // moved or one-sided child counts as a difference too.
    for (auto& [cm, cb] : Children(m, b))
      if (Emit(e, cm, cb, true) != "Identical") childChanged = true;
    // The null checks come first, as the parents can be compared only when both sides exist.
    // Differences among the children count in the last case alone: an element that moved, with
    // equal properties and tags but a changed child, is Moved and not Moved and Changed.
    std::string s;
    if (!b)
      s = "Model only";
    else if (!m)
      s = "Baseline only";
    else if (m->parent != b->parent)
      s = own ? "Moved and Changed" : "Moved";
    else
      s = own || childChanged ? "Changed" : "Identical";
    status = s.c_str();
    steps_.Step();
    return s;
  }

 private:
  // Pairs the model's children with their counterparts anywhere in the baseline, then adds the
  // baseline's children that the model holds nowhere. A child that went from A to B is thus
  // written once, below B, and is not listed as Baseline only below A.
  std::vector<std::pair<Node*, Node*>> Children(Node* m, Node* b) {
    std::vector<std::pair<Node*, Node*>> out;
    if (m)
      for (Node* c : m->children) out.emplace_back(c, baseline_.Find(c->guid));
    if (b)
      for (Node* c : b->children)
        if (!model_.Find(c->guid)) out.emplace_back(nullptr, c);
    return out;
  }

  static bool EmitProperties(pugi::xml_node e, const Node* m, const Node* b) {
    pugi::xml_node props = e.append_child("Properties");
    const Node* names = m ? m : b;
    bool changed = false;
    for (const auto& [name, unused] : names->props) {
      std::string mv = PropertyOf(m, name), bv = PropertyOf(b, name);
      bool same = m && b && mv == bv;
      // A differing DateModified is marked on its own Property but does not make the element
      // Changed.
      if (m && b && !same && name != "DateModified") changed = true;
      pugi::xml_node p = props.append_child("Property");
      p.append_attribute("name") = Escaped(name).c_str();
      p.append_attribute("status") = same ? "Identical" : !b ? "Model only" : !m ? "Baseline only" : "Changed";
      p.append_attribute("model") = Escaped(mv).c_str();
      p.append_attribute("baseline") = Escaped(bv).c_str();
    }
    return changed;
  }

  static bool EmitTags(pugi::xml_node e, const Node* m, const Node* b) {
    pugi::xml_node section = e.append_child("Section");
    section.append_attribute("name") = "Tagged Values";
    static const std::vector<Tag> none;
    const std::vector<Tag>& mt = m ? m->tags : none;
    const std::vector<Tag>& bt = b ? b->tags : none;
    // Pairs by name and by the position among the tags of that name.
    std::map<std::string, int> seen;
    std::vector<std::pair<const Tag*, const Tag*>> pairs;
    std::vector<bool> used(bt.size(), false);
    for (const Tag& t : mt) {
      // n counts the earlier model tags of this name. With two tags "A" in the model and one in
      // the baseline, the first gets n = 0 and a match, the second n = 1 and none, so it is Model
      // only.
      int n = seen[t.name]++;
      const Tag* match = nullptr;
      // k advances only at a tag of the same name, since && stops before it otherwise.
      for (size_t i = 0, k = 0; i < bt.size(); ++i)
        if (bt[i].name == t.name && k++ == static_cast<size_t>(n)) {
          match = &bt[i];
          used[i] = true;
          break;
        }
      pairs.emplace_back(&t, match);
    }
    for (size_t i = 0; i < bt.size(); ++i)
      if (!used[i]) pairs.emplace_back(nullptr, &bt[i]);
    bool changed = false;
    for (auto [a, c] : pairs) {
      bool same = a && c && a->value == c->value && a->notes == c->notes;
      // In a one-sided element every tag is one-sided as well; the element's status says so
      // already, so nothing is reported as changed.
      if (!same && m && b) changed = true;
      pugi::xml_node tv = section.append_child("TaggedValue");
      tv.append_attribute("status") = same ? "Identical" : !c ? "Model only" : !a ? "Baseline only" : "Changed";
      pugi::xml_node props = tv.append_child("Props");
      auto prop = [&](const char* name, const std::string& mv, const std::string& bv) {
        pugi::xml_node p = props.append_child("Property");
        p.append_attribute("name") = name;
        p.append_attribute("model") = Escaped(mv).c_str();
        p.append_attribute("baseline") = Escaped(bv).c_str();
      };
      const std::string& name = a ? a->name : c->name;
      prop("Name", a ? name : std::string(), c ? name : std::string());
      prop("Notes", a ? a->notes : std::string(), c ? c->notes : std::string());
      prop("Value", a ? a->value : std::string(), c ? c->value : std::string());
    }
    return changed;
  }

  Tree& model_;
  Tree& baseline_;
  const Steps& steps_;
};

}  // namespace

std::string CompareSnapshots(const Snapshot& model, const Snapshot& baseline, const Steps& steps) {
  Tree m = BuildTree(model), b = BuildTree(baseline);
  // The top packages are the same package even when a baseline came from a copy.
  if (m.top && b.top && m.top->guid != b.top->guid) {
    // Copied before its entry is erased. The child pointers in the copy stay valid, since erasing
    // one entry leaves the others in place.
    Node top = *b.top;
    std::string old = top.guid;
    top.guid = m.top->guid;
    b.nodes.erase(old);
    b.nodes[top.guid] = top;
    b.top = b.Find(top.guid);
    // The direct children must follow the new GUID; with the old one their parents would differ
    // from the model's and each would come out as Moved.
    for (auto& [g, n] : b.nodes)
      if (n.parent == old) n.parent = top.guid;
  }
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("CompareResult");
  pugi::xml_node package = root.append_child("ComparePackage");
  package.append_attribute("name") = Escaped(model.packageName).c_str();
  // Every element of the model is compared, and those only the baseline has.
  size_t compared = m.nodes.size();
  // Counted after the tops share a GUID, or the top would count twice. With 5 nodes in the model,
  // 4 in the baseline and 3 in both, 6 steps are announced.
  for (const auto& [guid, n] : b.nodes)
    if (!m.Find(guid)) ++compared;
  steps.More(compared);
  Comparer comparer(m, b, steps);
  // The top gets a name and a status but no properties or tags; its descendants get both.
  if (m.top) comparer.Emit(package, m.top, b.top, false);
  // The declaration is put in as text, so pugixml is told below not to add one of its own.
  PacedText out("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", steps);
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.Take();
}

}  // namespace valdo::modeltool::baselines
