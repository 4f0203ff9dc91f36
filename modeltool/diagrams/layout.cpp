/*
 * Arranges boxes in layers so that edges run from one layer to a later one, and writes the new
 * places into the boxes. The edges are first freed of cycles, since the layering that follows
 * finishes only on a graph without them. Each box then gets a layer, sweeps back and forth reorder
 * the boxes within the layers to bring neighbours close, and only then are coordinates worked out
 * from the box sizes. Throughout, a box is known by its index in the caller's list.
 */
#include "layout.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace valdo::modeltool::diagrams {
namespace {

// The same edges seen from both ends: b is in out[a] exactly when a is in in[b].
struct Graph {
  std::vector<std::vector<size_t>> out, in;
};

// The edges with every cycle broken: an edge that closes a cycle in depth-first order is
// turned back; self-loops and repeats are dropped.
Graph Acyclic(size_t n, const std::vector<Edge>& edges) {
  std::vector<std::vector<size_t>> adjacent(n);
  for (const Edge& e : edges)
    if (e.from < n && e.to < n && e.from != e.to) adjacent[e.from].push_back(e.to);
  // Sorted so that the result does not depend on the order of the edges; targets 3, 1, 3 become 1,
  // 3.
  for (auto& a : adjacent) {
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
  }
  // Open means the box is on the current search path, so an edge to it closes a cycle; Done means
  // its edges have all been followed.
  enum { Fresh, Open, Done };
  std::vector<int> state(n, Fresh);
  Graph g{std::vector<std::vector<size_t>>(n), std::vector<std::vector<size_t>>(n)};
  auto add = [&](size_t a, size_t b) {
    // A turned edge may exist already: with 0 to 1 and 1 to 0, the second turns into 0 to 1 again
    // and is dropped here.
    if (std::find(g.out[a].begin(), g.out[a].end(), b) != g.out[a].end()) return;
    g.out[a].push_back(b);
    g.in[b].push_back(a);
  };
  // Iterative depth-first search, so that long chains do not exhaust the stack.
  for (size_t root = 0; root < n; ++root) {
    if (state[root] != Fresh) continue;
    std::vector<std::pair<size_t, size_t>> stack{{root, 0}};
    state[root] = Open;
    while (!stack.empty()) {
      // Both names refer into the stack, and the push below may move its contents, so neither may
      // be used after it.
      auto& [v, next] = stack.back();
      if (next == adjacent[v].size()) {
        state[v] = Done;
        stack.pop_back();
        continue;
      }
      size_t w = adjacent[v][next++];
      // With 0 to 1, 1 to 2 and 2 to 0, box 0 is still open when 2 is reached, so the last edge
      // becomes 0 to 2 and the layers come out as 0, 1 and 2.
      if (state[w] == Open) {
        add(w, v);
      } else {
        add(v, w);
        if (state[w] == Fresh) {
          state[w] = Open;
          stack.push_back({w, 0});
        }
      }
    }
  }
  return g;
}

// Takes boxes in an order where each comes after its predecessors, and puts it one layer below the
// deepest of them. Boxes without incoming edges are in layer 0.
std::vector<int> LongestPathLayers(const Graph& g) {
  size_t n = g.out.size();
  std::vector<int> layer(n, 0);
  std::vector<size_t> pending(n);
  std::vector<size_t> ready;
  for (size_t v = 0; v < n; ++v) {
    pending[v] = g.in[v].size();
    if (pending[v] == 0) ready.push_back(v);
  }
  // Goes by index because the list grows while it is walked.
  for (size_t i = 0; i < ready.size(); ++i) {
    size_t v = ready[i];
    for (size_t w : g.out[v]) {
      layer[w] = std::max(layer[w], layer[v] + 1);
      // Only when the last predecessor has been handled is the layer of w final and may be passed
      // on.
      if (--pending[w] == 0) ready.push_back(w);
    }
  }
  return layer;
}

// One sweep: each layer after the first (in sweep order) is sorted by the mean position of
// its neighbours in the layer before it; boxes without neighbours keep their place.
void Sweep(std::vector<std::vector<size_t>>& layers, std::vector<double>& position,
           const std::vector<std::vector<size_t>>& neighbours, bool forward) {
  size_t count = layers.size();
  for (size_t step = 1; step < count; ++step) {
    // Backwards with 4 layers this visits 2, 1 and 0; the layer where a sweep starts keeps its
    // order.
    auto& layer = layers[forward ? step : count - 1 - step];
    std::vector<std::pair<double, size_t>> keyed;
    for (size_t v : layer) {
      double sum = 0;
      size_t k = 0;
      // An edge may span several layers, so neighbours farther away count as well. Neighbours at 0
      // and 3 give the key 1.5.
      for (size_t w : neighbours[v]) {
        sum += position[w];
        ++k;
      }
      keyed.push_back({k ? sum / static_cast<double>(k) : position[v], v});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Places are numbered anew at once, because the next layer of this sweep is sorted by them.
    for (size_t i = 0; i < keyed.size(); ++i) {
      layer[i] = keyed[i].second;
      position[keyed[i].second] = static_cast<double>(i);
    }
  }
}

}  // namespace

void LayeredLayout(std::vector<Box>& boxes, const std::vector<Edge>& edges, LayoutDirection direction,
                   int iterations, int layerSpacing, int columnSpacing) {
  size_t n = boxes.size();
  // The maximum taken below needs at least one box.
  if (n == 0) return;
  Graph g = Acyclic(n, edges);
  std::vector<int> layerOf = LongestPathLayers(g);
  int layerCount = *std::max_element(layerOf.begin(), layerOf.end()) + 1;
  std::vector<std::vector<size_t>> layers(layerCount);
  for (size_t v = 0; v < n; ++v) layers[layerOf[v]].push_back(v);
  std::vector<double> position(n);
  for (const auto& layer : layers)
    for (size_t i = 0; i < layer.size(); ++i) position[layer[i]] = static_cast<double>(i);
  // Incoming edges steer the way down and outgoing ones the way back. With 0 or fewer iterations
  // the boxes stay in index order.
  for (int i = 0; i < std::max(iterations, 0); ++i) {
    Sweep(layers, position, g.in, true);
    Sweep(layers, position, g.out, false);
  }

  // Sizes along the layer axis (depth) and across it (breadth) for the direction.
  bool vertical = direction == LayoutDirection::Up || direction == LayoutDirection::Down;
  auto depthOf = [&](size_t v) { return vertical ? boxes[v].Height() : boxes[v].Width(); };
  auto breadthOf = [&](size_t v) { return vertical ? boxes[v].Width() : boxes[v].Height(); };
  std::vector<int> layerDepth(layerCount, 0), layerBreadth(layerCount, 0);
  for (int l = 0; l < layerCount; ++l) {
    for (size_t i = 0; i < layers[l].size(); ++i) {
      layerDepth[l] = std::max(layerDepth[l], depthOf(layers[l][i]));
      layerBreadth[l] += breadthOf(layers[l][i]) + (i ? columnSpacing : 0);
    }
  }
  int widest = *std::max_element(layerBreadth.begin(), layerBreadth.end());
  // Layers 40, 60 and 40 deep with a spacing of 20 give 140 + 40 = 180.
  int totalDepth = std::accumulate(layerDepth.begin(), layerDepth.end(), 0) + layerSpacing * (layerCount - 1);
  bool reversed = direction == LayoutDirection::Up || direction == LayoutDirection::Left;

  // Offsets from the top-left corner of the layout, x to the right and y downwards.
  int depthAt = 0;
  for (int l = 0; l < layerCount; ++l) {
    // For Up and Left the layers are counted from the far end: with the total of 180 above, the
    // first layer starts at 180 - 0 - 40 = 140 and the last at 180 - 140 - 40 = 0.
    int from = reversed ? totalDepth - depthAt - layerDepth[l] : depthAt;
    // Centres a narrower layer: 100 wide under a widest of 300, it starts at 100.
    int across = (widest - layerBreadth[l]) / 2;
    for (size_t v : layers[l]) {
      // Read before the box is overwritten below, so that it keeps its size.
      int w = boxes[v].Width(), h = boxes[v].Height();
      // Centred in its layer's depth.
      int along = from + (layerDepth[l] - depthOf(v)) / 2;
      int x = vertical ? across : along;
      int y = vertical ? along : across;
      // Diagram coordinates fall below zero going down, with a margin of 10: a box of 100 by 50 at
      // offset 0, 0 becomes 10, -10, 110, -60.
      boxes[v] = Box{10 + x, -10 - y, 10 + x + w, -10 - y - h};
      across += breadthOf(v) + columnSpacing;
    }
    depthAt += layerDepth[l] + layerSpacing;
  }
}

}  // namespace valdo::modeltool::diagrams
