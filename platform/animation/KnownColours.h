#pragma once

// What a paint pass knows of the colours already in the pixels of its damaged rectangle: areas,
// in root coordinates, that hold one opaque colour, each until something else is painted over a
// part of it. The damaged rectangle itself comes first, with the colour drawing starts from when
// that is known, or none; the opaque fills painted since follow. Every paint of the pass reports
// here, so nothing counts as known once anything has been painted over it.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <optional>
#include <vector>

namespace platform {

class KnownColours {
public:
    // Starts over: every pixel of the damaged rectangle holds colour.
    void start(const CGRect& damage, const UIColor& colour);
    // Starts over with nothing known of the damaged rectangle's pixels: only fills since count.
    void startUnknown(const CGRect& damage);
    // Whether the pass follows its pixels' colours (it has started).
    bool any() const { return !m_areas.empty(); }
    // The damaged rectangle, while anything is known.
    const CGRect& damage() const { return m_areas.front().area; }

    // The whole pixels of area (within the damaged rectangle) now hold the opaque colour.
    void filled(const CGRect& area, const UIColor& colour);
    // Something was painted over area.
    void painted(const CGRect& area);
    // The colour that every pixel of area within the damaged rectangle holds now, if known.
    std::optional<UIColor> colourOf(const CGRect& area) const;

private:
    struct Area {
        CGRect area;
        std::optional<UIColor> colour;   // none for a damaged rectangle whose pixels are not known
        std::vector<CGRect> paintedOver; // parts painted over since
    };
    std::vector<Area> m_areas;
};

} // namespace platform
