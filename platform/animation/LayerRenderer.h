#pragma once

// Draws a layer tree at a moment of the clock, with the animated (presentation) values of
// each layer. For every visible layer, in order: its shadow, background, contents image, its
// own content, its sublayers (clipped to its rounded bounds when it masks them) and its border.
// A layer with opacity below 1 is composited as a group.
//
// Drawing into a window goes: collect damage (the root layer's damage handler and
// addAnimationDamage) into a DamageTracker, then render each pending rectangle; only those
// pixels change.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

class CALayer;

namespace platform {

class Bitmap;
class DamageTracker;
class GraphicsContext;

class LayerRenderer {
public:
    // Draws layer and everything below it in the layer's own bounds coordinates (its position
    // and transform are not applied), at clock time t. With a damage rectangle (in the same
    // coordinates) only that area is cleared and drawn, and layers outside it are skipped.
    void render(CALayer& layer, GraphicsContext& context, double time, std::optional<CGRect> damage = {});

    // A new bitmap of the layer's bounds at scale, with the tree drawn at time t.
    static std::shared_ptr<Bitmap> renderToBitmap(CALayer& layer, double scale, double time);

    // Adds the areas that animated layers cover at time t, and those they covered when last
    // asked, so that the frame at t redraws both where they were and where they are.
    void addAnimationDamage(CALayer& root, double time, DamageTracker& tracker);

    // How many layers drew something in the last render (for tests and statistics).
    int layersDrawn() const { return m_layersDrawn; }

private:
    void drawLayer(CALayer& layer, GraphicsContext& context, double time, const CGAffineTransform& toRoot,
                   const std::optional<CGRect>& damage, bool withShadow);
    void drawSublayers(CALayer& layer, GraphicsContext& context, double time, const CGAffineTransform& toRoot,
                       const std::optional<CGRect>& damage);
    void drawShadow(CALayer& layer, GraphicsContext& context, double time);
    void collectAnimated(CALayer& layer, double time, const CGAffineTransform& toRoot,
                         std::vector<CGRect>& out);

    int m_layersDrawn = 0;
    std::vector<CGRect> m_lastAnimated;
    std::vector<CGRect> m_scratch;
};

}
