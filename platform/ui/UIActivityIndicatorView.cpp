/*
 * Paints a ring of spokes with a fixed fade and leaves the motion to a repeating rotation on the
 * layer. m_animating guards both starting and stopping, so repeated calls neither stack animations
 * nor change visibility. Style and colour changes ask for a repaint and leave a running spin
 * alone.
 */
#include "platform/ui/UIActivityIndicatorView.h"

#include "platform/animation/CAAnimation.h"
#include "platform/graphics/CGPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/PropertyParser.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSpokes = 8;
constexpr double kSecondsPerTurn = 1.0;

} // namespace

ORVALO_REGISTER_CLASS(UIActivityIndicatorView, UIView) {
    c.property("animating", &UIActivityIndicatorView::setAnimating);
    c.property("hidesWhenStopped", &UIActivityIndicatorView::setHidesWhenStopped);
    c.property("color", &UIActivityIndicatorView::setColor);
    c.enumProperty(
        "style", &UIActivityIndicatorView::setStyle,
        {{"medium", UIActivityIndicatorViewStyle::Medium}, {"large", UIActivityIndicatorViewStyle::Large}});
}

UIActivityIndicatorView::UIActivityIndicatorView() {
    setUserInteractionEnabled(false);
    // A new view is stopped and m_hidesWhenStopped defaults to true, so it has to begin hidden.
    setHidden(true);
}

UIActivityIndicatorView::UIActivityIndicatorView(const CGRect& frame) : UIActivityIndicatorView() {
    setFrame(frame);
}

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIActivityIndicatorView() {
    m_style = style;
    // m_style must be set first because sizeThatFits reads it; Large gives a 37 by 37 frame at the
    // origin.
    setFrame({{0, 0}, sizeThatFits({})});
}

void UIActivityIndicatorView::startAnimating() {
    if (m_animating) return;
    m_animating = true;
    setHidden(false);
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation");
    spin->fromValue = 0;
    // A full turn ends at the angle where it began, so each repeat joins the last without a jump.
    spin->toValue = 2 * kPi;
    spin->duration = kSecondsPerTurn;
    spin->repeatCount = CAAnimation::infinity;
    layer().addAnimation(spin, animationKey);
}

void UIActivityIndicatorView::stopAnimating() {
    if (!m_animating) return;
    m_animating = false;
    layer().removeAnimationForKey(animationKey);
    if (m_hidesWhenStopped) setHidden(true);
}

void UIActivityIndicatorView::setAnimating(bool animating) {
    if (animating)
        startAnimating();
    else
        stopAnimating();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    m_hidesWhenStopped = hides;
    // While spinning, the flag is just stored and stopAnimating acts on it later.
    if (!m_animating) setHidden(hides);
}

void UIActivityIndicatorView::setStyle(UIActivityIndicatorViewStyle style) {
    if (style == m_style) return;
    m_style = style;
    // The frame keeps its size; a caller that wants the new style's size must apply sizeThatFits
    // itself.
    setNeedsDisplay();
}

void UIActivityIndicatorView::setColor(std::optional<UIColor> colour) {
    if (colour == m_color) return;
    m_color = colour;
    setNeedsDisplay();
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) const {
    return m_style == UIActivityIndicatorViewStyle::Large ? CGSize{37, 37} : CGSize{20, 20};
}

void UIActivityIndicatorView::draw(platform::GraphicsContext& context, const CGRect&) {
    CGRect area = bounds();
    CGFloat radius = std::min(area.width(), area.height()) / 2;
    if (radius <= 0) return;
    CGPoint centre = area.center();
    platform::StrokeStyle style;
    style.lineWidth = radius * 0.2;
    style.lineCap = CGLineCap::Round;
    UIColor colour = color();
    // Spokes fade behind the leading one, so the rotation reads as motion.
    for (int i = 0; i < kSpokes; ++i) {
        // Spokes are 45 degrees apart; the quarter turn taken off puts spoke 0 at -90 degrees and
        // spoke 2 at 0.
        double angle = 2 * kPi * i / kSpokes - kPi / 2;
        CGPath spoke;
        spoke.moveTo(
            {centre.x + std::cos(angle) * radius * 0.45, centre.y + std::sin(angle) * radius * 0.45});
        // The round cap adds half a line width, so the line stops short by that much: in 20 by 20
        // bounds it runs from 4.5 to 9 and the cap reaches the radius, 10.
        spoke.addLineTo({centre.x + std::cos(angle) * (radius - style.lineWidth / 2),
                         centre.y + std::sin(angle) * (radius - style.lineWidth / 2)});
        // Runs from about 0.34 for the first spoke to 1 for the last, and scales the colour's own
        // alpha.
        double fade = 0.25 + 0.75 * (i + 1) / kSpokes;
        context.strokePath(spoke, colour.withAlpha(colour.alpha * fade), style);
    }
}
