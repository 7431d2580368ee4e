#include "platform/animation/LayerRenderer.h"

#include "platform/animation/DamageTracker.h"
#include "platform/animation/PaintPass.h"
#include "platform/animation/layer_geometry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/ContentRaster.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace platform {

using layer_geometry::kEdge;
using layer_geometry::paintsOnlyItsContent;

namespace {

// The box around the part of a stroked arc's circle from angle a to b, pen and caps included.
CGRect arcPieceArea(const StrokedArc& arc, CGFloat a, CGFloat b) {
    CGFloat reach = arc.reach + kEdge;
    return CGPath::arc(arc.centre, arc.radius, std::min(a, b), std::max(a, b), true)
        .boundingBox()
        .insetBy(-reach, -reach);
}

// Damages what changes between two strokes of one arc: where the circle, pen or overlap differ,
// both whole; else the two stretches that the ends swept, each with the caps at both of its ends.
void addArcDamage(const StrokedArc& was, StrokedArc is, const CGRect& wasArea, const CGRect& isArea,
                  DamageTracker& tracker) {
    constexpr CGFloat kSame = 1e-6;
    // The same angles a whole turn on.
    CGFloat turns = std::round((was.from - is.from) / (2 * kPi)) * 2 * kPi;
    is.from += turns, is.to += turns;
    bool sameCircle = std::abs(was.centre.x - is.centre.x) <= kSame &&
                      std::abs(was.centre.y - is.centre.y) <= kSame &&
                      std::abs(was.radius - is.radius) <= kSame && std::abs(was.reach - is.reach) <= kSame;
    if (!sameCircle || is.from >= was.to || was.from >= is.to) {
        tracker.add(wasArea);
        tracker.add(isArea);
        return;
    }
    if (was.from != is.from) tracker.add(arcPieceArea(is, was.from, is.from));
    if (was.to != is.to) tracker.add(arcPieceArea(is, was.to, is.to));
}

CGRect withEdges(const LayerScan::Animated& animated) {
    return animated.solid ? animated.area.insetBy(-kEdge, -kEdge) : animated.area;
}

} // namespace

LayerScan LayerRenderer::scan(CALayer& root, double time) const {
    root.pruneFinishedAnimationsInTree(time);
    return LayerScan::of(root, time, m_cache);
}

void LayerRenderer::render(CALayer& layer, GraphicsContext& context, double time) {
    m_cache.forgetGone();
    layer.pruneFinishedAnimationsInTree(time);
    // Drawn whole, nothing needs to be known of what covers what.
    PaintPass pass(context, nullptr, m_cache, time, m_followsDamage);
    pass.draw(layer, std::nullopt);
    m_layersDrawn = pass.layersDrawn();
}

void LayerRenderer::render(const LayerScan& scan, CALayer& layer, GraphicsContext& context,
                           const std::vector<CGRect>& damage) {
    m_cache.forgetGone();
    m_layersDrawn = 0;
    // What covers what is the same for every rectangle of one moment.
    for (const CGRect& rect : damage) {
        PaintPass pass(context, &scan, m_cache, scan.time, m_followsDamage);
        pass.draw(layer, rect);
        m_layersDrawn += pass.layersDrawn();
    }
}

void LayerRenderer::learn(const CALayer& root, CALayer& layer, GraphicsContext& context, double time) {
    PaintPass(context, nullptr, m_cache, time, m_followsDamage).learn(root, layer);
}

std::optional<CGRect> LayerRenderer::changedContentArea(const CALayer& root, CALayer& layer,
                                                        GraphicsContext& context, double time) {
    if (!paintsOnlyItsContent(layer) || !layer.contentIsStill()) return std::nullopt;
    for (const CALayer* up = &layer; up != &root; up = up->superlayer())
        if (!up || up->hasAnimations() || m_cache.shownMoved(*up)) return std::nullopt;
    const RenderCache::Kept* kept = m_cache.find(layer);
    if (!kept || !kept->content) return std::nullopt;
    // Held here: recording the content now replaces it in the cache.
    std::shared_ptr<ContentRaster> before = kept->content;
    return PaintPass(context, nullptr, m_cache, time, m_followsDamage)
        .changedContentArea(root, layer, *before);
}

std::shared_ptr<Bitmap> LayerRenderer::renderToBitmap(CALayer& layer, double scale, double time) {
    auto bitmap = Bitmap::create(layer.bounds().size, scale);
    GraphicsContext context(*bitmap);
    context.translate(-layer.bounds().origin.x, -layer.bounds().origin.y);
    LayerRenderer().render(layer, context, time);
    return bitmap;
}

bool LayerRenderer::cameToRest(const LayerScan::Animated& animated) const {
    auto mover = animated.mover.lock();
    return animated.onlyMoves && mover && !mover->hasAnimations() && !m_cache.shownMoved(*mover);
}

void LayerRenderer::addAnimationDamage(const LayerScan& scan, DamageTracker& tracker) {
    m_followsDamage = true;
    std::vector<LayerScan::Animated> now = scan.uncovered();
    // A square of one colour that moved changed only where it and its old place differ, and an
    // arc that turned or grew on the same circle only around its ends.
    std::vector<std::optional<std::size_t>> before(now.size());
    std::vector<bool> matched(m_lastAnimated.size(), false);
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (!now[i].solid && !now[i].arc) continue;
        auto layer = now[i].layer.lock();
        for (std::size_t j = 0; j < m_lastAnimated.size() && !before[i]; ++j)
            if (m_lastAnimated[j].solid == now[i].solid && !matched[j] &&
                m_lastAnimated[j].layer.lock() == layer && (now[i].solid || m_lastAnimated[j].arc))
                before[i] = j, matched[j] = true;
    }
    for (std::size_t j = 0; j < m_lastAnimated.size(); ++j)
        if (!matched[j] && !cameToRest(m_lastAnimated[j])) tracker.add(withEdges(m_lastAnimated[j]));
    std::vector<CGRect> changed;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (!before[i]) {
            tracker.add(withEdges(now[i]));
            continue;
        }
        const LayerScan::Animated& was = m_lastAnimated[*before[i]];
        if (now[i].arc) {
            addArcDamage(*was.arc, *now[i].arc, was.area, now[i].area, tracker);
            continue;
        }
        changed = was.area.subtracting(now[i].area);
        for (const CGRect& strip : now[i].area.subtracting(was.area))
            changed.push_back(strip);
        for (const CGRect& strip : changed)
            tracker.add(strip.insetBy(-kEdge, -kEdge));
    }
    m_lastAnimated = std::move(now);
}

std::optional<CGRect> LayerRenderer::damageOfMovedLayer(const CALayer::MovedLayer& moved) const {
    auto shown = m_cache.shownMoved(*moved.layer);
    switch (moved.change) {
    case CALayer::MovedLayer::Change::Leaving:
        // Where it was last shown, which is not where it rests when an animation moved it.
        if (const CALayer* parent = moved.layer->superlayer(); shown && parent)
            return parent->convertRectToRoot(shown->apply(moved.layer->visualBounds()));
        return moved.restingArea;
    case CALayer::MovedLayer::Change::Arriving:
        return moved.restingArea;
    case CALayer::MovedLayer::Change::StoppedMoving:
        // It comes back to where it rests from where it was shown, if that was elsewhere.
        if (shown) return moved.restingArea;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace platform
