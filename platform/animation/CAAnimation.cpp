#include "platform/animation/CAAnimation.h"

#include "platform/animation/CALayer.h"
#include "platform/foundation/DispatchQueue.h"

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(Name) {
    return std::make_shared<CAMediaTimingFunction>(0, 0, 1, 1);
}
CAMediaTimingFunction::CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y)
    : m_c1x(c1x), m_c1y(c1y), m_c2x(c2x), m_c2y(c2y) {}
double CAMediaTimingFunction::evaluate(double x) const {
    return x;
}

void CAAnimation::attach(const CALayer&) {
    attachAt(platform::DispatchQueue::main().clock().now());
}
void CAAnimation::attachAt(double time) {
    if (beginTime == 0) beginTime = time;
}
bool CAAnimation::isFinished(double time) const {
    return time >= endTime();
}
double CAAnimation::endTime() const {
    return beginTime + effectiveDuration(0);
}
void CAAnimation::apply(std::string_view keyPath, double time, double& value) const {
    applyLocal(keyPath, time, 0, value);
}
void CAAnimation::applyLocal(std::string_view keyPath, double parentTime, double parentDuration,
                             double& value) const {
    if (auto t = cycleTime(parentTime, parentDuration))
        applyCycle(keyPath, *t, effectiveDuration(parentDuration), value);
}
double CAAnimation::effectiveDuration(double parentDuration) const {
    if (duration > 0) return duration;
    return parentDuration > 0 ? parentDuration : defaultDuration;
}
std::optional<double> CAAnimation::cycleTime(double, double) const {
    return std::nullopt;
}

bool CAPropertyAnimation::animates(std::string_view path) const {
    return path == keyPath;
}
int CAPropertyAnimation::axisFor(std::string_view) const {
    return -1;
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(std::string keyPath) {
    auto animation = std::make_shared<CABasicAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}
void CABasicAnimation::applyCycle(std::string_view, double, double, double&) const {}

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(std::string keyPath) {
    auto animation = std::make_shared<CAKeyframeAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}
void CAKeyframeAnimation::applyCycle(std::string_view, double, double, double&) const {}

std::shared_ptr<CAAnimation> CAAnimationGroup::copy() const {
    auto group = std::make_shared<CAAnimationGroup>(*this);
    for (auto& child : group->animations)
        if (child) child = child->copy();
    return group;
}
bool CAAnimationGroup::animates(std::string_view) const {
    return false;
}
void CAAnimationGroup::applyCycle(std::string_view, double, double, double&) const {}
