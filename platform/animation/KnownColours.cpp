#include "platform/animation/KnownColours.h"

#include <algorithm>

namespace platform {

void KnownColours::start(const CGRect& damage, const UIColor& colour) {
    m_areas.assign(1, {damage, colour, {}});
}

void KnownColours::startUnknown(const CGRect& damage) {
    m_areas.assign(1, {damage, std::nullopt, {}});
}

void KnownColours::filled(const CGRect& area, const UIColor& colour) {
    if (area.isEmpty()) return;
    // The oldest areas after the damaged rectangle's own are the likeliest to be painted over by now.
    constexpr std::size_t kMostAreas = 16;
    if (m_areas.size() == kMostAreas) m_areas.erase(m_areas.begin() + 1);
    m_areas.push_back({area, colour, {}});
}

void KnownColours::painted(const CGRect& area) {
    for (std::size_t i = 0; i < m_areas.size();) {
        Area& known = m_areas[i];
        CGRect over = area.intersection(known.area);
        if (over.isEmpty()) {
            ++i;
            continue;
        }
        // A long list costs more to search than the fills it saves.
        constexpr std::size_t kMostPaintedOver = 64;
        bool whole = area.contains(known.area) || known.paintedOver.size() >= kMostPaintedOver;
        if (whole && i > 0) {
            // Known nowhere any more: an area after the damaged rectangle's own is forgotten.
            m_areas.erase(m_areas.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (whole)
            known.paintedOver.assign(1, known.area);
        else
            known.paintedOver.push_back(over);
        ++i;
    }
}

std::optional<UIColor> KnownColours::colourOf(const CGRect& area) const {
    if (m_areas.empty()) return std::nullopt;
    // Only what the damaged rectangle (the first area) lets through is drawn.
    CGRect inside = area.intersection(m_areas.front().area);
    for (const Area& known : m_areas)
        if (known.colour && known.area.contains(inside) &&
            std::none_of(known.paintedOver.begin(), known.paintedOver.end(),
                         [&](const CGRect& r) { return r.intersects(inside); }))
            return known.colour;
    return std::nullopt;
}

} // namespace platform
