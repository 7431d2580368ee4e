#pragma once

// What a frame needs to know of a layer tree at one moment, found in one walk of it: the opaque
// rectangles that cover what lies beneath them (a damaged rectangle inside one is drawn from that
// layer on), the order in which layers fill plain rectangles (so that a fill can leave out what a
// later cover paints over anyway), and the areas that animations change, from which follow the
// damage of the next frame and when what the tree shows next changes.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CALayer;

namespace platform {

class RenderCache;
class ShadowMask;

struct LayerScan {
    // A rectangle (root coordinates) that a layer fills with an opaque colour, in painter order.
    struct Cover {
        const CALayer* layer;
        CGRect area;
        int order;
    };
    // What an animation moves: a layer's subtree, or the rectangle of one colour a moving layer
    // fills, with where it is and what it is drawn after.
    struct Animated {
        std::weak_ptr<CALayer> layer;
        CGRect area;
        bool solid = false;
        int end = 0;                   // the painter order just past its subtree
        std::optional<StrokedArc> arc; // when all it paints is an arc of a circle
        std::weak_ptr<CALayer> mover;  // the layer whose animations move it: itself or its superlayer
        bool onlyMoves = false;        // whether those animations do nothing but move it
    };

    double time = 0;
    std::vector<Cover> covers;
    std::vector<Animated> animated;
    std::unordered_map<const CALayer*, int> fillOrder; // of layers that fill a plain rectangle
    // The shadows of what layers draw (silhouettes), which a frame makes once for all the bands
    // it is drawn in; they go with the scan.
    mutable std::unordered_map<const CALayer*, std::shared_ptr<ShadowMask>> silhouettes;

    // The tree under root at time t. The cache tells which layers keep no pixels of their own.
    static LayerScan of(CALayer& root, double time, const RenderCache& cache);
    // The animated areas that no opaque layer drawn after them covers.
    std::vector<Animated> uncovered() const;
    // When what the tree shows next changes through an animation that is not covered: the scan's
    // time while something moves, infinity when nothing will.
    double nextChange() const;
};

// What the layer paints at time t under toRoot, in root coordinates, when that is nothing but a
// stroke along part of a circle (a spinner's arc): a turning arc then changes only around its two
// ends from one moment to the next.
std::optional<StrokedArc> strokedArcOf(const CALayer& layer, const CGAffineTransform& toRoot, double time);

} // namespace platform
