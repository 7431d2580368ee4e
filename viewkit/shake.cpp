/*
 * Each shake builds a new keyframe animation for the view's layer.
 */
#include "viewkit/shake.h"

std::shared_ptr<CAKeyframeAnimation> makeShakeAnimation() {
    auto animation = CAKeyframeAnimation::animationWithKeyPath("transform.translation.x");
    constexpr double a = shake::amplitude;
    // With amplitude 10, the offsets are 0, -10, 10, -7.5, 7.5, -4, 4, 0.
    animation->values = {0, -a, a, -a * 0.75, a * 0.75, -a * 0.4, a * 0.4, 0};
    animation->duration = shake::duration;
    return animation;
}

void shakeView(UIView& view) {
    view.layer().addAnimation(makeShakeAnimation(), shake::key);
}
