#include "platform/animation/SwapDamage.h"

#include "platform/animation/CALayer.h"
#include "platform/animation/RenderCache.h"
#include "platform/animation/layer_geometry.h"

#include <algorithm>

namespace platform {

using namespace layer_geometry;

namespace {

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

// Has the content of the layers under layer that may paint a plain square learnt where unknown.
void learnFills(CALayer& layer, const RenderCache& cache, const std::function<void(CALayer&)>& learnContent) {
    if (layer.isHidden()) return;
    if (fillsItsSquare(layer) && !cache.keepsNoPixels(layer)) learnContent(layer);
    for (const auto& sublayer : layer.sublayers())
        learnFills(*sublayer, cache, learnContent);
}

// Adds the steps of layer's subtree; false when one of its layers is animated or was last shown
// elsewhere. exact: whether a plain fill paints exactly its rectangle here (no translucent group
// or rounded or turned clip above it); clip: the square clip above it, in root coordinates.
bool addSteps(const CALayer& layer, const CGAffineTransform& toRoot, const RenderCache& cache, bool exact,
              std::optional<CGRect> clip, std::vector<SwapDamage::Step>& steps) {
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
        steps.push_back({layer.paintedArea(toRoot, 0), std::nullopt});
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
        if (!addSteps(*sublayer, sublayer->transformToSuperlayer().concat(toRoot), cache, exact, clip, steps))
            return false;
    return true;
}

CGRect areaOf(const SwapDamage::Step& step) {
    return step.fill ? step.area.insetBy(-kEdge, -kEdge) : step.area;
}

// Whether step i of a list whose first `same` steps are fills both lists share fills the colour
// that those left everywhere it fills, before any later step painted there: it changes nothing.
bool repaintsAlike(const std::vector<SwapDamage::Step>& steps, std::size_t same, std::size_t i) {
    const SwapDamage::Step& step = steps[i];
    if (!step.fill) return false;
    for (std::size_t j = same; j < i; ++j)
        if (areaOf(steps[j]).intersects(areaOf(step))) return false;
    for (std::size_t k = same; k-- > 0;)
        if (steps[k].area.intersects(step.area))
            return steps[k].area.contains(step.area) && steps[k].fill == step.fill;
    return false;
}

} // namespace

std::optional<std::vector<SwapDamage::Step>>
SwapDamage::stepsOf(const CALayer& layer, const CGAffineTransform& toRoot, const RenderCache& cache) {
    std::vector<Step> steps;
    if (!addSteps(layer, toRoot, cache, true, std::nullopt, steps)) return std::nullopt;
    return steps;
}

void SwapDamage::leaving(const CALayer& layer, const CGRect& shownArea, const RenderCache& cache) {
    const CALayer* superlayer = layer.superlayer();
    if (!superlayer) return;
    m_left.push_back({superlayer->weak_from_this(), indexIn(*superlayer, layer),
                      superlayer->transformToRoot(), stepsOf(layer, layer.transformToRoot(), cache),
                      shownArea});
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

std::vector<CGRect> SwapDamage::take(const RenderCache& cache, double time,
                                     const std::function<void(CALayer&)>& learnContent) {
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
        const CALayer* superlayer = layer->superlayer();
        CGAffineTransform toRoot = layer->transformToRoot();
        learnFills(*layer, cache, learnContent);
        auto steps = stepsOf(*layer, toRoot, cache);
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
        CGRect changed;
        auto addRest = [&](const std::vector<Step>& list) {
            for (std::size_t i = same; i < list.size(); ++i)
                if (!repaintsAlike(list, same, i))
                    changed = changed.isEmpty() ? areaOf(list[i]) : changed.unionWith(areaOf(list[i]));
        };
        addRest(was);
        addRest(*steps);
        if (!changed.isEmpty()) damage.push_back(changed);
    }
    for (std::size_t i = 0; i < m_left.size(); ++i)
        if (!matched[i]) damage.push_back(m_left[i].shownArea);
    m_left.clear();
    m_arrived.clear();
    return damage;
}

} // namespace platform
