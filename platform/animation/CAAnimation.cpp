/*
 * Turns a clock time into the value an animation gives a key path, and predicts when that value
 * may next change. Clock time is first reduced to a position within one cycle, then applyCycle or
 * changeWithinCycle of the concrete class works from that position. A group hands its own cycle
 * time down as its children's parent time, so nested groups recurse through applyLocal and
 * nextChangeLocal. Evaluation stores nothing: the value passed by reference brings the underlying
 * value in and carries the result out, untouched when the animation has no effect. An unset begin
 * time has to be fixed by attachAt beforehand, or time counts from zero.
 */
#include "platform/animation/CAAnimation.h"

#include "platform/animation/CALayer.h"
#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <cmath>

namespace {

bool isRotation(std::string_view path) {
    return path == "transform.rotation" || path == "transform.rotation.z";
}

// The two rotation spellings name the same value, so an animation on one answers a query for the
// other.
bool sameKeyPath(std::string_view a, std::string_view b) {
    return a == b || (isRotation(a) && isRotation(b));
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

double component(CGPoint p, int axis) {
    return axis == 0 ? p.x : p.y;
}

} // namespace

// Timing functions.

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(Name name) {
    switch (name) {
    case Name::Linear:
        return std::make_shared<CAMediaTimingFunction>(0, 0, 1, 1);
    case Name::EaseIn:
        return std::make_shared<CAMediaTimingFunction>(0.42, 0, 1, 1);
    case Name::EaseOut:
        return std::make_shared<CAMediaTimingFunction>(0, 0, 0.58, 1);
    case Name::EaseInEaseOut:
        return std::make_shared<CAMediaTimingFunction>(0.42, 0, 0.58, 1);
    case Name::Default:
        break;
    }
    return std::make_shared<CAMediaTimingFunction>(0.25, 0.1, 0.25, 1);
}

CAMediaTimingFunction::CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y)
    : m_c1x(c1x), m_c1y(c1y), m_c2x(c2x), m_c2y(c2y) {}

// Finds the curve parameter s whose x matches the time fraction, then returns y at that s. When
// both control points lie on the diagonal, x and y are equal for every s, so the input is already
// the answer.
double CAMediaTimingFunction::evaluate(double x) const {
    x = std::clamp(x, 0.0, 1.0);
    if (m_c1x == m_c1y && m_c2x == m_c2y) return x;
    // B(s) = 3(1-s)²s·c1 + 3(1-s)s²·c2 + s³, solved for B_x(s) = x, then B_y(s).
    auto bezier = [](double s, double p1, double p2) {
        double r = 1 - s;
        return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
    };
    // Derivative of bezier with respect to s, which Newton's method divides by.
    auto slope = [](double s, double p1, double p2) {
        double r = 1 - s;
        return 3 * r * r * p1 + 6 * r * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    double s = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(s, m_c1x, m_c2x) - x;
        if (std::abs(error) < 1e-9) return bezier(s, m_c1y, m_c2y);
        double d = slope(s, m_c1x, m_c2x);
        // A nearly flat curve would throw the next step far away, so leave the division to
        // bisection.
        if (std::abs(d) < 1e-9) break;
        s -= error / d;
        if (s < 0 || s > 1) break;
    }
    // Newton's method strayed: bisect, x(s) being monotonic for control points within [0, 1].
    double lo = 0, hi = 1;
    s = x;
    for (int i = 0; i < 60; ++i) {
        double bx = bezier(s, m_c1x, m_c2x);
        if (std::abs(bx - x) < 1e-9) break;
        (bx < x ? lo : hi) = s;
        s = (lo + hi) / 2;
    }
    return bezier(s, m_c1y, m_c2y);
}

// Timing shared by all animations.

void CAAnimation::attach(const CALayer&) {
    attachAt(platform::DispatchQueue::main().clock().now());
}

// Only an unset begin time is replaced; one chosen by the caller stays, which allows a delayed
// start.
void CAAnimation::attachAt(double time) {
    if (beginTime == 0) beginTime = time;
}

double CAAnimation::effectiveDuration(double parentDuration) const {
    if (duration > 0) return duration;
    return parentDuration > 0 ? parentDuration : defaultDuration;
}

namespace {

// Fractional counts are kept: a cycle of 0.4 s repeated 2.5 times is active for 1 s, or 2 s when
// it autoreverses. A count of zero or less plays once.
double activeDuration(const CAAnimation& animation, double cycle) {
    double period = animation.autoreverses ? 2 * cycle : cycle;
    if (std::isinf(animation.repeatCount)) return std::numeric_limits<double>::infinity();
    return period * (animation.repeatCount > 0 ? animation.repeatCount : 1);
}

bool fillsForwards(CAFillMode mode) {
    return mode == CAFillMode::Forwards || mode == CAFillMode::Both;
}
bool fillsBackwards(CAFillMode mode) {
    return mode == CAFillMode::Backwards || mode == CAFillMode::Both;
}

} // namespace

// Passes no parent duration, so an unset duration counts as the default; the result is in clock
// time only for a top-level animation.
double CAAnimation::endTime() const {
    return beginTime + activeDuration(*this, effectiveDuration(0));
}

bool CAAnimation::isFinished(double time) const {
    return time >= endTime();
}

// The active interval is half-open: at exactly its end the animation is already over, in agreement
// with isFinished. An endless animation never reaches the second branch, so infinity is not
// divided there.
std::optional<double> CAAnimation::cycleTime(double parentTime, double parentDuration) const {
    double cycle = effectiveDuration(parentDuration);
    double period = autoreverses ? 2 * cycle : cycle;
    double active = activeDuration(*this, cycle);
    double local = parentTime - beginTime;
    double within;
    if (local < 0) {
        if (!fillsBackwards(fillMode)) return std::nullopt;
        within = 0;
    } else if (local >= active) {
        if (!fillsForwards(fillMode)) return std::nullopt;
        // Held at the point where the last (possibly partial) cycle stopped.
        double cycles = active / period;
        double partial = cycles - std::floor(cycles);
        // With a cycle of 0.4 and 2.5 repeats, partial is 0.5 and the hold is at 0.2. A whole
        // count leaves partial at 0 and must hold at the full period, not at the start of another
        // cycle.
        within = partial > 0 ? partial * period : period;
    } else {
        within = std::fmod(local, period);
    }
    // The way back mirrors the way out: with a cycle of 1, 1.5 becomes 0.5. A completed
    // autoreversing period therefore ends at 0.
    if (autoreverses && within > cycle) within = period - within;
    double fraction = std::clamp(within / cycle, 0.0, 1.0);
    if (timingFunction) fraction = timingFunction->evaluate(fraction);
    return fraction * cycle;
}

double CAAnimation::nextChangeLocal(double parentTime, double parentDuration) const {
    double cycle = effectiveDuration(parentDuration);
    double period = autoreverses ? 2 * cycle : cycle;
    double active = activeDuration(*this, cycle);
    double local = parentTime - beginTime;
    // Whatever shows before the start, filled or not, is constant until the begin time.
    if (local < 0) return beginTime;
    if (local >= active) return std::numeric_limits<double>::infinity();
    double end = beginTime + active;
    // Paced or reversed cycles are taken as moving throughout: a hold would need the pacing
    // inverted, and nothing here holds under one.
    if (autoreverses || timingFunction) return parentTime;
    // Example: begin 10, cycle 2, two repeats, asked at 13. within is 1 and cycleStart 12; a
    // change at cycle time 1.5 gives 13.5, which is before the end at 14.
    double within = std::fmod(local, period);
    double cycleStart = parentTime - within;
    double next = changeWithinCycle(within, cycle);
    // A new cycle starts over, which may change the value.
    return std::min({cycleStart + std::min(next, cycle), end});
}

// Answering with the current time means "changing now", the cautious default for a class that
// cannot tell when it holds.
double CAAnimation::changeWithinCycle(double cycleTime, double) const {
    return cycleTime;
}

void CAAnimation::apply(std::string_view keyPath, double time, double& value) const {
    if (animates(keyPath)) applyLocal(keyPath, time, 0, value);
}

// Does not test the key path itself; apply and the group's applyCycle ask animates first.
void CAAnimation::applyLocal(std::string_view keyPath, double parentTime, double parentDuration,
                             double& value) const {
    if (auto t = cycleTime(parentTime, parentDuration))
        applyCycle(keyPath, *t, effectiveDuration(parentDuration), value);
}

// Property animations.

bool CAPropertyAnimation::animates(std::string_view path) const {
    return axisFor(path) >= -1;
}

// Returns -2 when the path is not animated at all, which is why callers compare against -1.
int CAPropertyAnimation::axisFor(std::string_view path) const {
    if (sameKeyPath(path, keyPath)) return -1;
    if (keyPath == "position") {
        if (path == "position.x") return 0;
        if (path == "position.y") return 1;
    }
    return -2;
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(std::string keyPath) {
    auto animation = std::make_shared<CABasicAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

void CABasicAnimation::applyCycle(std::string_view path, double cycleTime, double cycle,
                                  double& value) const {
    int axis = axisFor(path);
    if (axis < -1) return;
    std::optional<double> from, to, by;
    if (axis < 0) {
        from = fromValue, to = toValue, by = byValue;
    } else {
        if (fromPoint) from = component(*fromPoint, axis);
        if (toPoint) to = component(*toPoint, axis);
    }
    // Missing ends start from the incoming value: with 10 underneath and only byValue 5, the run
    // is from 10 to 15, so halfway gives 12.5. When both ends are set, byValue is ignored.
    double under = value, a = under, b = under;
    if (from && to)
        a = *from, b = *to;
    else if (from && by)
        a = *from, b = *from + *by;
    else if (by && to)
        a = *to - *by, b = *to;
    else if (from)
        a = *from;
    else if (to)
        b = *to;
    else if (by)
        b = under + *by;
    value = lerp(a, b, cycle > 0 ? cycleTime / cycle : 1);
}

double CABasicAnimation::changeWithinCycle(double cycleTime, double cycle) const {
    // Only two explicit equal ends prove a hold; an end taken from the layer is unknown here, so
    // it counts as moving.
    bool still =
        (fromValue && toValue && *fromValue == *toValue) || (fromPoint && toPoint && *fromPoint == *toPoint);
    return still ? cycle : cycleTime;
}

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(std::string keyPath) {
    auto animation = std::make_shared<CAKeyframeAnimation>();
    animation->keyPath = std::move(keyPath);
    return animation;
}

void CAKeyframeAnimation::applyCycle(std::string_view path, double cycleTime, double cycle,
                                     double& value) const {
    int axis = axisFor(path);
    if (axis < -1) return;
    std::size_t n = axis < 0 ? values.size() : pointValues.size();
    if (n == 0) return;
    auto at = [&](std::size_t i) { return axis < 0 ? values[i] : component(pointValues[i], axis); };
    if (n == 1) {
        value = at(0);
        return;
    }
    double f = cycle > 0 ? std::clamp(cycleTime / cycle, 0.0, 1.0) : 1;
    // Key times of the wrong count are ignored and the values are spread evenly instead.
    if (keyTimes.size() == n) {
        if (f <= keyTimes.front()) {
            value = at(0);
            return;
        }
        // Finds the segment whose end lies after f, stopping at the last one. With key times 0,
        // 0.2, 1 and f at 0.5, i becomes 2 and the blend is 0.3 / 0.8 = 0.375.
        std::size_t i = 1;
        while (i < n - 1 && keyTimes[i] <= f)
            ++i;
        double span = keyTimes[i] - keyTimes[i - 1];
        // Equal key times make a jump, so the later value is taken rather than dividing by zero.
        // Past the last key time the clamp holds the last value.
        value = span > 0 ? lerp(at(i - 1), at(i), std::clamp((f - keyTimes[i - 1]) / span, 0.0, 1.0)) : at(i);
        return;
    }
    double position = f * static_cast<double>(n - 1);
    // At f = 1 with three values position is 2; capping i at 1 keeps at(i + 1) in range and still
    // yields the last value.
    auto i = std::min(static_cast<std::size_t>(position), n - 2);
    value = lerp(at(i), at(i + 1), position - static_cast<double>(i));
}

// The segment choice must match applyCycle, or a frame could be skipped while the value moves.
// There is no key path here, so points are used only if values is empty.
double CAKeyframeAnimation::changeWithinCycle(double cycleTime, double cycle) const {
    bool points = values.empty();
    std::size_t n = points ? pointValues.size() : values.size();
    if (n <= 1 || cycle <= 0) return cycle;
    auto same = [&](std::size_t a, std::size_t b) {
        return points ? pointValues[a] == pointValues[b] : values[a] == values[b];
    };
    double f = std::clamp(cycleTime / cycle, 0.0, 1.0);
    // The segment that applyCycle reads at f, and where it ends.
    std::size_t i = 1;
    double segmentEnd;
    if (keyTimes.size() == n) {
        if (f <= keyTimes.front()) return std::max(cycleTime, keyTimes.front() * cycle);
        while (i < n - 1 && keyTimes[i] <= f)
            ++i;
        segmentEnd = keyTimes[i];
    } else {
        // With five even values, cycle 2 and cycle time 0.6, f is 0.3 and i is 2; if values 1 and
        // 2 are equal, the hold lasts until 1.0.
        i = std::min(static_cast<std::size_t>(f * static_cast<double>(n - 1)), n - 2) + 1;
        segmentEnd = static_cast<double>(i) / static_cast<double>(n - 1);
    }
    // The max keeps rounding from giving a time before the one asked about.
    return same(i - 1, i) ? std::max(cycleTime, segmentEnd * cycle) : cycleTime;
}

// Groups.

double CAAnimationGroup::changeWithinCycle(double cycleTime, double cycle) const {
    // The earliest change among the children wins, capped at the cycle's end because the group
    // cuts them off there.
    double next = cycle;
    for (const auto& child : animations)
        if (child) next = std::min(next, child->nextChangeLocal(cycleTime, cycle));
    return std::max(next, cycleTime);
}

// Copying the group copies only the child pointers, so children are then replaced by their own
// copies; nested groups recurse. Timing functions remain shared.
std::shared_ptr<CAAnimation> CAAnimationGroup::copy() const {
    auto group = std::make_shared<CAAnimationGroup>(*this);
    for (auto& child : group->animations)
        if (child) child = child->copy();
    return group;
}

bool CAAnimationGroup::animates(std::string_view keyPath) const {
    return std::any_of(animations.begin(), animations.end(),
                       [&](auto& a) { return a && a->animates(keyPath); });
}

void CAAnimationGroup::applyCycle(std::string_view keyPath, double cycleTime, double cycle,
                                  double& value) const {
    // Children run in the group's time, and cycleTime never reaches past the group's duration,
    // so a child that would run longer is cut off there.
    for (const auto& child : animations)
        if (child && child->animates(keyPath)) child->applyLocal(keyPath, cycleTime, cycle, value);
}
