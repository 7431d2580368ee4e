/*
 * Turns what a layer tree reports between frames into rectangles and draws only those. The
 * handlers that follow sets on the root fill the pending lists, damage empties them into the
 * tracker together with what animations change, and render draws from the scan that damage left.
 * The order is damage, render once or more, then endFrame; draw does all three for a single
 * context.
 */
#include "platform/animation/FramePipeline.h"

#include "platform/animation/CALayer.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <utility>

namespace platform {

FramePipeline::FramePipeline(const CGRect& area) : m_tracker(area) {}

FramePipeline::~FramePipeline() {
    unfollow();
}

void FramePipeline::unfollow() {
    // The handlers capture this, so a root that outlives the pipeline must not keep them.
    if (auto root = m_root.lock()) {
        root->setDamageHandler(nullptr);
        root->setMovedLayerHandler(nullptr);
    }
    m_root.reset();
}

void FramePipeline::follow(const std::shared_ptr<CALayer>& root) {
    if (root == m_root.lock()) return;
    unfollow();
    m_root = root;
    root->setDamageHandler([this](const CGRect& rect, const CALayer& by, CALayer::DamageCause cause) {
        if (m_swaps.heldByArrival(by)) return;
        // The layer is held weakly because it may go before the next frame; damage then uses the
        // reported area.
        if (cause == CALayer::DamageCause::Content)
            m_changedContent.push_back({rect, by.weak_from_this()});
        else
            m_reported.push_back(rect);
    });
    root->setMovedLayerHandler([this](const CALayer::MovedLayer& moved) {
        using Change = CALayer::MovedLayer::Change;
        if (moved.change == Change::Arriving) return m_swaps.arriving(*moved.layer);
        auto rect = m_renderer.damageOfMovedLayer(moved);
        if (moved.change == Change::Leaving)
            m_swaps.leaving(*moved.layer, rect.value_or(moved.restingArea), m_renderer.cache());
        else if (rect)
            m_reported.push_back(*rect);
    });
    redrawAll();
}

void FramePipeline::redrawAll() {
    m_redrawAll = true;
}

bool FramePipeline::wantsFrame(double time) const {
    return !m_root.expired() && (m_redrawAll || !m_reported.empty() || !m_changedContent.empty() ||
                                 m_swaps.pending() || time >= m_nextChange);
}

std::vector<CGRect> FramePipeline::draw(GraphicsContext& context, double time) {
    std::vector<CGRect> rects = damage(context, time);
    render(context, rects);
    endFrame();
    return rects;
}

void FramePipeline::render(GraphicsContext& context, const std::vector<CGRect>& rects) {
    auto root = m_root.lock();
    // Without a scan, before damage or after endFrame, nothing is drawn.
    if (root && m_scan && !rects.empty()) m_renderer.render(*m_scan, *root, context, rects);
}

std::vector<CGRect> FramePipeline::damage(GraphicsContext& context, double time) {
    m_scan.reset();
    auto root = m_root.lock();
    if (!root) return {};
    // The one walk of the frame: finished animations dropped (which may report damage), then
    // what covers what and what moves.
    LayerScan& scan = m_scan.emplace(m_renderer.scan(*root, time));
    // The scan has to come first, since dropping animations can add to m_reported through the
    // handlers. With the whole area pending, the steps below still run to empty the lists.
    if (m_redrawAll) m_tracker.addAll();
    m_redrawAll = false;
    for (const CGRect& rect : m_reported)
        m_tracker.add(rect);
    m_reported.clear();
    // Each layer once: the first look at its content replaces the pixels kept of it.
    std::vector<const CALayer*> looked;
    // The list is emptied before the loop, so a report made while looking at content waits for the
    // next frame.
    for (const auto& [area, weak] : std::exchange(m_changedContent, {})) {
        // The tree is the pipeline's to draw, its layers too.
        auto layer = std::const_pointer_cast<CALayer>(weak.lock());
        if (layer && std::find(looked.begin(), looked.end(), layer.get()) != looked.end()) continue;
        if (layer) looked.push_back(layer.get());
        auto changed = layer ? m_renderer.changedContentArea(*root, *layer, context, time) : std::nullopt;
        m_tracker.add(changed.value_or(area));
    }
    auto learn = [&](CALayer& layer) { m_renderer.learn(*root, layer, context, time); };
    for (const CGRect& rect : m_swaps.take(m_renderer.cache(), context.deviceTransform(), time, learn))
        m_tracker.add(rect);
    m_renderer.addAnimationDamage(scan, m_tracker);
    std::vector<CGRect> rects = m_tracker.take();
    // What this frame shows stays until then (a blinking caret's next step), or changes at once
    // while something moves.
    m_nextChange = scan.nextChange();
    // At time 5, a next change at 5 means something is moving, while 5.5 leaves this false and
    // lets wantsFrame wait until 5.5 unless damage comes first.
    m_continuing = m_nextChange <= time;
    return rects;
}

} // namespace platform
