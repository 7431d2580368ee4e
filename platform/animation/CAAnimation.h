#pragma once

// Layer animations: basic (from/to), keyframe (values spread evenly unless key times are
// given) and groups, with the timing rules of a phone toolkit: begin times inside a group are
// in the group's time, a group's duration cuts its children off, repeat counts (including
// infinity and fractions), removal on completion, linear pacing unless a timing function is
// set. They are evaluated from the clock when a frame is drawn, without allocating.
//
// An animation is active from its begin time for duration × max(repeatCount, 1) (doubled when
// it autoreverses); outside that interval it does not affect the layer unless its fill mode
// says so. Values are numbers on numeric key paths ("opacity", "transform.rotation",
// "transform.translation.x", "transform.translation.y", "strokeStart", "strokeEnd",
// "lineWidth", "position.x", "position.y"); an animation on "position" carries points and
// animates both axes. A translation offsets the layer from its position, so a shake needs no
// knowledge of where the layer stands.

#include "platform/graphics/Geometry.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CALayer;

class CAMediaTimingFunction {
public:
    enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };
    static std::shared_ptr<CAMediaTimingFunction> functionWithName(Name name);
    // A cubic Bézier from (0, 0) to (1, 1) with these control points.
    CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y);
    // Progress along the curve at time fraction x in [0, 1].
    double evaluate(double x) const;

private:
    double m_c1x, m_c1y, m_c2x, m_c2y;
};

enum class CAFillMode { Removed, Forwards, Backwards, Both };

class CAAnimation {
public:
    virtual ~CAAnimation() = default;
    virtual std::shared_ptr<CAAnimation> copy() const = 0;

    // 0 means "not set": at the top level the animation begins when it is added; inside a
    // group it begins with the group.
    double beginTime = 0;
    // 0 means "not set": a top-level animation lasts 0.25 s; a child of a group lasts as long
    // as the group.
    double duration = 0;
    float repeatCount = 0;
    bool autoreverses = false;
    bool removedOnCompletion = true;
    CAFillMode fillMode = CAFillMode::Removed;
    std::shared_ptr<CAMediaTimingFunction> timingFunction;

    bool isRemovedOnCompletion() const { return removedOnCompletion; }
    void setRemovedOnCompletion(bool value) { removedOnCompletion = value; }

    // Called when the animation (already a private copy) is added to a layer at the clock's
    // current time: fixes an unset begin time.
    void attach(const CALayer& layer);
    void attachAt(double time);
    // Whether the animation's active time has ended at clock time t.
    bool isFinished(double time) const;
    // When its active time ends, in clock time; infinity when it repeats forever.
    double endTime() const;
    // Overrides value for keyPath if the animation affects it at clock time t.
    void apply(std::string_view keyPath, double time, double& value) const;
    // The first clock time from t on at which what it presents may differ from what it presents
    // at t: t itself while it changes continuously, the next key time while a keyframe holds a
    // value, infinity once it can change no more.
    double nextChange(double time) const { return nextChangeLocal(time, 0); }
    // The same in its parent's time (see applyLocal).
    double nextChangeLocal(double parentTime, double parentDuration) const;
    // Whether it animates keyPath ("position" counts for "position.x" and "position.y").
    virtual bool animates(std::string_view keyPath) const = 0;

    // Evaluation in the animation's parent time (the clock for a top-level animation, the
    // group's local time for a child). parentDuration is the group's duration, or 0.
    void applyLocal(std::string_view keyPath, double parentTime, double parentDuration, double& value) const;

    static constexpr float infinity = std::numeric_limits<float>::infinity();
    static constexpr double defaultDuration = 0.25;

protected:
    double effectiveDuration(double parentDuration) const;
    // The time within one cycle, paced by the timing function, or nothing when the animation
    // does not affect the layer at parentTime.
    std::optional<double> cycleTime(double parentTime, double parentDuration) const;
    virtual void applyCycle(std::string_view keyPath, double cycleTime, double duration,
                            double& value) const = 0;
    // Within one cycle: the first cycle time from cycleTime on at which the value may change, or
    // duration when it holds to the cycle's end.
    virtual double changeWithinCycle(double cycleTime, double duration) const;
};

class CAPropertyAnimation : public CAAnimation {
public:
    std::string keyPath;
    bool animates(std::string_view path) const override;

protected:
    // 0 for x, 1 for y of a "position" animation asked for "position.x" / "position.y";
    // -1 when keyPath is animated as a number.
    int axisFor(std::string_view path) const;
};

class CABasicAnimation final : public CAPropertyAnimation {
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<CAAnimation> copy() const override { return std::make_shared<CABasicAnimation>(*this); }

    // Unset ends take the layer's value underneath (from: current → to, or from → current);
    // byValue is used when one end is missing.
    std::optional<double> fromValue;
    std::optional<double> toValue;
    std::optional<double> byValue;
    // For "position".
    std::optional<CGPoint> fromPoint;
    std::optional<CGPoint> toPoint;

protected:
    void applyCycle(std::string_view keyPath, double cycleTime, double duration,
                    double& value) const override;
    double changeWithinCycle(double cycleTime, double duration) const override;
};

class CAKeyframeAnimation final : public CAPropertyAnimation {
public:
    static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<CAAnimation> copy() const override {
        return std::make_shared<CAKeyframeAnimation>(*this);
    }

    std::vector<double> values;
    std::vector<CGPoint> pointValues; // for "position"
    // Fractions of the duration, one per value, ascending from 0 to 1; ignored unless there is
    // one per value.
    std::vector<double> keyTimes;

protected:
    void applyCycle(std::string_view keyPath, double cycleTime, double duration,
                    double& value) const override;
    double changeWithinCycle(double cycleTime, double duration) const override;
};

class CAAnimationGroup final : public CAAnimation {
public:
    static std::shared_ptr<CAAnimationGroup> animation() { return std::make_shared<CAAnimationGroup>(); }
    // Copies the children too, so a group added to a layer is not changed by later edits.
    std::shared_ptr<CAAnimation> copy() const override;
    bool animates(std::string_view keyPath) const override;

    std::vector<std::shared_ptr<CAAnimation>> animations;

protected:
    void applyCycle(std::string_view keyPath, double cycleTime, double duration,
                    double& value) const override;
    double changeWithinCycle(double cycleTime, double duration) const override;
};
