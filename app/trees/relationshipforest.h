// The nodes of a relationship tree without a screen: which requirements start a chain, the
// entry points of cycles, the nodes loaded on expansion with their circles, the occurrences
// of each requirement and the changes the update kinds make. Relations come from a function
// related(handle, kind), kind as Requirement::GetRelatedRequirements takes it; the tree's mode
// gives the children of a node, the opposite kind its parents.
//
// CTreeRelationship mirrors the nodes through a Listener. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace dorvane {

class RelationshipForest {
 public:
  // None when the relations cannot be read (the requirement was deleted by someone else).
  using Related = std::function<std::optional<std::vector<int32_t>>(int32_t handle, int kind)>;
  // False for a handle that is no requirement any more or lies in the trash.
  using IsLive = std::function<bool(int32_t handle)>;

  struct Node {
    int32_t handle = 0;
    int parent = -1;  // -1 at the top level
    std::vector<int> children;
    bool circled = false;
    bool placeholder = false;  // children not loaded yet
    bool alive = true;
  };

  class Listener {
   public:
    virtual ~Listener() = default;
    // The node was appended as the last child of its parent (or of the top level).
    virtual void NodeAdded(int node) = 0;
    // The node goes; its children went before it.
    virtual void NodeRemoved(int node) = 0;
    // The placeholder child of the node went (its children follow as NodeAdded).
    virtual void PlaceholderRemoved(int node) = 0;
    // Relations could not be read.
    virtual void Unreadable() = 0;
    // A requirement that lies only on cycles became a top-level entry point.
    virtual void CycleEntry(int32_t handle) = 0;
  };

  RelationshipForest(int mode, Related related, IsLive isLive, Listener* listener = nullptr);

  int Mode() const { return mode_; }
  int Opposite() const { return mode_ == 1 ? 0 : 1; }
  void SetListener(Listener* listener) { listener_ = listener; }

  // --- Rebuild.
  void Clear();
  // One requirement of the walk, in walk order; false when its relations cannot be read (the
  // caller stops walking the current list).
  bool Collect(int32_t handle);
  // The same with its related requirements of the opposite kind read by the caller already.
  bool Collect(int32_t handle, const std::optional<std::vector<int32_t>>& parents);
  // Puts the start requirements and then one entry point per remaining cycle at the top level.
  void BuildTopLevel();

  // --- Nodes.
  const Node& NodeAt(int node) const { return nodes_.at(static_cast<size_t>(node)); }
  const std::vector<int>& TopLevel() const { return top_; }
  const std::vector<int>& Occurrences(int32_t handle) const;
  // A node for the requirement below parent (-1: the top level); a circled node when the
  // requirement shows above it already. -1 when nothing was added.
  int AddNode(int32_t handle, int parent);
  // Loads the children of a node that still has its placeholder.
  void Expand(int node);

  // --- Update kinds.
  void OnElementChanged(int32_t handle);              // 1
  void OnElementDeleted(int32_t handle);              // 2, 5
  void OnRelationAdded(int32_t start, int32_t end);   // 6
  void OnRelationRemoved(int32_t a, int32_t b);       // 7

  // The collection's lists, for tests and the debug view.
  const std::vector<int32_t>& Starts() const { return starts_; }

 private:
  bool IsStart(int32_t handle, const std::vector<int32_t>& parents) const;
  void TakeReachable(int32_t from);
  void RemoveSubtree(int node, int32_t skip);
  void DeleteNode(int node);
  void Unlink(int node);
  void DropOccurrence(int node);
  // True when the node takes new children at once (loaded or a leaf, not circled).
  bool TakesChildren(int node) const;
  bool HasChildShowing(int node, int32_t handle) const;
  bool IsTop(int32_t handle) const;

  int mode_;
  Related related_;
  IsLive isLive_;
  Listener* listener_;

  std::vector<Node> nodes_;
  std::vector<int> top_;
  std::unordered_map<int32_t, std::vector<int>> occurrences_;

  std::vector<int32_t> starts_;
  // A child in the tree below a requirement it is related to in the opposite kind.
  struct Edge {
    int32_t parent;
    int32_t child;
  };
  static bool ByParent(const Edge& a, const Edge& b) { return a.parent < b.parent; }
  void ClearCollection();
  // Takes the handle out of the rest list; false when it is not there (any more).
  bool TakeFromRest(int32_t handle);

  std::vector<int32_t> rest_;  // in collection order
  // While the top level is built: the rest list's handles sorted, and which were taken out.
  std::vector<int32_t> restIds_;
  std::vector<bool> restTaken_;
  std::vector<Edge> edges_;  // in collection order, then by parent
  // While the top level is built, where the handles lie close together (a project numbers its
  // rows from 1 up): by handle less the lowest, its position in restIds_ plus one (0: none) and
  // where its edges as a parent begin. Empty where they lie far apart: halving then.
  int32_t lowest_ = 0;
  std::vector<int32_t> restAt_;
  std::vector<uint32_t> edgesFrom_;
  void IndexByHandle();
  // The edges from the handle as a parent.
  std::pair<std::vector<Edge>::const_iterator, std::vector<Edge>::const_iterator> EdgesFrom(int32_t handle) const;
  std::vector<int32_t> reachStack_;  // TakeReachable's, kept to spare an allocation per start
};

}  // namespace dorvane
