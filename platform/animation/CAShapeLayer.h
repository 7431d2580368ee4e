#pragma once

// A layer that draws a path: filled, stroked, or both, with the stroke limited to the part of
// the path between strokeStart and strokeEnd (fractions of its length, animatable).

#include "platform/animation/CALayer.h"
#include "platform/graphics/CGPath.h"

inline constexpr CGLineCap kCALineCapButt = CGLineCap::Butt;
inline constexpr CGLineCap kCALineCapRound = CGLineCap::Round;
inline constexpr CGLineCap kCALineCapSquare = CGLineCap::Square;

class CAShapeLayer : public CALayer {
public:
    static std::shared_ptr<CAShapeLayer> layer() { return std::make_shared<CAShapeLayer>(); }

    const CGPath& path() const { return m_path; }
    void setPath(const CGPath& path);
    // Default black; nothing fills nothing.
    const std::optional<UIColor>& fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<UIColor> colour);
    // Default none.
    const std::optional<UIColor>& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(std::optional<UIColor> colour);
    CGFloat lineWidth() const { return m_lineWidth; }
    void setLineWidth(CGFloat width);
    CGLineCap lineCap() const { return m_lineCap; }
    void setLineCap(CGLineCap cap);
    CGLineJoin lineJoin() const { return m_lineJoin; }
    CGFloat strokeStart() const { return m_strokeStart; }
    void setStrokeStart(CGFloat value);
    CGFloat strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(CGFloat value);

    std::optional<double> modelValue(std::string_view keyPath) const override;
    // Draws with the stroke range and line width presented at the time being drawn (the main
    // clock's time for drawInContext).
    void drawInContext(platform::GraphicsContext& context) override;
    void drawContent(platform::GraphicsContext& context, double time) override;
    CGRect visualBounds() const override;
    // Only the part of the path stroked at time t, turned with the layer: a spinner's arc, not
    // the square it turns in.
    CGRect paintedArea(const CGAffineTransform& toRoot, double time) const override;
    // Its stroke range and width may be animated.
    bool contentIsStill() const override { return !hasAnimations(); }

private:
    CGPath m_path;
    std::optional<UIColor> m_fillColor = UIColor::blackColor();
    std::optional<UIColor> m_strokeColor;
    CGFloat m_lineWidth = 1;
    CGLineCap m_lineCap = CGLineCap::Butt;
    CGLineJoin m_lineJoin = CGLineJoin::Miter;
    CGFloat m_strokeStart = 0;
    CGFloat m_strokeEnd = 1;
};
