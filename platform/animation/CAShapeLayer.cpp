#include "platform/animation/CAShapeLayer.h"

#include "platform/foundation/DispatchQueue.h"

void CAShapeLayer::setPath(const CGPath& path) {
    if (path == m_path) return;
    reportDamage(visualBounds());
    m_path = path;
    reportDamage(visualBounds());
}
void CAShapeLayer::setFillColor(std::optional<UIColor> colour) {
    m_fillColor = colour;
}
void CAShapeLayer::setStrokeColor(std::optional<UIColor> colour) {
    m_strokeColor = colour;
}
void CAShapeLayer::setLineWidth(CGFloat width) {
    m_lineWidth = width;
}
void CAShapeLayer::setLineCap(CGLineCap cap) {
    m_lineCap = cap;
}
void CAShapeLayer::setLineJoin(CGLineJoin join) {
    m_lineJoin = join;
}
void CAShapeLayer::setStrokeStart(CGFloat value) {
    m_strokeStart = value;
}
void CAShapeLayer::setStrokeEnd(CGFloat value) {
    m_strokeEnd = value;
}
std::optional<double> CAShapeLayer::modelValue(std::string_view keyPath) const {
    if (keyPath == "strokeStart") return m_strokeStart;
    if (keyPath == "strokeEnd") return m_strokeEnd;
    if (keyPath == "lineWidth") return m_lineWidth;
    return CALayer::modelValue(keyPath);
}
void CAShapeLayer::drawInContext(platform::GraphicsContext& context) {
    drawContent(context, platform::DispatchQueue::main().clock().now());
}
void CAShapeLayer::drawContent(platform::GraphicsContext&, double) {}
CGRect CAShapeLayer::visualBounds() const {
    return CALayer::visualBounds();
}
