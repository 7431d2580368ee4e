#include "platform/animation/CAShapeLayer.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>

void CAShapeLayer::setPath(const CGPath& path) {
    if (path == m_path) return;
    contentChanged();
    reportDamage(visualBounds());
    m_path = path;
    reportDamage(visualBounds());
}

void CAShapeLayer::setFillColor(std::optional<UIColor> colour) {
    if (colour == m_fillColor) return;
    contentChanged();
    m_fillColor = colour;
    setNeedsDisplay();
}

void CAShapeLayer::setStrokeColor(std::optional<UIColor> colour) {
    if (colour == m_strokeColor) return;
    contentChanged();
    reportDamage(visualBounds());
    m_strokeColor = colour;
    reportDamage(visualBounds());
}

void CAShapeLayer::setLineWidth(CGFloat width) {
    if (width == m_lineWidth) return;
    contentChanged();
    reportDamage(visualBounds());
    m_lineWidth = width;
    reportDamage(visualBounds());
}

void CAShapeLayer::setLineCap(CGLineCap cap) {
    if (cap == m_lineCap) return;
    contentChanged();
    m_lineCap = cap;
    setNeedsDisplay();
}

void CAShapeLayer::setLineJoin(CGLineJoin join) {
    if (join == m_lineJoin) return;
    contentChanged();
    m_lineJoin = join;
    setNeedsDisplay();
}

void CAShapeLayer::setStrokeStart(CGFloat value) {
    if (value == m_strokeStart) return;
    contentChanged();
    m_strokeStart = value;
    setNeedsDisplay();
}

void CAShapeLayer::setStrokeEnd(CGFloat value) {
    if (value == m_strokeEnd) return;
    contentChanged();
    m_strokeEnd = value;
    setNeedsDisplay();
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

void CAShapeLayer::drawContent(platform::GraphicsContext& context, double time) {
    if (!m_path.isEmpty()) {
        if (m_fillColor) context.fillPath(m_path, *m_fillColor);
        if (m_strokeColor) {
            double from = std::clamp(presentationValue("strokeStart", time), 0.0, 1.0);
            double to = std::clamp(presentationValue("strokeEnd", time), 0.0, 1.0);
            double width = presentationValue("lineWidth", time);
            if (from < to && width > 0)
                context.strokePath(m_path, *m_strokeColor, {width, m_lineCap, m_lineJoin}, from, to);
        }
    }
    if (delegate()) delegate()->drawLayer(*this, context);
}

CGRect CAShapeLayer::visualBounds() const {
    CGRect area = CALayer::visualBounds();
    if (m_path.isEmpty()) return area;
    CGRect box = m_path.boundingBox();
    if (m_strokeColor && m_lineWidth > 0) {
        // Miter joins may reach out to the miter limit (10) times half the width.
        CGFloat reach = m_lineJoin == CGLineJoin::Miter ? 5 * m_lineWidth : m_lineWidth;
        box = box.insetBy(-reach, -reach);
    }
    return area.unionWith(box.insetBy(-1, -1));
}
