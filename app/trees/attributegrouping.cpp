/*
 * Sorts requirements into a tree of groups by the values of one or two attributes, and turns a
 * drop on a group into changes of the requirement. Place finds or creates the groups for an entry
 * and records its handle; SortedGroups and SortedRequirements then read the tree in display order.
 * Groups sit in one vector and are known by their index, which holds until Clear, with a key map
 * per layer to find them again. For a drop, DropTargetOf copies the group's texts and packages
 * into a target, which ApplyDrop writes to the requirement.
 */
#include "trees/attributegrouping.h"

#include <algorithm>

#include "tessaly/requirement.h"

namespace dorvane {

const std::vector<int32_t>& GroupingAttributes() {
  static const std::vector<int32_t> list = {
      attr::kCategory, attr::kPriority, attr::kStatus, attr::kEffort, attr::kCreated,
      attr::kLastUpdated, attr::kDateDue, attr::kVersion, attr::kType, attr::kUpdatedBy,
      attr::kDifficulty, attr::kStability, attr::kRisk, attr::kReviewRequired, attr::kPhase};
  return list;
}

// Names the same attributes for which PossibleValues returns a list; a new case belongs in both
// switches.
bool HasPossibleValues(int32_t attribute) {
  switch (attribute) {
    case attr::kPriority:
    case attr::kDifficulty:
    case attr::kStability:
    case attr::kRisk:
    case attr::kStatus:
    case attr::kType:
    case attr::kCategory: return true;
    default: return false;
  }
}

// The result refers into `lists`, or to a static empty vector, so it must not outlive `lists`.
const std::vector<std::string>& PossibleValues(int32_t attribute, const PossibleValueLists& lists) {
  static const std::vector<std::string> none;
  switch (attribute) {
    case attr::kPriority:
    case attr::kDifficulty:
    case attr::kStability:
    case attr::kRisk: return lists.levels;
    case attr::kStatus: return lists.statuses;
    case attr::kType: return lists.types;
    case attr::kCategory: return lists.categories;
    default: return none;
  }
}

std::string GroupText(int32_t attribute, const std::string& value) {
  // Any non-empty value counts as True. ValueOfGroup compares with this exact text, so the two
  // must change together.
  if (attribute == attr::kReviewRequired) return value.empty() ? "Review Required:False" : "Review Required:True";
  return value;
}

AttributeGrouping::AttributeGrouping(const AttributeTreeLayers& layers) : layers_(layers) {}

void AttributeGrouping::Clear() {
  groups_.clear();
  keys_[0].clear();
  keys_[1].clear();
  placed_.clear();
  nextOrder_ = 0;
}

int AttributeGrouping::FindGroup(int layer, const std::string& key) const {
  const auto& map = keys_[layer - 1];
  auto it = map.find(key);
  return it == map.end() ? -1 : it->second;
}

// The key, not the text, identifies a group within its layer. An existing group keeps its first
// parent and package, and `created`, which may be null, receives new groups only.
int AttributeGrouping::FindOrCreate(int layer, const std::string& text, const std::string& key, int parent,
                                    int32_t package, std::vector<int>* created) {
  auto& map = keys_[layer - 1];
  if (auto it = map.find(key); it != map.end()) return it->second;
  const int number = static_cast<int>(groups_.size());
  groups_.push_back(Group{layer, parent, text, key, package});
  map.emplace(key, number);
  if (created) created->push_back(number);
  return number;
}

void AttributeGrouping::AddAllFirstLayerValues(const PossibleValueLists& lists) {
  if (!layers_.firstShowEmpty) return;
  for (const std::string& value : PossibleValues(layers_.firstAttribute, lists))
    FindOrCreate(1, value, Key(value), -1, 0, nullptr);
}

void AttributeGrouping::AddAllSecondLayerValues(int parent, const PossibleValueLists& lists,
                                                std::vector<int>* created) {
  if (!TwoLayers() || !layers_.secondShowEmpty) return;
  // A copy, not a reference: FindOrCreate appends to groups_, which may reallocate the vector
  // while this key is still in use.
  const std::string first = groups_[static_cast<size_t>(parent)].key;
  for (const std::string& value : PossibleValues(layers_.secondAttribute, lists))
    FindOrCreate(2, value, Key(first, value), parent, 0, created);
}

// Package Name groups stand for one package each, so two packages of one name stay apart.
static std::string KeyPart(int32_t attribute, const std::string& text, int32_t package) {
  // Package 12 named "Specs" gets the key "#12:Specs", while its group still shows "Specs".
  if (attribute == attr::kPackageName) return "#" + std::to_string(package) + ":" + text;
  return text;
}

// With two layers, the values "Open" and "High" in an empty tree make group 0 with key "Open",
// then group 1 below it, whose key joins both texts; the result is 1.
int AttributeGrouping::Place(const Entry& entry, const PossibleValueLists& lists, std::vector<int>* created) {
  const std::string text1 = GroupText(layers_.firstAttribute, entry.values[0]);
  const std::string key1 = KeyPart(layers_.firstAttribute, text1, entry.package);
  const int32_t package1 = layers_.firstAttribute == attr::kPackageName ? entry.package : 0;
  int group = FindOrCreate(1, text1, key1, -1, package1, created);
  if (TwoLayers()) {
    const std::string text2 = GroupText(layers_.secondAttribute, entry.values[1]);
    const int32_t package2 = layers_.secondAttribute == attr::kPackageName ? entry.package : 0;
    const int first = group;
    group = FindOrCreate(2, text2, key1 + " " + KeyPart(layers_.secondAttribute, text2, entry.package), first,
                         package2, created);
    AddAllSecondLayerValues(first, lists, created);
  }
  // Checked after the groups are made, so they may be new even when the answer is -1. A handle
  // keeps its first placement until Remove is called.
  if (placed_.count(entry.handle)) return -1;
  placed_.emplace(entry.handle, Placement{group, nextOrder_++, entry.id});
  return group;
}

// The handle's group stays, even when this leaves it empty, so group numbers do not shift.
void AttributeGrouping::Remove(int32_t handle) { placed_.erase(handle); }

int AttributeGrouping::PlacementOf(int32_t handle) const {
  auto it = placed_.find(handle);
  return it == placed_.end() ? -1 : it->second.group;
}

const std::string& AttributeGrouping::IdOf(int32_t handle) const {
  static const std::string empty;
  auto it = placed_.find(handle);
  return it == placed_.end() ? empty : it->second.id;
}

std::vector<int> AttributeGrouping::SortedGroups(int parent, const GroupTextCompare& compare) const {
  std::vector<int> numbers;
  // First-layer groups have parent -1, so passing -1 lists them. The numbers come out in creation
  // order, which is also the answer when no sorting applies.
  for (size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].parent == parent) numbers.push_back(static_cast<int>(i));
  const int layer = parent < 0 ? 1 : 2;
  const int sort = layer == 1 ? layers_.firstSort : layers_.secondSort;
  const int32_t attribute = Attribute(layer);
  if ((sort != 1 && sort != 2) || !compare) return numbers;
  // Package Name groups have no text of their own to sort by: they keep their order.
  auto text = [&](int n) -> std::string {
    const Group& g = groups_[static_cast<size_t>(n)];
    return g.packageHandle != 0 ? std::string() : g.text;
  };
  // Descending order swaps the arguments instead of reversing the result, so equal texts keep
  // their creation order both ways.
  std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) {
    const int order = sort == 1 ? compare(attribute, text(a), text(b)) : compare(attribute, text(b), text(a));
    return order < 0;
  });
  return numbers;
}

std::vector<int32_t> AttributeGrouping::SortedRequirements(int group) const {
  std::vector<std::pair<const Placement*, int32_t>> members;
  for (const auto& [handle, placement] : placed_)
    if (placement.group == group) members.emplace_back(&placement, handle);
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
    // Ids compare as plain strings, so "R10" comes before "R2"; equal ids fall back to the order
    // of placement.
    if (a.first->id != b.first->id) return a.first->id < b.first->id;
    return a.first->order < b.first->order;
  });
  std::vector<int32_t> handles;
  handles.reserve(members.size());
  for (const auto& m : members) handles.push_back(m.second);
  return handles;
}

AttributeGrouping::DropTarget AttributeGrouping::DropTargetOf(int group) const {
  DropTarget target;
  if (group < 0 || group >= static_cast<int>(groups_.size())) return target;
  const Group& g = groups_[static_cast<size_t>(group)];
  if (TwoLayers()) {
    // With two layers a first-layer group is no target, because it leaves the second value open.
    if (g.layer != 2) return target;
    const Group& parent = groups_[static_cast<size_t>(g.parent)];
    target.values[0] = parent.text;
    target.package[0] = parent.packageHandle;
    target.values[1] = g.text;
    target.package[1] = g.packageHandle;
  } else {
    target.values[0] = g.text;
    target.package[0] = g.packageHandle;
  }
  target.valid = true;
  return target;
}

// The value an attribute is set to from a group text: a Review Required group sets a mark or
// clears it.
static std::string ValueOfGroup(int32_t attribute, const std::string& text) {
  if (attribute == attr::kReviewRequired) return text == "Review Required:True" ? "True" : "";
  return text;
}

// Sets the attributes on the object first, then moves the package, then stores. `stored` can be
// true along with StoreFailed: the move succeeded and the update after it did not.
DropOutcome ApplyDrop(tessaly::_Requirement& requirement, const AttributeTreeLayers& layers,
                      const AttributeGrouping::DropTarget& target, int32_t autoIdType) {
  DropOutcome outcome;
  if (!target.valid) return outcome;
  const int32_t attributes[2] = {layers.firstAttribute, layers.secondAttribute};
  const bool two = layers.secondAttribute != 0;
  const int layerCount = two ? 2 : 1;
  auto refused = [&] {
    // An earlier layer's value may already be set on the object when a later step is refused,
    // hence the refresh.
    requirement.Refresh();
    outcome.result = DropResult::Refused;
    return outcome;
  };
  int packageLayer = -1;
  for (int i = 0; i < layerCount; ++i)
    if (attributes[i] == attr::kPackageName) packageLayer = i;
  // Tested before anything is set: a drop that involves Updated By is refused as a whole.
  for (int i = 0; i < layerCount; ++i)
    if (attributes[i] == attr::kUpdatedBy) return refused();

  // Read before the loop below, which may overwrite the category that the id check compares with.
  const std::string oldCategory = requirement.get_RequirementCategoryName();
  for (int i = 0; i < layerCount; ++i) {
    if (i == packageLayer) continue;
    if (!requirement.SetAttributeString(attributes[i], ValueOfGroup(attributes[i], target.values[i]), false))
      return refused();
  }
  for (int i = 0; i < layerCount; ++i)
    if (attributes[i] == attr::kCategory && target.values[i] != oldCategory && autoIdType == 2)
      requirement.put_RequirementID("");

  if (packageLayer >= 0) {
    const int32_t package = target.package[packageLayer];
    // 0 is what DropTargetOf passes on for a group that stands for no package.
    if (package == 0) return refused();
    const bool otherValues = layerCount == 2;
    if (requirement.GetParentPackageTLAID() != package) {
      if (!requirement.Move(package)) return refused();
      outcome.stored = true;
    }
    // With the package as the single layer no attribute was set, so the update is skipped;
    // `stored` stays false if the requirement was already in that package.
    if (!otherValues) {
      outcome.result = DropResult::Done;
      return outcome;
    }
  }
  if (!requirement.UpdateWithRelation(false)) {
    requirement.Refresh();
    outcome.result = DropResult::StoreFailed;
    return outcome;
  }
  outcome.stored = true;
  outcome.result = DropResult::Done;
  return outcome;
}

}  // namespace dorvane
