#pragma once

// Layer animations: basic (from/to), keyframe (values spread evenly unless key times are
// given) and groups, with the timing rules of a phone toolkit: begin times inside a group are
// in the group's time, a group's duration cuts its children off, repeat counts (including
// infinity), removal on completion, linear pacing unless a timing function is set. They are
// evaluated from the clock when a frame is drawn.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CALayer;

class CAMediaTimingFunction {
public:
    enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };
    static std::shared_ptr<CAMediaTimingFunction> functionWithName(Name name);
    CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y);
    // Progress along the curve at time fraction x in [0, 1].
    double evaluate(double x) const;

private:
    double m_c1x, m_c1y, m_c2x, m_c2y;
};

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
    bool removedOnCompletion = true;
    std::shared_ptr<CAMediaTimingFunction> timingFunction;

    bool isRemovedOnCompletion() const { return removedOnCompletion; }
    void setRemovedOnCompletion(bool value) { removedOnCompletion = value; }

    // Called when the animation (already a private copy) is added to a layer at the clock's
    // current time: fixes an unset begin time.
    void attach(const CALayer& layer);
    // Whether the animation's active time has ended at clock time t.
    bool isFinished(double time) const;
    // Overrides value for keyPath if the animation is active at clock time t.
    void apply(const std::string& keyPath, double time, double& value) const;

    // Evaluation in the animation's parent time (the clock for a top-level animation, the
    // group's local time for a child). parentDuration is the group's duration, or 0.
    virtual void applyLocal(const std::string& keyPath, double parentTime, double parentDuration, double& value) const;

    static constexpr float infinity = std::numeric_limits<float>::infinity();

protected:
    // Progress within one cycle, or nothing when inactive at parentTime.
    std::optional<double> cycleTime(double parentTime, double parentDuration, double& activeDuration) const;
    double effectiveDuration(double parentDuration) const;
    virtual void applyCycle(const std::string& keyPath, double localTime, double duration, double& value) const = 0;
};

class CAPropertyAnimation : public CAAnimation {
public:
    std::string keyPath;
};

class CABasicAnimation final : public CAPropertyAnimation {
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<CAAnimation> copy() const override { return std::make_shared<CABasicAnimation>(*this); }

    std::optional<double> fromValue;
    std::optional<double> toValue;

protected:
    void applyCycle(const std::string& keyPath, double localTime, double duration, double& value) const override;
};

class CAKeyframeAnimation final : public CAPropertyAnimation {
public:
    static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<CAAnimation> copy() const override { return std::make_shared<CAKeyframeAnimation>(*this); }

    std::vector<double> values;
    std::vector<double> keyTimes;

protected:
    void applyCycle(const std::string& keyPath, double localTime, double duration, double& value) const override;
};

class CAAnimationGroup final : public CAAnimation {
public:
    static std::shared_ptr<CAAnimationGroup> animation() { return std::make_shared<CAAnimationGroup>(); }
    std::shared_ptr<CAAnimation> copy() const override;

    std::vector<std::shared_ptr<CAAnimation>> animations;

protected:
    void applyCycle(const std::string& keyPath, double localTime, double duration, double& value) const override;
};
