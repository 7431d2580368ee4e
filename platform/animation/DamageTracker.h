#pragma once

// Collects the areas that need drawing again, in root-layer coordinates, in a short list: a
// new rectangle inside a pending one is dropped, one whose union with a pending rectangle is
// not much larger than the two together is merged into it, and when the list is full the
// whole area is pending instead.

#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <vector>

namespace platform {

// At most n rectangles (one at least) that cover rects: the two whose union adds least to what
// they cover are merged until n are left.
std::vector<CGRect> mergedToAtMost(std::vector<CGRect> rects, std::size_t n);

class DamageTracker {
public:
    explicit DamageTracker(const CGRect& area = {}, std::size_t capacity = 16);

    // Clipped to the area; empty rectangles are ignored.
    void add(const CGRect& rect);
    void addAll();
    bool empty() const { return m_rects.empty(); }
    const std::vector<CGRect>& pending() const { return m_rects; }
    // The pending rectangles, leaving none.
    std::vector<CGRect> take();

private:
    void insert(CGRect rect);

    CGRect m_area;
    std::size_t m_capacity;
    std::vector<CGRect> m_rects;
};

}
