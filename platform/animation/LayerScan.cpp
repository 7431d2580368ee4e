#include "platform/animation/LayerScan.h"

#include "platform/animation/CALayer.h"
#include "platform/animation/CAShapeLayer.h"
#include "platform/animation/RenderCache.h"
#include "platform/animation/layer_geometry.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/ContentRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

using namespace layer_geometry;

namespace {

// The earliest change that any layer of the subtree presents from t on.
double subtreeNextChange(const CALayer& layer, double time) {
    if (layer.isHidden()) return std::numeric_limits<double>::infinity();
    double next = layer.nextPresentationChange(time);
    for (const auto& sublayer : layer.sublayers())
        next = std::min(next, subtreeNextChange(*sublayer, time));
    return next;
}

class Walker {
public:
    Walker(LayerScan& out, const RenderCache& cache) : m_out(out), m_cache(cache) {}

    void walk(CALayer& layer, const CGAffineTransform& toRoot, CGRect clip, bool translucent,
              bool insideAnimated) {
        if (layer.isHidden()) return;
        const double time = m_out.time;
        const int index = m_order++;
        translucent = translucent || opacityAt(layer, time) < 1;
        bool aligned = axisAligned(toRoot);
        if (aligned && layer.backgroundColor() && layer.cornerRadius() == 0)
            m_out.fillOrder.emplace(&layer, index);
        if (!translucent && aligned && fillsOpaque(layer)) {
            CGRect area = toRoot.apply(squareInterior(layer)).intersection(clip);
            // Moving layers are drawn up to half a pixel from where they are computed to be.
            if (insideAnimated || layer.hasAnimations()) area = area.insetBy(kEdge, kEdge);
            if (!area.isEmpty()) m_out.covers.push_back({&layer, area, index});
        }
        if (layer.masksToBounds())
            clip = aligned ? clip.intersection(toRoot.apply(squareInterior(layer))) : CGRect{};

        // An animated layer damages its whole subtree, unless it only moves and draws nothing but a
        // square of colour: then that square is followed on its own and each sublayer as a subtree.
        std::size_t first = m_out.animated.size();
        bool solid = false;
        if (!insideAnimated && layer.hasAnimations()) {
            solid = aligned && movesAPlainSquare(layer);
            m_out.animated.push_back({layer.weak_from_this(),
                                      solid ? toRoot.apply(layer.bounds()) : subtreeArea(layer, time, toRoot),
                                      solid, 0, solid ? std::nullopt : strokedArcOf(layer, toRoot, time),
                                      layer.weak_from_this(), layer.animationsOnlyMove()});
            insideAnimated = true;
        }
        for (const auto& sublayer : layer.sublayers()) {
            if (sublayer->isHidden()) continue;
            CGAffineTransform subToRoot = sublayer->presentationTransformToSuperlayer(time).concat(toRoot);
            std::size_t mine = m_out.animated.size();
            if (solid)
                m_out.animated.push_back({sublayer->weak_from_this(), subtreeArea(*sublayer, time, subToRoot),
                                          false, 0, std::nullopt, layer.weak_from_this(), true});
            walk(*sublayer, subToRoot, clip, translucent, insideAnimated);
            if (solid) m_out.animated[mine].end = m_order;
        }
        for (std::size_t i = first; i < m_out.animated.size(); ++i)
            if (m_out.animated[i].end == 0) m_out.animated[i].end = m_order;
    }

private:
    // Whether the layer's animations only move it and all it draws is a square of its colour (it
    // keeps no pixels of its own).
    bool movesAPlainSquare(const CALayer& layer) const {
        return layer.animationsOnlyMove() && paintsNoMoreThanASquare(layer) && m_cache.keepsNoPixels(layer);
    }

    LayerScan& m_out;
    const RenderCache& m_cache;
    int m_order = 0;
};

} // namespace

LayerScan LayerScan::of(CALayer& root, double time, const RenderCache& cache) {
    LayerScan scan;
    scan.time = time;
    if (!root.isHidden()) Walker(scan, cache).walk(root, {}, CGRect(-1e9, -1e9, 2e9, 2e9), false, false);
    return scan;
}

std::vector<LayerScan::Animated> LayerScan::uncovered() const {
    std::vector<Animated> shown;
    for (const Animated& moving : animated) {
        CGRect reach = moving.area.insetBy(-kEdge, -kEdge);
        bool covered = std::any_of(covers.begin(), covers.end(), [&](const Cover& cover) {
            return cover.order >= moving.end && cover.area.contains(reach);
        });
        if (!covered) shown.push_back(moving);
    }
    return shown;
}

double LayerScan::nextChange() const {
    double next = std::numeric_limits<double>::infinity();
    for (const Animated& moving : uncovered())
        if (auto layer = moving.layer.lock()) next = std::min(next, subtreeNextChange(*layer, time));
    return next;
}

std::optional<StrokedArc> strokedArcOf(const CALayer& layer, const CGAffineTransform& toRoot, double time) {
    const auto* shape = dynamic_cast<const CAShapeLayer*>(&layer);
    if (!shape || shape->path().isEmpty() || shape->fillColor() || !shape->strokeColor() ||
        layer.backgroundColor() || layer.borderWidth() > 0 || layer.shadowOpacity() > 0 || layer.delegate() ||
        !layer.sublayers().empty())
        return std::nullopt;
    // Turned and scaled alike in both directions, without a mirror: a circle stays a circle and
    // its angles only shift.
    CGFloat det = toRoot.a * toRoot.d - toRoot.b * toRoot.c;
    CGFloat scale = std::sqrt(std::abs(det));
    if (det <= 0 || std::abs(toRoot.a - toRoot.d) > 1e-9 * scale ||
        std::abs(toRoot.b + toRoot.c) > 1e-9 * scale)
        return std::nullopt;
    double from = std::clamp(layer.presentationValue("strokeStart", time), 0.0, 1.0);
    double to = std::clamp(layer.presentationValue("strokeEnd", time), 0.0, 1.0);
    double width = layer.presentationValue("lineWidth", time);
    if (!(from < to) || !(width > 0)) return std::nullopt;
    CGPath stroked = from <= 0 && to >= 1 ? shape->path() : shape->path().trimmed(from, to);
    const CGPath::Element* arc = stroked.loneArc();
    if (!arc) return std::nullopt;
    CGFloat turn = std::atan2(toRoot.b, toRoot.a);
    CGFloat start = std::min(arc->startAngle, arc->endAngle), end = std::max(arc->startAngle, arc->endAngle);
    // A whole circle or more has no ends to follow.
    if (end - start >= 2 * kPi) return std::nullopt;
    return StrokedArc{toRoot.apply(arc->point), arc->radius * scale, start + turn, end + turn,
                      smoothStrokeReach(width * scale, shape->lineCap())};
}

} // namespace platform
