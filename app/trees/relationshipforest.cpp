/*
 * Builds a relationship tree as a vector of nodes addressed by index and keeps it in step with
 * changes to the relations. A rebuild runs Clear, then Collect per requirement, then
 * BuildTopLevel, which makes top-level nodes for chain starts and for cycles; Expand later loads
 * one level at a time. The update handlers find the nodes to change through occurrences_, which
 * maps a handle to the nodes showing it. Deleted nodes stay in the vector with alive off, so
 * indices remain valid until Clear. Relations come from related_, where no value means they could
 * not be read.
 */
#include "trees/relationshipforest.h"

#include <algorithm>
#include <limits>

namespace dorvane {

RelationshipForest::RelationshipForest(int mode, Related related, IsLive isLive, Listener* listener)
    : mode_(mode == 1 ? 1 : 0), related_(std::move(related)), isLive_(std::move(isLive)), listener_(listener) {}

// Indices start again at 0 afterwards and the listener is not told, so node numbers it holds
// become stale. Clear must precede a new collection: BuildTopLevel leaves starts_ filled, and the
// old starts would be added a second time.
void RelationshipForest::Clear() {
  nodes_.clear();
  top_.clear();
  occurrences_.clear();
  starts_.clear();
  ClearCollection();
}

void RelationshipForest::ClearCollection() {
  rest_.clear();
  restIds_.clear();
  restTaken_.clear();
  edges_.clear();
  restAt_.clear();
  edgesFrom_.clear();
}

// A requirement related just to itself also starts a chain. Parents {} or {5} make 5 a start, {5,
// 8} does not.
bool RelationshipForest::IsStart(int32_t handle, const std::vector<int32_t>& parents) const {
  return parents.empty() || (parents.size() == 1 && parents[0] == handle);
}

bool RelationshipForest::Collect(int32_t handle) { return Collect(handle, related_(handle, Opposite())); }

// Sorts the requirement into starts or rest and notes an edge from each parent. Unreadable
// relations record nothing, so a partial entry never reaches BuildTopLevel.
bool RelationshipForest::Collect(int32_t handle, const std::optional<std::vector<int32_t>>& parents) {
  if (!parents) {
    if (listener_) listener_->Unreadable();
    return false;
  }
  if (IsStart(handle, *parents)) {
    starts_.push_back(handle);
  } else {
    rest_.push_back(handle);
  }
  for (int32_t parent : *parents) edges_.push_back({parent, handle});
  return true;
}

// Builds direct lookup tables in place of binary searches. It relies on restIds_ being sorted
// without duplicates and edges_ being sorted by parent, because the offsets below point into those
// orders.
void RelationshipForest::IndexByHandle() {
  restAt_.clear();
  edgesFrom_.clear();
  if (edges_.empty() && restIds_.empty()) return;
  int32_t lowest = std::numeric_limits<int32_t>::max(), highest = std::numeric_limits<int32_t>::min();
  auto see = [&](int32_t handle) {
    lowest = std::min(lowest, handle);
    highest = std::max(highest, handle);
  };
  for (const Edge& e : edges_) {
    see(e.parent);
    see(e.child);
  }
  for (int32_t handle : restIds_) see(handle);
  // Widened to 64 bits, since the distance between two 32-bit handles can overflow 32 bits.
  const int64_t range = int64_t(highest) - lowest + 1;
  // Limits the tables to a size in proportion to the data: 1000 edges and 500 rest handles allow a
  // range of 10096. Beyond that they stay empty, which sends EdgesFrom and TakeFromRest to binary
  // search.
  if (range > 4 * int64_t(edges_.size() + restIds_.size()) + 4096) return;
  lowest_ = lowest;
  restAt_.assign(size_t(range), 0);
  for (size_t i = 0; i < restIds_.size(); ++i) restAt_[size_t(restIds_[i] - lowest)] = int32_t(i + 1);
  edgesFrom_.assign(size_t(range) + 1, 0);
  // Counts go one slot late so that the running sum turns them into start offsets. Edges 10-12,
  // 10-15 and 12-15 with lowest 10 give 0,2,2,3,3,3,3: handle 10 owns edges 0 to 1, handle 12 owns
  // edge 2, and 15 has an empty span.
  for (const Edge& e : edges_) ++edgesFrom_[size_t(e.parent - lowest) + 1];
  for (size_t i = 1; i < edgesFrom_.size(); ++i) edgesFrom_[i] += edgesFrom_[i - 1];
}

std::pair<std::vector<RelationshipForest::Edge>::const_iterator, std::vector<RelationshipForest::Edge>::const_iterator>
RelationshipForest::EdgesFrom(int32_t handle) const {
  if (edgesFrom_.empty()) return std::equal_range(edges_.begin(), edges_.end(), Edge{handle, 0}, ByParent);
  const int64_t at = int64_t(handle) - lowest_;
  // A handle outside the table has no edges. The table has one slot more than the range, so
  // reading at + 1 stays inside it.
  if (at < 0 || at + 1 >= int64_t(edgesFrom_.size())) return {edges_.end(), edges_.end()};
  return {edges_.begin() + edgesFrom_[size_t(at)], edges_.begin() + edgesFrom_[size_t(at) + 1]};
}

bool RelationshipForest::TakeFromRest(int32_t handle) {
  size_t at = 0;
  // edgesFrom_ tells for both tables whether they were built, as IndexByHandle fills them
  // together. restAt_ holds position plus one, with 0 for a handle that is not in the rest list.
  if (!edgesFrom_.empty()) {
    const int64_t offset = int64_t(handle) - lowest_;
    if (offset < 0 || offset >= int64_t(restAt_.size()) || restAt_[size_t(offset)] == 0) return false;
    at = size_t(restAt_[size_t(offset)] - 1);
  } else {
    auto it = std::lower_bound(restIds_.begin(), restIds_.end(), handle);
    if (it == restIds_.end() || *it != handle) return false;
    at = size_t(it - restIds_.begin());
  }
  if (restTaken_[at]) return false;
  restTaken_[at] = true;
  return true;
}

// Chains may be long, so the walk keeps its own stack.
void RelationshipForest::TakeReachable(int32_t from) {
  std::vector<int32_t>& stack = reachStack_;
  stack.assign(1, from);
  while (!stack.empty()) {
    const int32_t h = stack.back();
    stack.pop_back();
    auto [first, last] = EdgesFrom(h);
    // A handle is marked taken when it is pushed, so it enters the stack at most once and the walk
    // ends on cycles too. Going backwards makes the first child the next one popped.
    for (auto c = last; c != first;)
      if (TakeFromRest((--c)->child)) stack.push_back(c->child);
  }
}

void RelationshipForest::BuildTopLevel() {
  // Sorted once, so that the walks below look up by halving rather than hashing every handle.
  restIds_ = rest_;
  std::sort(restIds_.begin(), restIds_.end());
  restIds_.erase(std::unique(restIds_.begin(), restIds_.end()), restIds_.end());
  restTaken_.assign(restIds_.size(), false);
  // Stable: each parent's children stay in collection order.
  std::stable_sort(edges_.begin(), edges_.end(), ByParent);
  // Must follow both sorts and come before the first TakeReachable.
  IndexByHandle();
  // A node per start, and one per cycle after them.
  nodes_.reserve(nodes_.size() + starts_.size());
  occurrences_.reserve(occurrences_.size() + starts_.size());
  for (int32_t start : starts_) {
    AddNode(start, -1);
    TakeReachable(start);
  }
  // What the starts did not reach hangs on cycles. The first handle in collection order still
  // untaken becomes the entry: with 4 and 7 as each other's parent and 4 collected first, 4 goes
  // to the top and its walk takes 7.
  for (int32_t handle : rest_) {
    if (!TakeFromRest(handle)) continue;
    AddNode(handle, -1);
    if (listener_) listener_->CycleEntry(handle);
    TakeReachable(handle);
  }
  ClearCollection();
}

const std::vector<int>& RelationshipForest::Occurrences(int32_t handle) const {
  static const std::vector<int> none;
  auto it = occurrences_.find(handle);
  return it == occurrences_.end() ? none : it->second;
}

int RelationshipForest::AddNode(int32_t handle, int parent) {
  const int id = static_cast<int>(nodes_.size());
  Node node;
  node.handle = handle;
  node.parent = parent;
  nodes_.push_back(node);
  if (parent < 0)
    top_.push_back(id);
  else
    nodes_[size_t(parent)].children.push_back(id);
  occurrences_[handle].push_back(id);
  // Looks for the same handle among the ancestors. With 3 above 5 and 5 above 3, expanding 5 adds
  // a second 3 that is marked circled and gets no placeholder, which keeps expansion finite.
  for (int up = parent; up >= 0; up = nodes_[size_t(up)].parent) {
    if (nodes_[size_t(up)].handle == handle) {
      nodes_[size_t(id)].circled = true;
      if (listener_) listener_->NodeAdded(id);
      return id;
    }
  }
  std::optional<std::vector<int32_t>> children = related_(handle, mode_);
  if (!children) {
    if (listener_) {
      listener_->NodeAdded(id);
      listener_->Unreadable();
    }
    return id;
  }
  // Children are read here just to learn whether there are any; Expand reads them again. The flags
  // are set before NodeAdded so that the listener sees them.
  nodes_[size_t(id)].placeholder = !children->empty();
  if (listener_) listener_->NodeAdded(id);
  return id;
}

void RelationshipForest::Expand(int node) {
  if (node < 0 || node >= int(nodes_.size()) || !nodes_[size_t(node)].alive || !nodes_[size_t(node)].placeholder)
    return;
  // Cleared before the relations are read, so a failed read leaves a node without children that is
  // not expanded again.
  nodes_[size_t(node)].placeholder = false;
  if (listener_) listener_->PlaceholderRemoved(node);
  std::optional<std::vector<int32_t>> children = related_(nodes_[size_t(node)].handle, mode_);
  if (!children) {
    if (listener_) listener_->Unreadable();
    return;
  }
  for (int32_t child : *children) AddNode(child, node);
}

void RelationshipForest::Unlink(int node) {
  Node& n = nodes_[size_t(node)];
  std::vector<int>& siblings = n.parent < 0 ? top_ : nodes_[size_t(n.parent)].children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
}

void RelationshipForest::DeleteNode(int node) {
  // The listener is told first, while the node is still linked to its parent and siblings.
  // occurrences_ is left alone here; callers handle it through DropOccurrence or by erasing the
  // handle.
  if (listener_) listener_->NodeRemoved(node);
  Unlink(node);
  nodes_[size_t(node)].alive = false;
  nodes_[size_t(node)].children.clear();
}

void RelationshipForest::DropOccurrence(int node) {
  const int32_t handle = nodes_[size_t(node)].handle;
  auto it = occurrences_.find(handle);
  if (it == occurrences_.end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), node), list.end());
  // Removing the empty entry matters: occurrences_.count(handle) is used as the test for "shows
  // anywhere".
  if (list.empty()) occurrences_.erase(it);
}

// Removes everything below the node but not the node itself, which the caller deletes. Occurrences
// of skip are left listed, because OnElementDeleted erases that handle as a whole.
void RelationshipForest::RemoveSubtree(int node, int32_t skip) {
  // Post-order over an explicit stack: children before their parent.
  std::vector<std::pair<int, bool>> stack;
  for (auto c = nodes_[size_t(node)].children.rbegin(); c != nodes_[size_t(node)].children.rend(); ++c)
    stack.emplace_back(*c, false);
  std::vector<int32_t> reappear;
  while (!stack.empty()) {
    auto [current, visited] = stack.back();
    stack.pop_back();
    if (!visited) {
      stack.emplace_back(current, true);
      const auto& kids = nodes_[size_t(current)].children;
      for (auto c = kids.rbegin(); c != kids.rend(); ++c) stack.emplace_back(*c, false);
      continue;
    }
    const int32_t handle = nodes_[size_t(current)].handle;
    if (handle != skip) {
      DropOccurrence(current);
      if (!occurrences_.count(handle)) reappear.push_back(handle);
    }
    DeleteNode(current);
  }
  // Handles that lost their last node are reconsidered after the walk. With 1 above 2 above 3,
  // deleting 2 removes 3 as well; 3 returns at the top level if it is live and no longer has a
  // parent.
  for (int32_t handle : reappear) {
    if (occurrences_.count(handle)) continue;
    if (isLive_ && !isLive_(handle)) continue;
    std::optional<std::vector<int32_t>> parents = related_(handle, Opposite());
    if (parents && parents->empty()) AddNode(handle, -1);
  }
}

// A node with a placeholder is refused because Expand will read the new child anyway, and adding
// it now would show it twice.
bool RelationshipForest::TakesChildren(int node) const {
  const Node& n = nodes_[size_t(node)];
  return n.alive && !n.circled && !n.placeholder;
}

bool RelationshipForest::HasChildShowing(int node, int32_t handle) const {
  const auto& kids = nodes_[size_t(node)].children;
  return std::any_of(kids.begin(), kids.end(), [&](int c) { return nodes_[size_t(c)].handle == handle; });
}

bool RelationshipForest::IsTop(int32_t handle) const {
  return std::any_of(top_.begin(), top_.end(), [&](int n) { return nodes_[size_t(n)].handle == handle; });
}

void RelationshipForest::OnElementChanged(int32_t handle) {
  std::optional<std::vector<int32_t>> parents = related_(handle, Opposite());
  if (!parents) {
    if (listener_) listener_->Unreadable();
    return;
  }
  if (parents->empty()) {
    if (!IsTop(handle)) AddNode(handle, -1);
    return;
  }
  for (int32_t parent : *parents) {
    // Copied, because AddNode changes occurrences_ while the loop runs.
    const std::vector<int> shown = Occurrences(parent);
    for (int node : shown)
      if (TakesChildren(node) && !HasChildShowing(node, handle)) AddNode(handle, node);
  }
}

void RelationshipForest::OnElementDeleted(int32_t handle) {
  const std::vector<int> shown = Occurrences(handle);
  for (int node : shown) {
    // A circled occurrence may lie below another one and have gone with its subtree already.
    if (!nodes_[size_t(node)].alive) continue;
    RemoveSubtree(node, handle);
    DeleteNode(node);
  }
  occurrences_.erase(handle);
}

void RelationshipForest::OnRelationAdded(int32_t start, int32_t end) {
  const int32_t parent = mode_ == 1 ? end : start;
  const int32_t child = mode_ == 1 ? start : end;
  const std::vector<int> childNodes = Occurrences(child);
  // A child whose sole node is at the top level was there for lack of a parent, so it leaves
  // before being added below its new one.
  if (childNodes.size() == 1 && nodes_[size_t(childNodes[0])].parent < 0) {
    const int node = childNodes[0];
    RemoveSubtree(node, 0);
    DropOccurrence(node);
    DeleteNode(node);
  }
  if (isLive_ && !isLive_(child)) return;
  const std::vector<int> parentNodes = Occurrences(parent);
  for (int node : parentNodes)
    if (TakesChildren(node) && !HasChildShowing(node, child)) AddNode(child, node);
}

void RelationshipForest::OnRelationRemoved(int32_t a, int32_t b) {
  auto cut = [&](int32_t handle, int32_t parentHandle) {
    const std::vector<int> shown = Occurrences(handle);
    for (int node : shown) {
      const Node& n = nodes_[size_t(node)];
      // The reference n is not used past this test: RemoveSubtree may add nodes, and growing the
      // vector would invalidate it.
      if (!n.alive || n.parent < 0 || nodes_[size_t(n.parent)].handle != parentHandle) continue;
      RemoveSubtree(node, 0);
      DropOccurrence(node);
      DeleteNode(node);
    }
  };
  // Both directions are cut, so the result does not depend on the order in which the two ends are
  // passed.
  cut(a, b);
  cut(b, a);
  // An end that no longer shows anywhere returns to the top level if it is live and now counts as
  // a start.
  for (int32_t handle : {a, b}) {
    if (occurrences_.count(handle)) continue;
    if (isLive_ && !isLive_(handle)) continue;
    std::optional<std::vector<int32_t>> parents = related_(handle, Opposite());
    if (parents && IsStart(handle, *parents)) AddNode(handle, -1);
  }
}

}  // namespace dorvane
