/*
 * Draws a path with an optional fill and stroke, and works out the area this paints. The setters
 * ignore an unchanged value, mark the content as changed and report damage; those whose value
 * visualBounds reads report the area before and after. drawContent and paintedArea evaluate the
 * same animated stroke range and width at the time they are given, so the two must be changed
 * together.
 */
#include "platform/animation/CAShapeLayer.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/GraphicsContext.h"

#include <algorithm>
#include <cmath>

void CAShapeLayer::setPath(const CGPath& path) {
    if (path == m_path) return;
    contentChanged();
    // visualBounds reads m_path, so the old area has to be reported before the assignment. With
    // only the second report, pixels of a larger old path would stay on screen.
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
            // An equal or reversed range, such as 0.8 to 0.3, strokes nothing. The width isn't
            // clamped, so an animated zero or negative one is caught here.
            if (from < to && width > 0)
                context.strokePath(m_path, *m_strokeColor, {width, m_lineCap, m_lineJoin}, from, to);
        }
    }
    if (delegate()) delegate()->drawLayer(*this, context);
}

namespace {

// How far a stroke of width may reach beyond its path: miter joins out to the miter limit (10)
// times half the width.
CGFloat strokeReach(CGFloat width, CGLineJoin join, bool corners) {
    // A width of 4 reaches 20 with miter corners and 4 without. The full width rather than half of
    // it also holds the corner of a square cap, about 0.71 widths out.
    return join == CGLineJoin::Miter && corners ? 5 * width : width;
}

} // namespace

CGRect CAShapeLayer::visualBounds() const {
    CGRect area = CALayer::visualBounds();
    if (m_path.isEmpty()) return area;
    CGRect box = m_path.boundingBox();
    if (m_strokeColor && m_lineWidth > 0) {
        CGFloat reach = strokeReach(m_lineWidth, m_lineJoin, true);
        box = box.insetBy(-reach, -reach);
    }
    return area.unionWith(box.insetBy(-1, -1));
}

CGRect CAShapeLayer::paintedArea(const CGAffineTransform& toRoot, double time) const {
    // A background, border, shadow or delegate paints beyond the path.
    if (m_path.isEmpty() || backgroundColor() || borderWidth() > 0 || shadowOpacity() > 0 || delegate())
        return CALayer::paintedArea(toRoot, time);
    // The most the transform stretches a length (its largest singular value), for the stroke's
    // reach and the antialiased edges.
    CGFloat sum = toRoot.a * toRoot.a + toRoot.b * toRoot.b + toRoot.c * toRoot.c + toRoot.d * toRoot.d;
    CGFloat det = toRoot.a * toRoot.d - toRoot.b * toRoot.c;
    // With a = 3, d = 1 and b = c = 0, sum is 10 and det 3, so the inner root is 8 and scale is 3.
    // The max keeps rounding from putting a negative number under that root.
    CGFloat scale = std::sqrt((sum + std::sqrt(std::max<CGFloat>(0, sum * sum - 4 * det * det))) / 2);
    CGRect area;
    if (m_fillColor) area = m_path.boundingBox(toRoot);
    double from = std::clamp(presentationValue("strokeStart", time), 0.0, 1.0);
    double to = std::clamp(presentationValue("strokeEnd", time), 0.0, 1.0);
    double width = presentationValue("lineWidth", time);
    if (m_strokeColor && from < to && width > 0) {
        // Only corners left in the trimmed part count, so a straight piece of a cornered path gets
        // the smaller reach.
        CGPath stroked = from <= 0 && to >= 1 ? m_path : m_path.trimmed(from, to);
        CGFloat reach = strokeReach(width, m_lineJoin, stroked.hasCorners()) * scale;
        area = area.unionWith(stroked.boundingBox(toRoot).insetBy(-reach, -reach));
    }
    // Antialiased edges.
    return area.isEmpty() ? area : area.insetBy(-scale, -scale);
}
