// The rules of the attribute trees, the custom tree definitions and the relationship forest,
// without a screen.
#include <gtest/gtest.h>

#include <map>
#include <algorithm>
#include <climits>
#include <functional>
#include <set>

#include "trees/attributegrouping.h"
#include "trees/customtreedefinitions.h"
#include "trees/relationshipforest.h"

namespace dorvane {
namespace {

// ---------------------------------------------------------------- attribute grouping

PossibleValueLists Lists() {
  // The lists are kept in this order on purpose: tests that create all values up front expect the
  // groups in list order, not sorted by text.
  PossibleValueLists l;
  l.levels = {"High", "Medium", "Low"};
  l.statuses = {"Proposed", "Approved"};
  l.types = {"Functional", "Performance", "Usability"};
  l.categories = {"Requirement", "Change"};
  return l;
}

// values[0] is the text for the first layer and values[1] for the second, which stays empty in
// groupings of one layer. The package number matters only where the grouping is by package name.
AttributeGrouping::Entry E(int32_t h, std::string id, std::string v1, std::string v2 = {}, int32_t package = 0) {
  AttributeGrouping::Entry e;
  e.handle = h;
  e.id = std::move(id);
  e.values[0] = std::move(v1);
  e.values[1] = std::move(v2);
  e.package = package;
  return e;
}

// Turns group numbers into texts so that a test can compare an order at once. The numbers must
// come from g, because they index its groups.
std::vector<std::string> Texts(const AttributeGrouping& g, const std::vector<int>& numbers) {
  std::vector<std::string> texts;
  for (int n : numbers) texts.push_back(g.GroupAt(n).text);
  return texts;
}

// The braces hold the first and second attribute, their two sort kinds and two flags for showing
// all values. A second attribute of 0 means a single layer.
TEST(AttributeGroupingTest, ByTypeWithAllValues) {
  AttributeGrouping g({attr::kType, 0, 0, 0, true, false});
  // Creates Functional, Performance and Usability as groups 0, 1 and 2 before anything is placed.
  // Performance below therefore lands in group 1, and the empty type needs a new group, 3.
  g.AddAllFirstLayerValues(Lists());
  EXPECT_EQ(g.Place(E(1, "R1", "Performance"), Lists()), 1);
  EXPECT_EQ(g.Place(E(2, "R2", ""), Lists()), 3) << "no type: the empty group, created last";
  // The handle decides what counts as a repeat. The second Place of 2 returns -1 and adds no
  // group, so the four texts below are the complete result.
  EXPECT_EQ(g.Place(E(2, "R2", ""), Lists()), -1) << "one node per requirement";
  EXPECT_EQ(Texts(g, g.SortedGroups(-1, nullptr)),
            (std::vector<std::string>{"Functional", "Performance", "Usability", ""}));
}

TEST(AttributeGroupingTest, ByStatusUnderVersions) {
  // The last flag is set here, so each version group also receives every status of the list,
  // whether a requirement has it or not.
  AttributeGrouping g({attr::kVersion, attr::kStatus, 0, 0, true, true});
  g.AddAllFirstLayerValues(Lists());  // Version has no list: nothing
  EXPECT_TRUE(g.Groups().empty());
  // Placing the first requirement creates its version group first (0) and then its status group
  // (1), which is why a is 1 at the end of the test.
  const int a = g.Place(E(1, "R1", "1.0", "Approved"), Lists());
  const int b = g.Place(E(2, "R2", "2.0", "Approved"), Lists());
  const int c = g.Place(E(3, "R3", "1.0", "Rejected"), Lists());
  EXPECT_NE(a, b) << "one status under two versions is two groups";
  const int v1 = g.FindGroup(1, "1.0");
  ASSERT_GE(v1, 0);
  // "Proposed" appears although no requirement has it. "Rejected" is not in the list, so it is
  // added only when the third requirement brings it, and comes last.
  EXPECT_EQ(Texts(g, g.SortedGroups(v1, nullptr)), (std::vector<std::string>{"Approved", "Proposed", "Rejected"}))
      << "the requirement's own status first, then the statuses of the list, then others met";
  // A second-layer group is looked up by the text of its parent, a space and its own text.
  // "Approved" alone would not tell the two versions apart.
  EXPECT_EQ(g.FindGroup(2, "2.0 Approved"), b);
  EXPECT_EQ(g.GroupAt(c).parent, v1);
  // Groups are numbered over both layers in creation order.
  EXPECT_EQ(g.FindGroup(1, "1.0"), 0);
  EXPECT_EQ(a, 1);
}

TEST(AttributeGroupingTest, GroupTexts) {
  struct Case {
    int32_t attribute;
    const char* value;
    const char* text;
  } cases[] = {
      {attr::kReviewRequired, "True", "Review Required:True"},
      {attr::kReviewRequired, "", "Review Required:False"},
      {attr::kReviewRequired, "False", "Review Required:True"},  // any text counts as set
      {attr::kType, "a, b", "a, b"},                               // multi-valued: one group
      {attr::kStatus, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GroupText(c.attribute, c.value), c.text) << c.value;
  EXPECT_TRUE(HasPossibleValues(attr::kRisk));
  EXPECT_FALSE(HasPossibleValues(attr::kEffort));
  // Lists() fills nothing for stability, yet three values come back, so they do not depend on what
  // the test supplies.
  EXPECT_EQ(PossibleValues(attr::kStability, Lists()).size(), 3u);
}

TEST(AttributeGroupingTest, SortsGroupsAndRequirements) {
  // Returns a negative number, zero or a positive one, as a three-way comparison. An empty text
  // counts as -1 and so sorts before every number from 0 up; std::stoi throws on text that is not
  // a number, so this fits numeric groups only.
  auto numeric = [](int32_t, const std::string& a, const std::string& b) {
    const int x = a.empty() ? -1 : std::stoi(a), y = b.empty() ? -1 : std::stoi(b);
    return x < y ? -1 : x > y ? 1 : 0;
  };
  // 1 sorts upwards and 2 downwards. 0 and the unknown kind 7 both leave the groups in the order
  // in which they were created.
  for (int sort : {0, 1, 2, 7}) {
    AttributeGrouping g({attr::kEffort, 0, sort, 0, false, false});
    // For h = 1 the value is 5 % 3 + 10 = 12, for 2 it is 10 % 3 + 10 = 11 and for 3 it is 15 % 3
    // + 10 = 10, so the upward sort has to reverse the creation order.
    for (int32_t h : {1, 2, 3}) g.Place(E(h, "R", std::to_string(h * 5 % 3 + 10)), Lists());  // 12, 11, 10
    const auto texts = Texts(g, g.SortedGroups(-1, numeric));
    if (sort == 1)
      EXPECT_EQ(texts, (std::vector<std::string>{"10", "11", "12"}));
    else if (sort == 2)
      EXPECT_EQ(texts, (std::vector<std::string>{"12", "11", "10"}));
    else
      EXPECT_EQ(texts, (std::vector<std::string>{"12", "11", "10"})) << "creation order for sort " << sort;
  }
  // All four requirements share the text "x" and so fall into group 0, where only the order inside
  // the group is left to check.
  AttributeGrouping g({attr::kEffort, 0, 0, 0, false, false});
  g.Place(E(1, "A9", "x"), Lists());
  g.Place(E(2, "A10", "x"), Lists());
  g.Place(E(3, "B1", "x"), Lists());
  g.Place(E(4, "A10", "x"), Lists());
  // Ids are compared as text, character by character: '1' comes before '9', so A10 precedes A9.
  // Handles 2 and 4 have the same id and keep the order in which they were placed.
  EXPECT_EQ(g.SortedRequirements(0), (std::vector<int32_t>{2, 4, 1, 3})) << "A10 before A9, ties kept";
}

TEST(AttributeGroupingTest, PackageGroupsStandForOnePackage) {
  // Grouping by package tells groups apart by package number, not by the text shown. Both packages
  // are called "Same", but 101 and 202 give separate groups with separate status groups below.
  AttributeGrouping g({attr::kPackageName, attr::kStatus, 0, 0, false, false});
  const int a = g.Place(E(1, "R1", "Same", "Approved", 101), Lists());
  const int b = g.Place(E(2, "R2", "Same", "Approved", 202), Lists());
  ASSERT_NE(a, b) << "two packages of one name stay apart";
  // The drop target collects what a dropped requirement would take on along the path from the top:
  // package 202 and its name from layer 1, the status from layer 2. Only a group of the last layer
  // gives a valid target, and a number without a group gives an invalid one.
  auto target = g.DropTargetOf(b);
  ASSERT_TRUE(target.valid);
  EXPECT_EQ(target.package[0], 202);
  EXPECT_EQ(target.values[0], "Same");
  EXPECT_EQ(target.values[1], "Approved");
  EXPECT_FALSE(g.DropTargetOf(g.GroupAt(b).parent).valid) << "a layer-1 group of two layers takes no drop";
  EXPECT_FALSE(g.DropTargetOf(99).valid);
}

// ---------------------------------------------------------------- custom tree definitions

CustomTreeChoice Choice(std::string name, int a1 = attr::kStatus, int a2 = 0) {
  // With the defaults this is stored as "180,0,1,0,1,0," after the name: status, no second
  // attribute, first sort 1, second sort 0, then the two flags as 1 and 0.
  return CustomTreeChoice{std::move(name), {a1, a2, 1, 0, true, false}};
}

// Writes each entry as text@slot. Slot -1 marks the placeholder, the entry offered for a new tree
// that has no setting behind it yet.
std::vector<std::string> EntryTexts(const CustomTreeDefinitions& d) {
  std::vector<std::string> t;
  for (const auto& e : d.Entries()) t.push_back(e.text + "@" + std::to_string(e.slot));
  return t;
}

TEST(CustomTreeDefinitionsTest, EdgeCases) {
  // The selected number is a position in the entries, not a slot. The case with custom1x expects
  // 1, which is the placeholder, although its slot is -1.
  struct Case {
    const char* name;
    std::map<std::string, std::string> before;
    std::function<void(CustomTreeDefinitions&)> act;
    std::vector<std::string> entries;
    int selected;
    std::map<std::string, std::string> after;  // settings checked afterwards
  };
  std::map<std::string, std::string> ten;
  // Fills every slot from 0 to 9, the most that can be stored; with all ten taken there is no
  // placeholder and CanAdd is false.
  for (int i = 0; i < 10; ++i) ten[CustomTreeSettingName(i)] = "T" + std::to_string(i) + ",180,0,0,0,0,0,";
  std::vector<std::string> tenEntries;
  for (int i = 0; i < 10; ++i) tenEntries.push_back("T" + std::to_string(i) + "@" + std::to_string(i));
  std::vector<std::string> afterDelete(tenEntries.begin() + 1, tenEntries.end());
  // Deleting slot 0 moves each later tree down by one: T1 goes to slot 0 and T9 to slot 8. Slot 9
  // is then free, so the placeholder returns at the end.
  for (int i = 0; i < 9; ++i) afterDelete[size_t(i)] = "T" + std::to_string(i + 1) + "@" + std::to_string(i);
  afterDelete.push_back("Custom10@-1");

  const Case cases[] = {
      {"empty: Custom1 selected", {}, [](CustomTreeDefinitions&) {}, {"Custom1@-1"}, 0, {}},
      {"add Alpha", {},
       [](CustomTreeDefinitions& d) { EXPECT_EQ(d.Add(Choice("Alpha")), 0); },
       {"Alpha@0", "Custom2@-1"}, 0, {{"CustomTree0", "Alpha,180,0,1,0,1,0,"}}},
      {"ten stored: no placeholder", ten, [](CustomTreeDefinitions& d) { EXPECT_FALSE(d.CanAdd()); },
       tenEntries, 0, {}},
      {"delete one of ten brings Custom10", ten, [](CustomTreeDefinitions& d) { d.Delete(); }, afterDelete, 0,
       {{"CustomTree0", "T1,180,0,0,0,0,0,"}, {"CustomTree9", ""}}},
      {"delete slot 1 of three",
       {{"CustomTree0", "A,180,0,0,0,0,0,"}, {"CustomTree1", "B,181,0,0,0,0,0,"}, {"CustomTree2", "C,218,0,0,0,0,0,"}},
       [](CustomTreeDefinitions& d) {
         // Entry 1 is B. Deleting it moves C from slot 2 to slot 1, so the stored slots keep no
         // gap, and empties slot 2. The selection falls back to entry 0, and the placeholder is
         // Custom4 even though two trees remain.
         d.Select(1);
         d.Delete();
       },
       {"A@0", "C@1", "Custom4@-1"}, 0,
       {{"CustomTree1", "C,218,0,0,0,0,0,"}, {"CustomTree2", ""}, {"CustomTree9", ""}}},
      {"comma refused", {}, [](CustomTreeDefinitions& d) { EXPECT_EQ(d.Add(Choice("a,b")), 405); }, {"Custom1@-1"},
       0, {{"CustomTree0", ""}}},
      {"empty name refused", {}, [](CustomTreeDefinitions& d) { EXPECT_EQ(d.Add(Choice("")), 144); },
       {"Custom1@-1"}, 0, {}},
      {"spaces accepted", {}, [](CustomTreeDefinitions& d) { EXPECT_EQ(d.Add(Choice("  ")), 0); },
       {"  @0", "Custom2@-1"}, 0, {}},
      {"same attribute refused", {},
       [](CustomTreeDefinitions& d) { EXPECT_EQ(d.Add(Choice("X", attr::kStatus, attr::kStatus)), 362); },
       {"Custom1@-1"}, 0, {}},
      {"empty layer 2 accepted", {},
       [](CustomTreeDefinitions& d) {
         // The rule against using one attribute twice does not apply to 0, which stands for no
         // second layer. Add returns 0 on success and a non-zero number on refusal.
         EXPECT_EQ(d.Add(Choice("One", attr::kEffort, 0)), 0);
         EXPECT_EQ(d.SelectedLayers()->secondAttribute, 0);
       },
       {"One@0", "Custom2@-1"}, 0, {}},
      {"placeholder skips a name by prefix, case ignored", {{"CustomTree0", "custom1x,180,0,0,0,0,0,"}},
       [](CustomTreeDefinitions&) {}, {"custom1x@0", "Custom2@-1"}, 1, {}},
      {"change keeps the slot",
       {{"CustomTree0", "A,180,0,0,0,0,0,"}},
       [](CustomTreeDefinitions& d) {
         // Change writes over the selected entry: name, attributes, sorts and flags are all
         // replaced, while the slot and so the setting's name stay the same.
         d.Select(0);
         EXPECT_EQ(d.Change(Choice("B", attr::kRisk)), 0);
       },
       {"B@0", "Custom2@-1"}, 0, {{"CustomTree0", "B,225,0,1,0,1,0,"}}},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy. The definitions write their changes back into this map, so
    // it must outlive d and is read again below.
    std::map<std::string, std::string> settings = c.before;
    CustomTreeDefinitions d(settings);
    c.act(d);
    EXPECT_EQ(EntryTexts(d), c.entries) << c.name;
    EXPECT_EQ(d.Selected(), c.selected) << c.name;
    // operator[] creates an empty text for a missing key, so an expected "" is met both by a
    // setting that was removed and by one that was emptied.
    for (const auto& [key, value] : c.after) EXPECT_EQ(settings[key], value) << c.name << " " << key;
  }
}

TEST(CustomTreeDefinitionsTest, StoredLayersNeedSevenFields) {
  // The first setting has all seven fields: the name, two attributes, two sorts and two flags,
  // each closed by a comma. "B,3," has only two, so it is still listed as an entry but gives no
  // layers.
  std::map<std::string, std::string> s = {{"CustomTree0", "A,652,180,2,1,1,0,"}, {"CustomTree1", "B,3,"}};
  CustomTreeDefinitions d(s);
  d.Select(0);
  auto layers = d.SelectedLayers();
  ASSERT_TRUE(layers);
  EXPECT_EQ(layers->firstAttribute, 652);
  EXPECT_EQ(layers->secondAttribute, 180);
  EXPECT_EQ(layers->firstSort, 2);
  EXPECT_TRUE(layers->firstShowEmpty);
  EXPECT_FALSE(layers->secondShowEmpty);
  d.Select(1);
  EXPECT_FALSE(d.SelectedLayers());
  // Entry 2 is the placeholder. It has no stored layers either, but unlike B it stands for a tree
  // that can still be added.
  d.Select(2);
  EXPECT_TRUE(d.CanAdd());
  EXPECT_FALSE(d.SelectedLayers());
}

// ---------------------------------------------------------------- relationship forest

// Relations as (start, end) pairs; mode 0 (source tree): children are the ends.
struct Graph {
  // Every relation is held twice, once in each direction, so that children and parents are both
  // found by a search on the first number. Add and Erase must change both sets together.
  std::set<std::pair<int32_t, int32_t>> forward, backward;
  // An unreadable handle makes the lookup fail, which differs from having no relations. A dead one
  // is reported as deleted, but its relations stay until they are erased.
  std::set<int32_t> unreadable, dead;
  void Add(int32_t s, int32_t e) {
    forward.insert({s, e});
    backward.insert({e, s});
  }
  void Erase(int32_t s, int32_t e) {
    forward.erase({s, e});
    backward.erase({e, s});
  }
  RelationshipForest::Related Related() {
    // The function reads this graph at the time of each call, so the graph must outlive the
    // forest, and later changes to it are seen without building again.
    return [this](int32_t h, int kind) -> std::optional<std::vector<int32_t>> {
      if (unreadable.count(h)) return std::nullopt;
      const auto& edges = kind == 0 ? forward : backward;
      std::vector<int32_t> out;
      // INT32_MIN puts the search before the first pair of h, and the loop ends at the first pair
      // of another handle. Related handles therefore come out in ascending order, whatever the
      // order of the Add calls.
      for (auto it = edges.lower_bound({h, INT32_MIN}); it != edges.end() && it->first == h; ++it)
        out.push_back(it->second);
      return out;
    };
  }
  RelationshipForest::IsLive Live() {
    return [this](int32_t h) { return !dead.count(h); };
  }
};

struct ForestRecorder : RelationshipForest::Listener {
  std::vector<int32_t> cycles;
  int unreadable = 0, added = 0, removed = 0;
  void NodeAdded(int) override { ++added; }
  void NodeRemoved(int) override { ++removed; }
  void PlaceholderRemoved(int) override {}
  void Unreadable() override { ++unreadable; }
  void CycleEntry(int32_t h) override { cycles.push_back(h); }
};

std::vector<int32_t> TopHandles(const RelationshipForest& f) {
  std::vector<int32_t> h;
  for (int n : f.TopLevel()) h.push_back(f.NodeAt(n).handle);
  return h;
}

RelationshipForest Build(Graph& g, ForestRecorder& r, const std::vector<int32_t>& walk, int mode = 0) {
  // The forest keeps callbacks into g and a pointer to r, so both must live as long as the
  // returned forest. All handles are collected before the top level is built, since starts and
  // cycles show only once the relations are known.
  RelationshipForest f(mode, g.Related(), g.Live(), &r);
  for (int32_t h : walk) f.Collect(h);
  f.BuildTopLevel();
  return f;
}

TEST(RelationshipForestTest, StartsCyclesAndCircles) {
  Graph g;
  g.Add(2, 2);
  g.Add(3, 4);
  g.Add(4, 3);
  ForestRecorder r;
  RelationshipForest f = Build(g, r, {1, 2, 3, 4});
  EXPECT_EQ(TopHandles(f), (std::vector<int32_t>{1, 2, 3})) << "leaf, self-related start, one entry per cycle";
  // Only the ring of 3 and 4 counts as a cycle here. Requirement 2, related to itself alone, is
  // treated as a start and is not reported.
  EXPECT_EQ(r.cycles, (std::vector<int32_t>{3}));
  const int leaf = f.TopLevel()[0], self = f.TopLevel()[1], three = f.TopLevel()[2];
  EXPECT_FALSE(f.NodeAt(leaf).placeholder);
  ASSERT_TRUE(f.NodeAt(self).placeholder);
  // Before this call the node holds only a placeholder. Expanding loads the real child, which is 2
  // again; because 2 is already on the path above, that child is circled and ends the branch.
  f.Expand(self);
  ASSERT_EQ(f.NodeAt(self).children.size(), 1u);
  const int again = f.NodeAt(self).children[0];
  EXPECT_TRUE(f.NodeAt(again).circled);
  EXPECT_FALSE(f.NodeAt(again).placeholder) << "a circled node never gets children";
  f.Expand(three);
  const int four = f.NodeAt(three).children.at(0);
  EXPECT_EQ(f.NodeAt(four).handle, 4);
  f.Expand(four);
  const int threeAgain = f.NodeAt(four).children.at(0);
  EXPECT_EQ(f.NodeAt(threeAgain).handle, 3);
  EXPECT_TRUE(f.NodeAt(threeAgain).circled);

  // A new relation from 2 to the leaf 1: 1 leaves the top level and shows below the loaded
  // node of 2, not below its circled repetition.
  g.Add(2, 1);
  // The graph is changed first and the forest told afterwards, since the forest asks the graph for
  // the current relations. The other updates in these tests keep the same order.
  f.OnRelationAdded(2, 1);
  ASSERT_EQ(f.Occurrences(1).size(), 1u);
  EXPECT_EQ(f.NodeAt(f.Occurrences(1)[0]).parent, self);
  EXPECT_TRUE(f.NodeAt(again).children.empty());
}

TEST(RelationshipForestTest, EachCycleEntersAtItsFirstRequirementInCollectionOrder) {
  // In the first case 9 and 5 form one ring and 7 and 3 another. The walk meets 9, then 7, so
  // these are the entries; choosing by lowest handle would give 3 and 5. In the second, ring 4-2
  // can be reached from ring 8-6, but was collected first and keeps its own entry.
  const struct {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> relations;
    std::vector<int32_t> walk, entries;
  } cases[] = {
      {"two cycles collected against the order of their handles", {{9, 5}, {5, 9}, {7, 3}, {3, 7}}, {9, 7, 5, 3}, {9, 7}},
      {"a cycle reached from a cycle collected after it", {{8, 6}, {6, 8}, {6, 4}, {4, 2}, {2, 4}}, {4, 2, 8, 6}, {4, 8}},
      {"a requirement of a cycle walked twice", {{5, 3}, {3, 5}}, {5, 3, 5, 3}, {5}},
  };
  // Handles close together, as a project numbers them, and far apart.
  for (int32_t scale : {1, 100000000}) {
    // The largest handle used is 9, so the larger scale gives 900000000 at most, which still fits
    // into 32 signed bits.
    auto scaled = [scale](std::vector<int32_t> handles) {
      for (int32_t& h : handles) h *= scale;
      return handles;
    };
    for (const auto& c : cases) {
      Graph g;
      for (auto [start, end] : c.relations) g.Add(start * scale, end * scale);
      ForestRecorder r;
      RelationshipForest f = Build(g, r, scaled(c.walk));
      // Every requirement in these cases has a relation coming in from another one, so the whole
      // top level must come from cycle entries.
      EXPECT_TRUE(f.Starts().empty()) << c.name << ", handles times " << scale;
      EXPECT_EQ(TopHandles(f), scaled(c.entries)) << c.name << ", handles times " << scale;
      EXPECT_EQ(r.cycles, scaled(c.entries)) << c.name << ", handles times " << scale;
    }
  }
}

TEST(RelationshipForestTest, SharedChildShowsUnderBothStarts) {
  Graph g;
  g.Add(1, 3);
  g.Add(2, 3);
  ForestRecorder r;
  RelationshipForest f = Build(g, r, {1, 2, 3});
  EXPECT_EQ(TopHandles(f), (std::vector<int32_t>{1, 2}));
  f.Expand(f.TopLevel()[0]);
  f.Expand(f.TopLevel()[1]);
  // Occurrences counts loaded nodes, not relations. Each expansion makes its own node for 3, hence
  // two.
  EXPECT_EQ(f.Occurrences(3).size(), 2u);
  // Destination mode: 3 is the start, 1 and 2 below it.
  ForestRecorder r2;
  RelationshipForest d = Build(g, r2, {1, 2, 3}, 1);
  EXPECT_EQ(TopHandles(d), (std::vector<int32_t>{3}));
}

TEST(RelationshipForestTest, Updates) {
  Graph g;
  g.Add(1, 2);
  g.Add(2, 3);
  ForestRecorder r;
  RelationshipForest f = Build(g, r, {1, 2, 3, 4, 5});
  EXPECT_EQ(TopHandles(f), (std::vector<int32_t>{1, 4, 5}));
  // Nodes exist only once their parent has been expanded, so 1 and then 2 must be opened before 3
  // has an occurrence to check.
  f.Expand(f.TopLevel()[0]);
  const int two = f.Occurrences(2).at(0);
  f.Expand(two);
  EXPECT_EQ(f.Occurrences(3).size(), 1u);

  // Kind 6: 4 becomes a child of 3 (a loaded leaf) and leaves the top level.
  g.Add(3, 4);
  f.OnRelationAdded(3, 4);
  EXPECT_EQ(TopHandles(f), (std::vector<int32_t>{1, 5}));
  ASSERT_EQ(f.Occurrences(4).size(), 1u);
  EXPECT_EQ(f.NodeAt(f.NodeAt(f.Occurrences(4)[0]).parent).handle, 3);

  // Kind 7: the last relation into 4 goes, so 4 returns to the top level.
  g.Erase(3, 4);
  f.OnRelationRemoved(3, 4);
  ASSERT_EQ(f.Occurrences(4).size(), 1u);
  EXPECT_LT(f.NodeAt(f.Occurrences(4)[0]).parent, 0);

  // Kind 7 with another relation left into the requirement: not put at the top level.
  g.Add(5, 3);
  // Now 3 shows below both 2 and 5. Removing the relation from 2 takes away that node alone, and
  // the one below 5 remains.
  f.OnRelationAdded(5, 3);
  g.Erase(2, 3);
  f.OnRelationRemoved(2, 3);
  ASSERT_EQ(f.Occurrences(3).size(), 1u);
  EXPECT_EQ(f.NodeAt(f.NodeAt(f.Occurrences(3)[0]).parent).handle, 5);

  // Deleting 1 brings back 2 (no other parent) at the top level.
  g.Add(1, 6);
  // 6 was never collected in the walk; it enters the forest through this relation alone and must
  // still survive the deletion of its parent.
  f.OnRelationAdded(1, 6);
  g.Erase(1, 2);
  g.Erase(1, 6);
  g.dead.insert(1);
  // The relations are erased and 1 is marked dead beforehand, so when the forest looks for other
  // parents of 2 and 6 it finds none and moves both up.
  f.OnElementDeleted(1);
  EXPECT_TRUE(f.Occurrences(1).empty());
  const auto top = TopHandles(f);
  EXPECT_NE(std::find(top.begin(), top.end(), 2), top.end());
  EXPECT_NE(std::find(top.begin(), top.end(), 6), top.end());
}

TEST(RelationshipForestTest, UnreadableRelationsStopTheWalk) {
  Graph g;
  g.unreadable = {2};
  ForestRecorder r;
  // Built by hand rather than with Build, because the result of each single Collect matters here:
  // false tells the caller to stop walking.
  RelationshipForest f(0, g.Related(), g.Live(), &r);
  EXPECT_TRUE(f.Collect(1));
  EXPECT_FALSE(f.Collect(2));
  EXPECT_EQ(r.unreadable, 1);
}

TEST(RelationshipForestTest, LongChainWithoutDeepRecursion) {
  Graph g;
  const int32_t n = 10000;
  std::vector<int32_t> walk;
  for (int32_t i = 1; i <= n; ++i) {
    walk.push_back(i);
    // The remainder closes the ring: 9999 leads to 10000, and 10000 % 10000 + 1 leads back to 1.
    g.Add(i, i % n + 1);  // one long cycle: no start at all
  }
  ForestRecorder r;
  RelationshipForest f = Build(g, r, walk);
  EXPECT_EQ(TopHandles(f), (std::vector<int32_t>{1}));
  EXPECT_EQ(r.cycles.size(), 1u);
  // Expanding down the chain ends at the circle; removing it all walks the whole depth.
  int node = f.TopLevel()[0];
  // Runs 9999 times, opening the nodes of 1 to 9999, and leaves node at requirement 10000.
  // Expanding that one gives 1 again, circled.
  for (int32_t i = 1; i < n; ++i) {
    f.Expand(node);
    node = f.NodeAt(node).children.at(0);
  }
  f.Expand(node);
  EXPECT_TRUE(f.NodeAt(f.NodeAt(node).children.at(0)).circled);
  g.dead.insert(1);
  f.OnElementDeleted(1);
  EXPECT_TRUE(f.Occurrences(1).empty());
  EXPECT_TRUE(f.Occurrences(n).empty()) << "the whole chain went with its entry";
}

}  // namespace
}  // namespace dorvane
