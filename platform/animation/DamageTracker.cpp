#include "platform/animation/DamageTracker.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// How much two rectangles' union may add to what they cover, as a share of the smaller one, and
// still be merged: drawing a little more beats drawing twice where they overlap and keeping a
// long list, but a small rectangle far from a large one would add a band as wide as both.
constexpr CGFloat kMergeSlack = 0.25;

CGFloat areaOf(const CGRect& r) {
    return r.width() * r.height();
}

// What the union of a and b covers beyond what they cover.
CGFloat addedByUnion(const CGRect& a, const CGRect& b) {
    return areaOf(a.unionWith(b)) - areaOf(a) - areaOf(b) + areaOf(a.intersection(b));
}

} // namespace

std::vector<CGRect> mergedToAtMost(std::vector<CGRect> rects, std::size_t n) {
    while (rects.size() > std::max<std::size_t>(n, 1)) {
        std::size_t a = 0, b = 1;
        CGFloat least = addedByUnion(rects[0], rects[1]);
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (CGFloat added = addedByUnion(rects[i], rects[j]); added < least)
                    least = added, a = i, b = j;
        rects[a] = rects[a].unionWith(rects[b]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(b));
    }
    return rects;
}

DamageTracker::DamageTracker(const CGRect& area, std::size_t capacity)
    : m_area(area), m_capacity(std::max<std::size_t>(capacity, 1)) {}

void DamageTracker::add(const CGRect& rect) {
    insert(rect.intersection(m_area));
}

void DamageTracker::addAll() {
    m_rects.clear();
    if (!m_area.isEmpty()) m_rects.push_back(m_area);
}

std::vector<CGRect> DamageTracker::take() {
    return std::exchange(m_rects, {});
}

void DamageTracker::insert(CGRect rect) {
    if (rect.isEmpty()) return;
    for (const CGRect& pending : m_rects)
        if (pending.contains(rect)) return;
    // Merging may make the rectangle overlap others, so keep merging until nothing changes.
    bool merged = true;
    while (merged) {
        merged = false;
        for (auto it = m_rects.begin(); it != m_rects.end(); ++it) {
            if (rect.contains(*it) ||
                addedByUnion(*it, rect) <= kMergeSlack * std::min(areaOf(*it), areaOf(rect))) {
                rect = it->unionWith(rect);
                m_rects.erase(it);
                merged = true;
                break;
            }
        }
    }
    if (m_rects.size() >= m_capacity) return addAll();
    m_rects.push_back(rect);
}

} // namespace platform
