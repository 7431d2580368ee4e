#pragma once

// The damage of subtrees that leave a layer tree and arrive in it between two frames. A subtree
// that arrives where another left (the one arrival in a superlayer that one left, at the same
// place among its sublayers, the superlayer where it was on the screen) often begins as that one
// did: a screen's background that the next screen fills alike, say. What both paint alike, in
// the same order from their start, leaves every pixel as it was, so only the areas of what
// follows are damaged, in a few rectangles; a fill of the colour those left beneath it changes
// nothing of its own. Any other leaving damages where the subtree was shown, and any other
// arrival the area its subtree paints.
//
// Damage that layers inside a subtree report after it arrived, and layers that arrive inside it
// in the same frame, need no rectangle of their own: the subtree's painting is read when the
// frame is drawn, and all of it is damaged or compared then.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CALayer;

namespace platform {

class RenderCache;

class SwapDamage {
public:
    // layer is leaving its superlayer and is still in it; shownArea: where the frames showed it.
    void leaving(const CALayer& layer, const CGRect& shownArea, const RenderCache& cache);
    void arriving(const CALayer& layer);
    // Whether damage that layer reports now is left to a subtree that arrived this frame.
    bool heldByArrival(const CALayer& layer) const;
    bool pending() const { return !m_left.empty() || !m_arrived.empty(); }
    // The damage of the leavings and arrivals since the last frame, whose time is t, drawn
    // under rootToDevice; forgets them. learn records what the cache keeps of a layer that
    // arrived (PaintPass::learn): content never drawn may turn out to draw nothing, and a
    // shadow's mask says how far it reaches.
    std::vector<CGRect> take(const RenderCache& cache, const CGAffineTransform& rootToDevice, double time,
                             const std::function<void(CALayer&)>& learn);

    // What one layer of a subtree paints, in painter order: a plain rectangle of one colour, or
    // something else within an area.
    struct Step {
        CGRect area;
        std::optional<UIColor> fill;
        bool operator==(const Step&) const = default;
    };
    // What the frames drew: the renderer's cache, and the root's transform to device pixels.
    struct Placing {
        const RenderCache& cache;
        const CGAffineTransform& rootToDevice;
    };
    // The steps of the subtree under layer, toRoot its transform to the root; none when it is
    // animated or was last shown elsewhere than where it rests, which makes it no match for any.
    static std::optional<std::vector<Step>> stepsOf(const CALayer& layer, const CGAffineTransform& toRoot,
                                                    const Placing& placing);

private:
    struct Left {
        std::weak_ptr<const CALayer> superlayer;
        std::size_t index;
        CGAffineTransform superlayerToRoot;
        std::optional<std::vector<Step>> steps;
        CGRect shownArea;
    };
    std::vector<Left> m_left;
    std::vector<std::weak_ptr<CALayer>> m_arrived;
    CGAffineTransform m_rootToDevice; // of the last frame, which showed what leaves
};

} // namespace platform
