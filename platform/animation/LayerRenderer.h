#pragma once

// Draws a layer tree at a moment of the clock, with the animated (presentation) values of each
// layer, and follows what changes from one frame to the next.
//
// A frame goes: scan the tree once at the frame's moment (LayerScan: what covers what, what
// animations change, when the next change comes), add the animations' damage to the damage the
// layers reported, then draw each damaged rectangle with a paint pass of its own (PaintPass);
// only those pixels change. An animated layer that an opaque layer above it covers damages
// nothing, a layer that only moves while it draws nothing but a rectangle of colour damages only
// the strips it uncovers and covers, and an arc that turns or grows on one circle only around its
// ends.
//
// What does not change between frames is not drawn again: the renderer keeps layers' content as
// pixels, and their shadows' masks, in its cache (RenderCache), and remembers where it showed
// layers that animations moved.

#include "platform/animation/CALayer.h"
#include "platform/animation/LayerScan.h"
#include "platform/animation/RenderCache.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Bitmap;
class DamageTracker;
class GraphicsContext;

class LayerRenderer {
public:
    // The frame's one walk of the tree at time t, after dropping the animations whose removal
    // on completion is due by then.
    LayerScan scan(CALayer& root, double time) const;

    // Draws layer and everything below it in the layer's own bounds coordinates (its position
    // and transform are not applied), whole, at clock time t.
    void render(CALayer& layer, GraphicsContext& context, double time);
    // Draws only the damaged rectangles of one frame (in the same coordinates), at the moment of
    // the scan of layer: layers outside them, or covered in them, are skipped.
    void render(const LayerScan& scan, CALayer& layer, GraphicsContext& context,
                const std::vector<CGRect>& damage);

    // A new bitmap of the layer's bounds at scale, with the tree drawn at time t.
    static std::shared_ptr<Bitmap> renderToBitmap(CALayer& layer, double scale, double time);

    // Adds the areas that uncovered animations change at the scan's moment, and those they
    // covered when last asked, so that the frame redraws both where they were and where they are.
    // A renderer asked this draws a screen that stays between frames, and from then on records
    // where it shows layers that animations move.
    void addAnimationDamage(const LayerScan& scan, DamageTracker& tracker);

    // What a layer that animations may have moved damages as it leaves or stops moving (the root's
    // moved-layer handler): where this renderer last showed it, when that was away from where it
    // rests.
    std::optional<CGRect> damageOfMovedLayer(const CALayer::MovedLayer& moved) const;

    // Records what the cache keeps of layer (PaintPass::learn), under root, as drawing root into
    // context at time t would.
    void learn(const CALayer& root, CALayer& layer, GraphicsContext& context, double time);
    // Where the pixels of a layer whose content alone changed differ, in root coordinates: within
    // the pixels it kept of the content before and those of the content now, which it records.
    // Nothing when that is not known: the layer paints more than its content, or it or a layer
    // above it moves, or its content was not kept for this placement.
    std::optional<CGRect> changedContentArea(const CALayer& root, CALayer& layer, GraphicsContext& context,
                                             double time);

    // The layers' kept pixels and shadows, and where they were shown moved.
    const RenderCache& cache() const { return m_cache; }
    // How many layers drew something in the last render (for tests and statistics).
    int layersDrawn() const { return m_layersDrawn; }

private:
    // Whether the animations that moved it are gone and it was last drawn where it now rests, so
    // that the pixels already show it as it stays.
    bool cameToRest(const LayerScan::Animated& animated) const;

    RenderCache m_cache;
    int m_layersDrawn = 0;
    std::vector<LayerScan::Animated> m_lastAnimated;
    bool m_followsDamage = false;
};

} // namespace platform
