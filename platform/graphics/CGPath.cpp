#include "platform/graphics/CGPath.h"

void CGPath::moveTo(CGPoint point) {
    m_elements.push_back({ElementType::MoveTo, point});
    m_hasCurrentPoint = true;
    m_current = m_subpathStart = point;
}
void CGPath::addLineTo(CGPoint point) {
    if (!m_hasCurrentPoint) return moveTo(point);
    m_elements.push_back({ElementType::LineTo, point});
    m_current = point;
}
void CGPath::addArc(CGPoint, CGFloat, CGFloat, CGFloat, bool) {}
void CGPath::addRect(const CGRect&) {}
void CGPath::addRoundedRect(const CGRect&, CGFloat) {}
void CGPath::closeSubpath() {}
CGPath CGPath::arc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    CGPath path;
    path.addArc(center, radius, startAngle, endAngle, clockwise);
    return path;
}
CGPath CGPath::rect(const CGRect& r) {
    CGPath path;
    path.addRect(r);
    return path;
}
CGPath CGPath::roundedRect(const CGRect& r, CGFloat cornerRadius) {
    CGPath path;
    path.addRoundedRect(r, cornerRadius);
    return path;
}
CGRect CGPath::boundingBox() const {
    return {};
}
CGFloat CGPath::length() const {
    return 0;
}
CGPoint CGPath::pointAtFraction(CGFloat) const {
    return {};
}
CGPath CGPath::trimmed(CGFloat, CGFloat) const {
    return *this;
}
