#include "platform/animation/DamageTracker.h"

#include <utility>

namespace platform {

DamageTracker::DamageTracker(const CGRect& area, std::size_t capacity)
    : m_area(area), m_capacity(capacity < 1 ? 1 : capacity) {}
void DamageTracker::setArea(const CGRect& area) {
    m_area = area;
    addAll();
}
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
    if (!rect.isEmpty()) m_rects.push_back(rect);
}

} // namespace platform
