// The rules of the attribute trees without a screen: the group text of a value, the group
// keys, the values an attribute can take, the group structure of one build with its sorts,
// and what a drop onto a group changes in a requirement.
//
// A build is the groups in creation order (numbers 0, 1, 2, ... over both layers) and at most
// one placement per requirement. CTreeAttribute turns a build into tree nodes. User-interface
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "shell/commands/factories.h"

namespace tessaly {
struct _Requirement;
}

namespace dorvane {

namespace attr {
inline constexpr int32_t kPriority = 179;
inline constexpr int32_t kStatus = 180;
inline constexpr int32_t kEffort = 181;
inline constexpr int32_t kDateDue = 184;
inline constexpr int32_t kVersion = 217;
inline constexpr int32_t kType = 218;
inline constexpr int32_t kUpdatedBy = 222;
inline constexpr int32_t kDifficulty = 223;
inline constexpr int32_t kStability = 224;
inline constexpr int32_t kRisk = 225;
inline constexpr int32_t kReviewRequired = 365;
inline constexpr int32_t kPhase = 379;
inline constexpr int32_t kPackageName = 418;
inline constexpr int32_t kCategory = 652;
inline constexpr int32_t kLastUpdated = 674;
inline constexpr int32_t kCreated = 675;
}  // namespace attr

// The grouping attributes the custom tree dialog offers, in its order (user attributes follow).
const std::vector<int32_t>& GroupingAttributes();

// The project's lists that give the possible values of some attributes.
struct PossibleValueLists {
  std::vector<std::string> levels;      // Priority, Difficulty, Stability, Risk
  std::vector<std::string> statuses;
  std::vector<std::string> types;
  std::vector<std::string> categories;
};

// True for the attributes with a list of possible values.
bool HasPossibleValues(int32_t attribute);
// Empty for an attribute without such a list.
const std::vector<std::string>& PossibleValues(int32_t attribute, const PossibleValueLists& lists);
// The group a value falls in: the value itself, but "Review Required:True"/":False" for 365.
std::string GroupText(int32_t attribute, const std::string& value);

// Negative, 0 or positive: the order of two group texts of the attribute.
using GroupTextCompare = std::function<int(int32_t attribute, const std::string& a, const std::string& b)>;

class AttributeGrouping {
 public:
  struct Group {
    int layer = 1;               // 1 or 2
    int parent = -1;             // the layer-1 group of a layer-2 group
    std::string text;
    std::string key;
    int32_t packageHandle = 0;   // for Package Name groups: the package the group stands for
  };
  // What one requirement contributes to a build.
  struct Entry {
    int32_t handle = 0;
    std::string id;        // the ID text the nodes of a group sort by
    std::string values[2]; // the raw attribute values of layers 1 and 2
    int32_t package = 0;   // the parent package (GetParentPackageTLAID)
  };

  explicit AttributeGrouping(const AttributeTreeLayers& layers);

  const AttributeTreeLayers& Layers() const { return layers_; }
  bool TwoLayers() const { return layers_.secondAttribute != 0; }
  int32_t Attribute(int layer) const { return layer == 1 ? layers_.firstAttribute : layers_.secondAttribute; }

  // Empties the groups and the placements.
  void Clear();
  // The layer-1 groups of every possible value, when the settings ask for them.
  void AddAllFirstLayerValues(const PossibleValueLists& lists);
  // Places the requirement in its deepest group, creating the groups it needs; answers that
  // group's number, or -1 when the requirement is already placed. The groups created are
  // appended to created (in creation order) when given.
  int Place(const Entry& entry, const PossibleValueLists& lists, std::vector<int>* created = nullptr);
  // Forgets the placement of a requirement (its groups stay).
  void Remove(int32_t handle);

  const std::vector<Group>& Groups() const { return groups_; }
  const Group& GroupAt(int number) const { return groups_.at(static_cast<size_t>(number)); }
  // The group number of a key, -1 when none.
  int FindGroup(int layer, const std::string& key) const;
  static std::string Key(const std::string& first) { return first; }
  static std::string Key(const std::string& first, const std::string& second) { return first + " " + second; }
  // The deepest group of a placed requirement, -1 when not placed.
  int PlacementOf(int32_t handle) const;
  const std::string& IdOf(int32_t handle) const;

  // The group numbers below a parent (-1 for the top level) in sorted order: sort 1 by the
  // compare, 2 reversed, anything else in creation order.
  std::vector<int> SortedGroups(int parent, const GroupTextCompare& compare) const;
  // The requirements of a group by their ID text, code unit by code unit, ties in placement order.
  std::vector<int32_t> SortedRequirements(int group) const;

  // The values a drop onto a group sets: for a layer-2 group of a two-layer tree or a group of
  // a one-layer tree; none for a layer-1 group of a two-layer tree.
  struct DropTarget {
    bool valid = false;
    std::string values[2];
    int32_t package[2] = {0, 0};
  };
  DropTarget DropTargetOf(int group) const;

 private:
  int FindOrCreate(int layer, const std::string& text, const std::string& key, int parent, int32_t package,
                   std::vector<int>* created);
  void AddAllSecondLayerValues(int parent, const PossibleValueLists& lists, std::vector<int>* created);

  AttributeTreeLayers layers_;
  std::vector<Group> groups_;
  std::unordered_map<std::string, int> keys_[2];
  struct Placement {
    int group;
    size_t order;
    std::string id;
  };
  std::unordered_map<int32_t, Placement> placed_;
  size_t nextOrder_ = 0;
};

// The outcome of a drop: nothing done, the change refused (419), the store failed (420), or done.
enum class DropResult { Nothing, Refused, StoreFailed, Done };
struct DropOutcome {
  DropResult result = DropResult::Nothing;
  // Something reached the project file, so the views must refresh the requirement.
  bool stored = false;
};
// Applies a drop target to a requirement. A refused value leaves the object as stored
// (Refresh); the package move comes last so nothing is moved when a value is refused.
// autoIdType is the project's numbering (2: by category).
DropOutcome ApplyDrop(tessaly::_Requirement& requirement, const AttributeTreeLayers& layers,
                      const AttributeGrouping::DropTarget& target, int32_t autoIdType);

}  // namespace dorvane
