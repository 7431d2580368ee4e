#pragma once

// Draws a layer tree at a moment of the clock, with the animated (presentation) values of
// each layer. For every visible layer, in order: its shadow, background, contents image, its
// own content, its sublayers (clipped to its rounded bounds when it masks them) and its border.
// A layer with opacity below 1 is composited as a group.
//
// What does not change between frames is not drawn again: a layer's own content is kept as
// pixels (RenderCache.h) and composited, shadows keep their blurred masks, and within a
// damaged rectangle drawing starts at the last opaque layer that covers all of it, so nothing
// beneath is drawn, and an opaque fill of the colour already there is skipped. A square fill
// leaves out the whole pixels that opaque layers of another colour paint over later, and kept
// pixels or a shadow over a single known colour are copied, flattened over it once, instead of
// blended. A colour is known where the start layer or an opaque layer drawn since filled whole
// pixels, until anything else is drawn there.
//
// Drawing into a window goes: collect damage (the root layer's damage handler and
// addAnimationDamage) into a DamageTracker, then render each pending rectangle; only those
// pixels change. An animated layer that an opaque layer above it covers damages nothing, and a
// layer that only moves while it draws nothing but a rectangle of colour damages only the strips
// it uncovers and covers, besides what moves inside it.

#include "platform/animation/CALayer.h"
#include "platform/animation/RenderCache.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

class Bitmap;
class ContentRaster;
class DamageTracker;
class GraphicsContext;

class LayerRenderer {
public:
    // Draws layer and everything below it in the layer's own bounds coordinates (its position
    // and transform are not applied), at clock time t. With a damage rectangle (in the same
    // coordinates) only that area is drawn, and layers outside it or covered in it are skipped.
    void render(CALayer& layer, GraphicsContext& context, double time, std::optional<CGRect> damage = {});
    // The same for each of the damaged rectangles of one frame.
    void render(CALayer& layer, GraphicsContext& context, double time, const std::vector<CGRect>& damage);

    // A new bitmap of the layer's bounds at scale, with the tree drawn at time t.
    static std::shared_ptr<Bitmap> renderToBitmap(CALayer& layer, double scale, double time);

    // Adds the areas that animated layers cover at time t, and those they covered when last
    // asked, so that the frame at t redraws both where they were and where they are.
    void addAnimationDamage(CALayer& root, double time, DamageTracker& tracker);

    // What a layer that animations may have moved damages as it leaves or stops moving (the root's
    // moved-layer handler): where this renderer last showed it, when that was away from where it
    // rests.
    std::optional<CGRect> damageOfMovedLayer(const CALayer::MovedLayer& moved) const;
    // The layers' kept pixels and shadows, and where they were shown moved.
    const RenderCache& cache() const { return m_cache; }

    // When what the tree shows next changes through an animation of a layer that is not covered:
    // t while something moves, infinity when nothing will.
    double nextChange(CALayer& root, double time);

    // How many layers drew something in the last render (for tests and statistics).
    int layersDrawn() const { return m_layersDrawn; }

private:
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
    // Whether the animations that moved it are gone and it was last drawn where it now rests, so
    // that the pixels already show it as it stays.
    bool cameToRest(const Animated& animated) const;
    struct Walk {
        std::vector<Cover> covers;
        std::vector<Animated> animated;
        std::unordered_map<const CALayer*, int> fillOrder; // of layers that fill a plain rectangle
    };
    void walk(CALayer& layer, double time, const CGAffineTransform& toRoot, CGRect clip, bool translucent,
              bool insideAnimated, int& order, Walk& out) const;
    // The animated areas at time t that no opaque layer above covers.
    std::vector<Animated> uncoveredAnimations(CALayer& root, double time) const;

    // Walks the tree at time t for the opaque layers that cover others (m_found).
    void findCovers(CALayer& layer, double time);
    void renderArea(CALayer& layer, GraphicsContext& context, double time, std::optional<CGRect> damage);
    void drawLayer(CALayer& layer, GraphicsContext& context, double time, const CGAffineTransform& toRoot,
                   const std::optional<CGRect>& damage, bool withShadow);
    void drawSublayers(CALayer& layer, GraphicsContext& context, double time, const CGAffineTransform& toRoot,
                       const std::optional<CGRect>& damage);
    void drawShadow(CALayer& layer, GraphicsContext& context, double time);
    void drawOwnContent(CALayer& layer, GraphicsContext& context, double time, const CGRect& rootArea);
    // The layer's content kept as pixels for the context's placement, recorded if need be.
    std::shared_ptr<ContentRaster>& keptContent(CALayer& layer, GraphicsContext& context, double time);
    static std::shared_ptr<ContentRaster> recordContent(CALayer& layer, GraphicsContext& context, double time,
                                                        bool keepsTranslucent);
    // Whether clipping the layer to its bounds would leave every pixel it draws inside as it is.
    bool maskCutsNothing(CALayer& layer, GraphicsContext& context, double time);
    // An area (root coordinates) known to hold one opaque colour, and what has been drawn over
    // parts of it since.
    struct Uniform {
        CGRect area;
        UIColor colour;
        std::vector<CGRect> spoiled;
    };
    // The known colour that every pixel of rootArea within the damage holds now, if any.
    const Uniform* uniformAt(const CGRect& rootArea) const;
    // After an opaque fill: the whole pixels it leaves one colour, until something is drawn there.
    void addUniform(const CALayer& layer, GraphicsContext& context, const CGAffineTransform& toRoot);
    bool fillIsRedundant(const CALayer& layer, const CGRect& rootArea) const;
    // Fills the layer's square background, leaving out the whole pixels that opaque layers of
    // another colour drawn after it paint over anyway; replace sets the pixels instead of blending.
    void fillUncovered(const CALayer& layer, GraphicsContext& context, const CGAffineTransform& toRoot,
                       const std::optional<CGRect>& damage, bool replace);
    // The opaque colour that every pixel of deviceArea within the damage holds now, when known.
    std::optional<UIColor> uniformBeneath(const CGRect& deviceArea) const;
    void spoil(const CGRect& rootArea);

    int m_layersDrawn = 0;
    RenderCache m_cache;
    std::vector<Animated> m_lastAnimated;
    // A renderer that follows damage draws a screen that stays between frames (a window's): it
    // records where it showed each moving layer, so that an animation that ends where the layer
    // was last shown damages nothing. Other renderers draw pictures of a moment and record nothing.
    bool m_followsDamage = false;

    // For one damaged rectangle: the layer drawing starts at and its ancestors, and what is known
    // to be a single opaque colour so far.
    const CALayer* m_root = nullptr;
    const CALayer* m_start = nullptr;
    std::vector<const CALayer*> m_startPath;
    bool m_started = true;
    bool m_replaceRootFill = false;
    int m_groupDepth = 0;
    int m_softClipDepth = 0; // masks that blend their edges (rounded, or between pixels)
    CGAffineTransform m_rootToDevice;
    // The damaged rectangle and the start layer's colour first, then the opaque fills since.
    std::vector<Uniform> m_uniform;
    Walk m_found; // the covers of the damaged rectangle being drawn
};

}
