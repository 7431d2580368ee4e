#pragma once

// One damaged rectangle of a frame drawn, or a whole tree when there is no damage. For every
// visible layer, in order: its shadow, background, contents image, its own content, its
// sublayers (clipped to its rounded bounds when it masks them) and its border; a layer with
// opacity below 1 is composited as a group. Within a damaged rectangle drawing starts at the last
// opaque layer that covers all of it (the frame's scan knows), so nothing beneath is drawn.
//
// The pass keeps what it knows of the colours in the pixels (KnownColours): every paint goes
// through paint() or fill(), which tell it. Kept pixels and shadows over one known colour are
// copied, flattened over it, instead of blended; an opaque fill of the colour already there is
// skipped; a square fill leaves out the whole pixels that later opaque layers of another colour
// paint over anyway.
//
// A pass lives on the stack for one rectangle; what outlives it is the renderer's cache.

#include "platform/animation/KnownColours.h"
#include "platform/animation/LayerScan.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CALayer;

namespace platform {

class ContentRaster;
class GraphicsContext;
class RenderCache;

class PaintPass {
public:
    // scan may be null when nothing is damaged (a whole picture); followsDamage records where
    // moving layers were shown, for a renderer that draws a screen which stays between frames.
    PaintPass(GraphicsContext& context, const LayerScan* scan, RenderCache& cache, double time,
              bool followsDamage);

    // Draws root and everything below it in root's own bounds coordinates, within damage if any.
    void draw(CALayer& root, std::optional<CGRect> damage);
    // Records what the cache keeps of layer, under root, as a pass drawing root would, unless
    // it is kept already: the content of a layer that paints no more than a square, and the mask
    // of a shadow of its shape.
    void learn(const CALayer& root, CALayer& layer);
    // The device pixels of before, the layer's content kept before it changed, and of its content
    // now, which it records, both where a pass drawing root draws the layer, back in root
    // coordinates; nothing when before was kept for another placement.
    std::optional<CGRect> changedContentArea(const CALayer& root, CALayer& layer,
                                             const ContentRaster& before);
    // How many layers drew something.
    int layersDrawn() const { return m_layersDrawn; }

private:
    void startAt(CALayer& root, const CGRect& area);
    void clearUncovered(const CGRect& area);
    // What of area (root coordinates) the scan's covers that count leave uncovered, in whole
    // device pixels; nothing when none of them cuts it.
    std::optional<std::vector<CGRect>>
    uncovered(const CGRect& area, const std::function<bool(const LayerScan::Cover&)>& counts) const;
    void drawLayer(CALayer& layer, const CGAffineTransform& toRoot, bool withShadow);
    void drawBackground(CALayer& layer, const CGAffineTransform& toRoot);
    void drawSublayers(CALayer& layer, const CGAffineTransform& toRoot);
    void drawBorder(CALayer& layer, const CGRect& rootArea);
    void drawShadow(CALayer& layer, const CGRect& rootArea);
    void drawOwnContent(CALayer& layer, const CGRect& rootArea);
    // Whether the layer is entered: it is the start layer or after it, or leads to it.
    bool enters(const CALayer& layer, bool& passThrough);

    // Every paint goes through here: what it painted over is no longer of a known colour.
    template <typename Paint> void paint(const CGRect& rootArea, Paint&& draw) {
        draw();
        m_known.painted(rootArea);
    }
    // An opaque or translucent fill of the layer's square or rounded background.
    void fill(const CALayer& layer, const CGAffineTransform& toRoot, bool replace);
    // The whole pixels an opaque fill leaves one colour, as far as the clip lets it reach.
    void learnFill(const CALayer& layer, const CGAffineTransform& toRoot);
    bool fillIsRedundant(const CALayer& layer, const CGRect& rootArea) const;
    // Fills the layer's square background, leaving out the whole pixels that opaque layers of
    // another colour drawn after it paint over anyway; replace sets the pixels instead of blending.
    void fillUncovered(const CALayer& layer, const CGAffineTransform& toRoot, bool replace);
    // The opaque colour that every pixel of deviceArea within the damage holds now, when known.
    std::optional<UIColor> colourBeneath(const CGRect& deviceArea) const;

    // The layer's content kept as pixels for the context's placement, recorded if need be.
    std::shared_ptr<ContentRaster>& keptContent(CALayer& layer);
    std::shared_ptr<ContentRaster> recordContent(CALayer& layer, bool keepsTranslucent);
    // The mask of the shadow of the layer's shape for the context's placement, made if need be;
    // null when none of it falls on the surface.
    const std::shared_ptr<ShadowMask>& keptShadow(CALayer& layer);
    // Runs body with the context placed where a pass drawing root draws layer, so that what it
    // keeps of the layer is found when the layer is drawn.
    void whereDrawn(const CALayer& root, const CALayer& layer, const std::function<void()>& body);
    // Whether clipping the layer to its bounds would leave every pixel it draws inside as it is.
    bool maskCutsNothing(CALayer& layer);

    GraphicsContext& m_context;
    const LayerScan* m_scan;
    RenderCache& m_cache;
    const double m_time;
    const bool m_followsDamage;
    int m_layersDrawn = 0;

    std::optional<CGRect> m_damage;
    const CALayer* m_root = nullptr;
    // The opaque layer that covers the damage, which drawing starts at, its ancestors, which are
    // only passed through on the way to it, and whether the pass has reached it.
    const CALayer* m_startCover = nullptr;
    std::vector<const CALayer*> m_pathToCover;
    bool m_coverReached = true;
    bool m_replaceRootFill = false;
    int m_groupDepth = 0;
    int m_softClipDepth = 0; // masks that blend their edges (rounded, or between pixels)
    CGAffineTransform m_rootToDevice;
    KnownColours m_known;
};

} // namespace platform
