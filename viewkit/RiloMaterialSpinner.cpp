/*
 * Draws a spinning arc with one shape layer and one repeating animation group. The constructors
 * attach and style the layer, layout gives it a circular path, and beginSpinning installs the
 * group that animates the stroke's ends and the rotation. The layer's own stroke stays at 0 to 0,
 * so the arc shows only while the group is installed.
 */
#include "viewkit/RiloMaterialSpinner.h"

#include "platform/animation/CAAnimation.h"
#include "platform/ui/ClassRegistry.h"

#include <numbers>
#include <string>

ORVALO_REGISTER_CLASS(RiloMaterialSpinner, UIView) {}

namespace {

const std::string kAnimationKey = "animations";

// Half and whole turns as single-precision values rounded toward zero (0x40490FDA and
// 0x40C90FDA), one step below the nearest floats, so the turn ends a hair short of 2π.
constexpr float kHalfTurn = 3.1415925f;
constexpr float kWholeTurn = 6.283185f;

std::shared_ptr<CABasicAnimation> strokeAnimation(std::string keyPath, double from, double to,
                                                  double duration, double beginTime = 0) {
    auto animation = CABasicAnimation::animationWithKeyPath(std::move(keyPath));
    animation->beginTime = beginTime;
    animation->duration = duration;
    animation->fromValue = from;
    animation->toValue = to;
    return animation;
}

} // namespace

RiloMaterialSpinner::RiloMaterialSpinner() {
    configureLayer();
}

RiloMaterialSpinner::RiloMaterialSpinner(const CGRect& frame) : UIView(frame) {
    configureLayer();
}

// The constructors call this while the object is still of this class, so an override in a derived
// class is not reached from there.
void RiloMaterialSpinner::configureLayer() {
    layer().addSublayer(m_circleLayer);
    m_circleLayer->setFillColor(std::nullopt);
    m_circleLayer->setLineWidth(1.5);
    m_circleLayer->setStrokeColor(UIColor::orangeColor());
    m_circleLayer->setStrokeStart(0);
    m_circleLayer->setStrokeEnd(0);
    m_circleLayer->setLineCap(kCALineCapRound);
}

void RiloMaterialSpinner::layoutSubviews() {
    UIView::layoutSubviews();
    if (m_circleLayer->frame() != bounds()) rebuildCirclePath();
}

void RiloMaterialSpinner::rebuildCirclePath() {
    CGRect area = bounds();
    CGPoint centre{area.size.width * 0.5, area.size.height * 0.5};
    // The stroke is centred on the path, so taking off the line width keeps its outer edge within
    // the height.
    CGFloat radius = (area.size.height - m_circleLayer->lineWidth()) * 0.5;
    m_circleLayer->setPath(CGPath::arc(centre, radius, 0, 2 * std::numbers::pi, true));
    m_circleLayer->setFrame(area);
}

void RiloMaterialSpinner::restartSpinning() {
    // Clearing the flag gets past the guard in beginSpinning. The new group then replaces the old
    // one under the same key.
    m_isAnimating = false;
    beginSpinning();
}

void RiloMaterialSpinner::beginSpinning() {
    if (m_isAnimating) return;
    m_isAnimating = true;

    double cycle = m_animationDuration;
    double half = cycle * 0.5;

    // Without a duration of its own the turn lasts the group's whole cycle.
    auto rotation = CAKeyframeAnimation::animationWithKeyPath("transform.rotation");
    rotation->values = {0.0, kHalfTurn, kWholeTurn};

    auto group = CAAnimationGroup::animation();
    group->duration = cycle;
    // The halves run in turn. With a cycle of 2, the arc grows to 0.25..1 by second 1, then its
    // start catches up with its end, which the last animation holds at 1.
    group->animations = {
        rotation,
        strokeAnimation("strokeStart", 0, 0.25, half),
        strokeAnimation("strokeEnd", 0, 1, half),
        strokeAnimation("strokeStart", 0.25, 1, half, half),
        strokeAnimation("strokeEnd", 1, 1, half, half),
    };
    group->repeatCount = CAAnimation::infinity;
    group->setRemovedOnCompletion(false);
    m_circleLayer->addAnimation(group, kAnimationKey);
}

void RiloMaterialSpinner::endSpinning() {
    m_isAnimating = false;
    m_circleLayer->removeAnimationForKey(kAnimationKey);
}
