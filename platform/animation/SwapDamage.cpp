#include "platform/animation/SwapDamage.h"

#include "platform/animation/CALayer.h"
#include "platform/animation/DamageTracker.h"
#include "platform/animation/RenderCache.h"
#include "platform/animation/layer_geometry.h"

#include <algorithm>
#include <cmath>

namespace platform {

using namespace layer_geometry;

namespace {

// The rectangles that a swap's damage may take: drawing a few apart leaves out what lies
// between them, and each costs a walk of the tree.
constexpr std::size_t kSwapRectangles = 4;

std::size_t indexIn(const CALayer& superlayer, const CALayer& layer) {
    const auto& sublayers = superlayer.sublayers();
    auto it = std::find_if(sublayers.begin(), sublayers.end(),
                           [&](const auto& sub) { return sub.get() == &layer; });
    return static_cast<std::size_t>(it - sublayers.begin());
}

// Whether the layer paints nothing but its background's square, when its content paints nothing.
bool fillsItsSquare(const CALayer& layer) {
    return layer.backgroundColor() && paintsNoMoreThanASquare(layer);
}

// Has the cache learn what it keeps of the layers under layer that it does not know yet.
void learnArrived(CALayer& layer, const std::function<void(CALayer&)>& learn) {
    if (layer.isHidden()) return;
    learn(layer);
    for (const auto& sublayer : layer.sublayers())
        learnArrived(*sublayer, learn);
}

// Whether two placements put every point within a millionth of a pixel of each other's.
bool placedAlike(const CGAffineTransform& p, const CGAffineTransform& q) {
    constexpr CGFloat kSame = 1e-6;
    return std::abs(p.a - q.a) <= kSame && std::abs(p.b - q.b) <= kSame && std::abs(p.c - q.c) <= kSame &&
           std::abs(p.d - q.d) <= kSame && std::abs(p.tx - q.tx) <= kSame && std::abs(p.ty - q.ty) <= kSame;
}

// What layer itself may paint, under toRoot. The shadow of its shape counts only as far as its
// kept mask changes pixels, when that mask was made for the layer as it is and where it is; its
// faint rim beyond that is no change.
CGRect ownArea(const CALayer& layer, const CGAffineTransform& toRoot, const RenderCache& cache,
               const CGAffineTransform& rootToDevice) {
    CGRect area = layer.paintedArea(toRoot, 0);
    // Not for a layer that paints more than a plain layer's bounds and shadow.
    if (!hasShadow(layer) || !shadowOfShape(layer) || area != toRoot.apply(layer.CALayer::visualBounds()))
        return area;
    const RenderCache::Kept* kept = cache.find(layer);
    if (!kept || !kept->shadow || !(kept->shadow->shape() == shadowShape(layer, layer.bounds())) ||
        !placedAlike(kept->shadow->transform(), toRoot.concat(rootToDevice)))
        return area;
    CGRect own = toRoot.apply(layer.bounds().insetBy(-kEdge, -kEdge));
    CGRect shadow = kept->shadow->visibleArea(shadowShade(layer));
    return shadow.isEmpty() ? own : own.unionWith(rootToDevice.inverted().apply(shadow));
}

// Adds the steps of layer's subtree; false when one of its layers is animated or was last shown
// elsewhere. exact: whether a plain fill paints exactly its rectangle here (no translucent group
// or rounded or turned clip above it); clip: the square clip above it, in root coordinates.
bool addSteps(const CALayer& layer, const CGAffineTransform& toRoot, const SwapDamage::Placing& placing,
              bool exact, std::optional<CGRect> clip, std::vector<SwapDamage::Step>& steps) {
    const RenderCache& cache = placing.cache;
    if (layer.isHidden()) return true;
    if (layer.hasAnimations() || cache.shownMoved(layer)) return false;
    exact = exact && layer.opacity() >= 1;
    bool aligned = axisAligned(toRoot);
    bool keepsNoPixels = cache.keepsNoPixels(layer);
    if (fillsItsSquare(layer) && keepsNoPixels && exact && aligned) {
        CGRect area = toRoot.apply(layer.bounds());
        steps.push_back({clip ? area.intersection(*clip) : area, layer.backgroundColor()});
    } else if (layer.backgroundColor() || layer.borderWidth() > 0 || hasShadow(layer) || layer.contents() ||
               !keepsNoPixels) {
        steps.push_back({ownArea(layer, toRoot, cache, placing.rootToDevice), std::nullopt});
    }
    if (layer.masksToBounds()) {
        if (aligned && layer.cornerRadius() == 0) {
            CGRect bounds = toRoot.apply(layer.bounds());
            clip = clip ? clip->intersection(bounds) : bounds;
        } else {
            exact = false;
        }
    }
    for (const auto& sublayer : layer.sublayers())
        if (!addSteps(*sublayer, sublayer->transformToSuperlayer().concat(toRoot), placing, exact, clip,
                      steps))
            return false;
    return true;
}

CGRect areaOf(const SwapDamage::Step& step) {
    return step.fill ? step.area.insetBy(-kEdge, -kEdge) : step.area;
}

// Whether step i of a list whose first `same` steps are fills both lists share fills the colour
// that those left everywhere it fills. It then changes nothing of its own: where a step between
// painted otherwise, that step's area is damaged already.
bool repaintsAlike(const std::vector<SwapDamage::Step>& steps, std::size_t same, std::size_t i) {
    const SwapDamage::Step& step = steps[i];
    if (!step.fill) return false;
    for (std::size_t k = same; k-- > 0;)
        if (steps[k].area.intersects(step.area))
            return steps[k].area.contains(step.area) && steps[k].fill == step.fill;
    return false;
}

} // namespace

std::optional<std::vector<SwapDamage::Step>>
SwapDamage::stepsOf(const CALayer& layer, const CGAffineTransform& toRoot, const Placing& placing) {
    std::vector<Step> steps;
    if (!addSteps(layer, toRoot, placing, true, std::nullopt, steps)) return std::nullopt;
    return steps;
}

void SwapDamage::leaving(const CALayer& layer, const CGRect& shownArea, const RenderCache& cache) {
    const CALayer* superlayer = layer.superlayer();
    if (!superlayer) return;
    m_left.push_back({superlayer->weak_from_this(), indexIn(*superlayer, layer),
                      superlayer->transformToRoot(),
                      stepsOf(layer, layer.transformToRoot(), {cache, m_rootToDevice}), shownArea});
}

void SwapDamage::arriving(const CALayer& layer) {
    // Its superlayer holds it as a layer that may be drawn.
    if (const CALayer* superlayer = layer.superlayer())
        for (const auto& sublayer : superlayer->sublayers())
            if (sublayer.get() == &layer) return m_arrived.push_back(sublayer);
}

bool SwapDamage::heldByArrival(const CALayer& layer) const {
    if (m_arrived.empty()) return false;
    for (const CALayer* up = &layer; up; up = up->superlayer())
        for (const auto& arrived : m_arrived)
            if (arrived.lock().get() == up) return true;
    return false;
}

std::vector<CGRect> SwapDamage::take(const RenderCache& cache, const CGAffineTransform& rootToDevice,
                                     double time, const std::function<void(CALayer&)>& learn) {
    m_rootToDevice = rootToDevice;
    std::vector<CGRect> damage;
    auto count = [](const auto& list, const CALayer* superlayer, auto superlayerOf) {
        return std::count_if(list.begin(), list.end(),
                             [&](const auto& entry) { return superlayerOf(entry) == superlayer; });
    };
    auto leftFrom = [](const Left& left) { return left.superlayer.lock().get(); };
    auto arrivedIn = [](const std::weak_ptr<CALayer>& arrived) {
        auto layer = arrived.lock();
        return layer ? layer->superlayer() : nullptr;
    };
    std::vector<bool> matched(m_left.size(), false);
    for (const auto& weak : m_arrived) {
        auto layer = weak.lock();
        // Gone, or gone again from the tree: it was never shown.
        if (!layer || !layer->superlayer()) continue;
        // Inside a subtree that arrived too, whose painting holds its own.
        if (heldByArrival(*layer->superlayer())) continue;
        const CALayer* superlayer = layer->superlayer();
        CGAffineTransform toRoot = layer->transformToRoot();
        learnArrived(*layer, learn);
        auto steps = stepsOf(*layer, toRoot, {cache, rootToDevice});
        std::size_t index = indexIn(*superlayer, *layer);
        auto left = std::find_if(m_left.begin(), m_left.end(),
                                 [&](const Left& l) { return leftFrom(l) == superlayer; });
        bool swap = steps && left != m_left.end() && left->steps && left->index == index &&
                    left->superlayerToRoot == superlayer->transformToRoot() &&
                    count(m_left, superlayer, leftFrom) == 1 && count(m_arrived, superlayer, arrivedIn) == 1;
        if (!swap) {
            damage.push_back(subtreeArea(*layer, time, toRoot));
            continue;
        }
        matched[static_cast<std::size_t>(left - m_left.begin())] = true;
        const std::vector<Step>& was = *left->steps;
        std::size_t same = 0;
        while (same < was.size() && same < steps->size() && was[same].fill && was[same] == (*steps)[same])
            ++same;
        std::vector<CGRect> changed;
        auto addRest = [&](const std::vector<Step>& list) {
            for (std::size_t i = same; i < list.size(); ++i)
                if (!repaintsAlike(list, same, i)) changed.push_back(areaOf(list[i]));
        };
        addRest(was);
        addRest(*steps);
        for (const CGRect& area : mergedToAtMost(std::move(changed), kSwapRectangles))
            damage.push_back(area);
    }
    for (std::size_t i = 0; i < m_left.size(); ++i)
        if (!matched[i]) damage.push_back(m_left[i].shownArea);
    m_left.clear();
    m_arrived.clear();
    return damage;
}

} // namespace platform
