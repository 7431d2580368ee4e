#pragma once

// The frames of a layer tree drawn into pixels that stay between frames, for every host: the
// window's, on the real clock, and the headless one's, on a virtual clock. It collects the damage
// the tree reports (its root's handlers), adds what animations change, draws only the damaged
// rectangles, and says when the next frame is wanted; a host only paces the frames and shows the
// rectangles drawn. A host may draw a frame in one go (draw) or a band at a time (damage, then
// render for each band).

#include "platform/animation/DamageTracker.h"
#include "platform/animation/LayerRenderer.h"
#include "platform/animation/SwapDamage.h"
#include "platform/graphics/Geometry.h"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

class CALayer;

namespace platform {

class GraphicsContext;

class FramePipeline {
public:
    // area: what the frames cover, in root coordinates (the canvas).
    explicit FramePipeline(const CGRect& area);
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // Draws root's tree from now on, starting with a whole frame; a pipeline follows one root at
    // a time, and lets go of it when the root goes.
    void follow(const std::shared_ptr<CALayer>& root);
    // The next frame redraws everything (new pixels, a new size).
    void redrawAll();

    // Whether a frame at time t would show something new: damage is pending, or an animation
    // has moved on since the last frame.
    bool wantsFrame(double time) const;
    // Draws the frame at time t into context, which holds the last frame's pixels; returns the
    // rectangles drawn (root coordinates), none when nothing changed.
    std::vector<CGRect> draw(GraphicsContext& context, double time);
    // The same in steps: what the frame at time t changes (root coordinates; context gives the
    // scale that content is drawn at); for each band of the frame, those of the rectangles that
    // meet it drawn into the band's context; and the end of the frame, which lets go of what it
    // made for all its bands. Every damaged pixel must be drawn before the next frame's damage is
    // asked for.
    std::vector<CGRect> damage(GraphicsContext& context, double time);
    void render(GraphicsContext& context, const std::vector<CGRect>& rects);
    void endFrame() { m_scan.reset(); }
    // When what the last frame shows next changes through an animation: its time while something
    // moves, infinity when nothing will (until the tree reports damage).
    double nextChange() const { return m_nextChange; }
    // Whether the last frame showed an animation that goes on.
    bool continuing() const { return m_continuing; }

    const LayerRenderer& renderer() const { return m_renderer; }

private:
    void unfollow();

    std::weak_ptr<CALayer> m_root;
    LayerRenderer m_renderer;
    DamageTracker m_tracker;
    std::vector<CGRect> m_reported; // since the last frame
    // Layers whose content alone changed since the last frame, with the area they reported.
    struct ChangedContent {
        CGRect area;
        std::weak_ptr<const CALayer> layer;
    };
    std::vector<ChangedContent> m_changedContent;
    SwapDamage m_swaps;              // since the last frame
    std::optional<LayerScan> m_scan; // of the frame whose damage was taken last
    bool m_redrawAll = true;
    double m_nextChange = std::numeric_limits<double>::infinity();
    bool m_continuing = false;
};

} // namespace platform
