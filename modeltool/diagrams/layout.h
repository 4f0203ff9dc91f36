// A layered layout of boxes joined by directed edges (the tool's diagram layout).
//
// Cycles are broken by turning back the edges that close them (depth-first, in box order);
// each box then goes into the layer after the latest of its predecessors (longest path), the
// order inside the layers is improved by `iterations` sweeps of the barycentre heuristic, and
// the layers are laid out one after the other in the direction given: Down puts the first
// layer at the top and the edges pointing downwards, Up the first layer at the bottom, Right
// the first layer at the left, Left the first layer at the right. Layers are layerSpacing
// apart, boxes inside a layer columnSpacing apart, each layer centred on the widest.
// Box sizes are kept. Coordinates are the tool's (y decreases downwards); the top-left box
// corner of the whole layout is (10, -10). Pure function; thread-safe.
#pragma once

#include <cstddef>
#include <vector>

namespace valdo::modeltool::diagrams {

enum class LayoutDirection { Up, Down, Left, Right };

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return top - bottom; }
};

struct Edge {
  size_t from = 0, to = 0;  // indexes into the boxes
};

void LayeredLayout(std::vector<Box>& boxes, const std::vector<Edge>& edges, LayoutDirection direction,
                   int iterations, int layerSpacing, int columnSpacing);

}  // namespace valdo::modeltool::diagrams
