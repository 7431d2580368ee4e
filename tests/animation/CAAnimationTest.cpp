/*
 * Checks what animations do to a layer's values at chosen moments, with a virtual clock in place
 * of real time. Some tests add an animation to a layer, which keeps a copy, and read the
 * presentation values at absolute times; others call apply or applyLocal on the animation itself
 * and look at the number it writes. Since the time is an argument of each reading, the clock
 * matters only for when an added animation starts. The last tests ask when the next visible change
 * is due.
 */
#include "platform/animation/CAAnimation.h"

#include "platform/animation/CALayer.h"
#include "platform/animation/CAShapeLayer.h"
#include "platform/foundation/DispatchQueue.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {

class AnimationTest : public testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<platform::VirtualClock>();
        clock->setNow(100); // animations must not depend on the clock starting at 0
        // An animation added with a beginTime of 0 starts at this clock's time, which is why the
        // tests read layers at 100 + t. The clock is set before it is installed.
        platform::DispatchQueue::main().setClock(clock);
    }

    std::shared_ptr<platform::VirtualClock> clock;
};

// A duration or begin of 0 means unset: the duration then comes from the group or the default, and
// the start from the moment of adding.
std::shared_ptr<CABasicAnimation> basic(std::string keyPath, double from, double to, double duration = 0,
                                        double begin = 0) {
    auto animation = CABasicAnimation::animationWithKeyPath(std::move(keyPath));
    animation->fromValue = from;
    animation->toValue = to;
    animation->duration = duration;
    animation->beginTime = begin;
    return animation;
}

// The spinner's group: one cycle of D = 2 with H = 1.
std::shared_ptr<CAAnimationGroup> spinnerGroup() {
    constexpr double D = 2.0, H = D * 0.5;
    // Has no duration of its own, so it fills the group's 2 seconds and reaches its middle value
    // after 1 second.
    auto rotation = CAKeyframeAnimation::animationWithKeyPath("transform.rotation");
    rotation->values = {0.0, std::bit_cast<float>(std::uint32_t{0x40490FDA}),
                        std::bit_cast<float>(std::uint32_t{0x40C90FDA})};
    auto group = CAAnimationGroup::animation();
    group->duration = D;
    // The second pair begins at H in the group's time, just as the first pair ends. Animating
    // strokeEnd from 1 to 1 is needed to hold it there: without it the second half would fall back
    // to the layer's own value, 0 in the test below.
    group->animations = {rotation, basic("strokeStart", 0, 0.25, H), basic("strokeEnd", 0, 1, H),
                         basic("strokeStart", 0.25, 1, H, H), basic("strokeEnd", 1, 1, H, H)};
    group->repeatCount = CAAnimation::infinity;
    group->setRemovedOnCompletion(false);
    return group;
}

TEST_F(AnimationTest, SpinnerGroupDrivesTheStrokeRangeAndTurnsOverEachCycle) {
    auto layer = CAShapeLayer::layer();
    layer->setStrokeStart(0);
    layer->setStrokeEnd(0);
    layer->addAnimation(spinnerGroup(), "animations");
    struct Case {
        double t; // since the group was added
        double start, end, rotation;
    };
    // At 1.5 the second strokeStart is halfway, 0.25 + 0.75 × 0.5 = 0.625. 1000.5 is 500 full
    // cycles and 0.5 seconds, so it must equal the row for 0.5.
    const Case cases[] = {
        {0, 0, 0, 0},
        {0.5, 0.125, 0.5, kPi / 2},
        {1.0, 0.25, 1, kPi},
        {1.5, 0.625, 1, 3 * kPi / 2},
        {1.999, 0.99925, 1, 1.999 * kPi},
        {2.5, 0.125, 0.5, kPi / 2}, // the second cycle repeats the first
        {1000.5, 0.125, 0.5, kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        double now = 100 + c.t;
        EXPECT_NEAR(layer->presentationValue("strokeStart", now), c.start, 1e-6);
        EXPECT_NEAR(layer->presentationValue("strokeEnd", now), c.end, 1e-6);
        EXPECT_NEAR(layer->presentationValue("transform.rotation", now), c.rotation, 1e-5);
    }
    // An endless repeat count never finishes, so even a prune a million seconds later must leave
    // the group in place.
    layer->pruneFinishedAnimations(100 + 1e6);
    EXPECT_TRUE(layer->animationForKey("animations"));
}

// The lone animation is half done after 0.125 seconds, so its default is 0.25. The child takes the
// group's 4 seconds and has covered a quarter, 25, after one.
TEST_F(AnimationTest, DurationsDefaultToAQuarterSecondOrTheGroups) {
    auto layer = CALayer::layer();
    layer->setOpacity(1);
    layer->addAnimation(basic("opacity", 0, 1), "alone");
    EXPECT_NEAR(layer->presentationValue("opacity", 100.125), 0.5, 1e-9);
    EXPECT_EQ(layer->presentationValue("opacity", 100.25), 1); // ended: the model value shows

    auto group = CAAnimationGroup::animation();
    group->duration = 4;
    group->animations = {basic("position.x", 0, 100)};
    layer->addAnimation(group, "group");
    EXPECT_NEAR(layer->presentationValue("position.x", 101), 25, 1e-9);
}

// The child needs 4 seconds to reach 10 but gets 1 per cycle, so x stays below 2.5 and starts over
// at 1. From 2.0 on the group is over and the layer's own 7 shows.
TEST_F(AnimationTest, AGroupCutsItsChildrenOffAtItsDuration) {
    auto layer = CALayer::layer();
    layer->setPosition({7, 0});
    auto group = CAAnimationGroup::animation();
    group->duration = 1;
    group->repeatCount = 2;
    group->animations = {basic("position.x", 0, 10, 4)};
    layer->addAnimation(group, "g");
    struct Case {
        double t, x;
    };
    for (Case c : {Case{0.5, 1.25}, Case{0.99, 2.475}, Case{1.5, 1.25}, Case{2.0, 7}, Case{5, 7}})
        EXPECT_NEAR(layer->presentationValue("position.x", 100 + c.t), c.x, 1e-9) << c.t;
}

// A count of 0 still plays once. With 2.5, the third cycle stops halfway: at 2.25 the value is
// 0.25, and at 2.5 the animation no longer applies. The end itself is outside the active time.
TEST_F(AnimationTest, RepeatCountsIncludingFractions) {
    struct Case {
        float repeatCount;
        double t;
        std::optional<double> value; // nothing: the animation no longer applies
    };
    const Case cases[] = {
        {0, 0.5, 0.5}, {0, 1.0, {}},      {1, 0.99, 0.99}, {2, 1.25, 0.25},
        {2, 2.0, {}},  {2.5, 2.25, 0.25}, {2.5, 2.5, {}},  {CAAnimation::infinity, 1e5 + 0.75, 0.75},
    };
    for (const Case& c : cases) {
        auto animation = basic("opacity", 0, 1, 1);
        animation->repeatCount = c.repeatCount;
        animation->attachAt(10);
        // apply leaves the value alone when the animation has no effect, so a start value outside
        // 0 to 1 tells that apart from a written 0.
        double value = -1;
        animation->apply("opacity", 10 + c.t, value);
        SCOPED_TRACE(testing::Message() << "repeat " << c.repeatCount << " at " << c.t);
        if (c.value)
            EXPECT_NEAR(value, *c.value, 1e-9);
        else
            EXPECT_EQ(value, -1);
        EXPECT_EQ(animation->isFinished(10 + c.t), !c.value);
    }
}

// The animation is active from 5 to 6 on the clock. Forwards fills only after the end and
// Backwards only before the start; a -1 left in place means nothing was written.
TEST_F(AnimationTest, FillModeForwardsHoldsTheEndAndBackwardsTheStart) {
    struct Case {
        CAFillMode mode;
        double t;
        double value;
    };
    const Case cases[] = {
        {CAFillMode::Removed, -0.5, -1},  {CAFillMode::Removed, 1.5, -1},    {CAFillMode::Forwards, 1.5, 20},
        {CAFillMode::Forwards, -0.5, -1}, {CAFillMode::Backwards, -0.5, 10}, {CAFillMode::Both, 3, 20},
    };
    for (const Case& c : cases) {
        auto animation = basic("opacity", 10, 20, 1, 5);
        animation->fillMode = c.mode;
        double value = -1;
        animation->apply("opacity", 5 + c.t, value);
        EXPECT_EQ(value, c.value) << static_cast<int>(c.mode) << " at " << c.t;
    }
}

// Three values without key times stand at 0, 0.5 and 1, so 0.9 gives 10 + 20 × 0.8 = 26. With the
// middle one moved to 0.8, 0.25 gives 10 × 0.25 / 0.8 = 3.125 and 0.9 lies halfway from 10 to 30.
TEST_F(AnimationTest, KeyframesSpreadEvenlyUnlessKeyTimesAreGiven) {
    auto even = CAKeyframeAnimation::animationWithKeyPath("opacity");
    even->values = {0, 10, 30};
    even->duration = 1;
    // The copy keeps its concrete type, which the cast relies on, and gets key times without
    // changing the original.
    auto timed = std::static_pointer_cast<CAKeyframeAnimation>(even->copy());
    timed->keyTimes = {0, 0.8, 1};
    struct Case {
        double t, even, timed;
    };
    for (Case c : {Case{0, 0, 0}, Case{0.25, 5, 3.125}, Case{0.5, 10, 6.25}, Case{0.75, 20, 9.375},
                   Case{0.9, 26, 20}}) {
        double a = -1, b = -1;
        even->applyLocal("opacity", c.t, 0, a);
        timed->applyLocal("opacity", c.t, 0, b);
        EXPECT_NEAR(a, c.even, 1e-9) << c.t;
        EXPECT_NEAR(b, c.timed, 1e-9) << c.t;
    }
}

TEST_F(AnimationTest, TimingFunctionsShapeTheProgress) {
    auto easeInOut = CAMediaTimingFunction::functionWithName(CAMediaTimingFunction::Name::EaseInEaseOut);
    auto linear = CAMediaTimingFunction::functionWithName(CAMediaTimingFunction::Name::Linear);
    EXPECT_DOUBLE_EQ(linear->evaluate(0.3), 0.3);
    EXPECT_NEAR(easeInOut->evaluate(0.5), 0.5, 1e-9);
    EXPECT_LT(easeInOut->evaluate(0.2), 0.2);
    EXPECT_GT(easeInOut->evaluate(0.8), 0.8);
    EXPECT_EQ(easeInOut->evaluate(0), 0);
    EXPECT_NEAR(easeInOut->evaluate(1), 1, 1e-9);
    double previous = 0;
    // Samples the curve in steps of a hundredth: progress may pause but must not run backwards.
    for (int i = 1; i <= 100; ++i) {
        double y = easeInOut->evaluate(i / 100.0);
        EXPECT_GE(y, previous);
        previous = y;
    }

    // Running from 0 to 1 over one second makes the written value the eased progress itself, so it
    // can be compared with the curve directly.
    auto animation = basic("opacity", 0, 1, 1);
    animation->timingFunction = easeInOut;
    double value = 0;
    animation->applyLocal("opacity", 0.2, 0, value);
    EXPECT_NEAR(value, easeInOut->evaluate(0.2), 1e-12);
}

// A missing from takes the layer's own value, so x runs from 40 to 0 and is 30 after a quarter.
// With only a by value, y runs from 80 to 80 + 20 and is 85.
TEST_F(AnimationTest, UnsetEndsTakeTheValueUnderneath) {
    auto layer = CALayer::layer();
    layer->setPosition({40, 80});
    auto toOnly = CABasicAnimation::animationWithKeyPath("position.x");
    toOnly->toValue = 0;
    toOnly->duration = 1;
    auto byOnly = CABasicAnimation::animationWithKeyPath("position.y");
    byOnly->byValue = 20;
    byOnly->duration = 1;
    layer->addAnimation(toOnly, "x");
    layer->addAnimation(byOnly, "y");
    EXPECT_NEAR(layer->presentationValue("position.x", 100.25), 30, 1e-9);
    EXPECT_NEAR(layer->presentationValue("position.y", 100.25), 85, 1e-9);
}

TEST_F(AnimationTest, PositionAnimationsMoveBothAxes) {
    auto layer = CALayer::layer();
    layer->setPosition({5, 5});
    auto slide = CABasicAnimation::animationWithKeyPath("position");
    slide->fromPoint = CGPoint{0, 844};
    slide->toPoint = CGPoint{100, 444};
    slide->duration = 0.5;
    layer->addAnimation(slide, "slide");
    EXPECT_NEAR(layer->presentationValue("position.x", 100.25), 50, 1e-9);
    EXPECT_NEAR(layer->presentationValue("position.y", 100.25), 644, 1e-9);
    // The layer has no size, so the transform's translation is the animated position itself.
    CGAffineTransform t = layer->presentationTransformToSuperlayer(100.25);
    EXPECT_NEAR(t.tx, 50, 1e-9);
    EXPECT_NEAR(t.ty, 644, 1e-9);
}

// An animated translation replaces the layer's own 5 instead of adding to it, so dx is 0 at the
// start. The shake ends at 0.3 and dx returns to 5, while the lift goes on to 0.4: at 0.31 it
// stands at -8 × 0.31 / 0.4 = -6.2.
TEST_F(AnimationTest, TranslationsMoveTheLayerFromWhereItStands) {
    auto layer = CALayer::layer();
    layer->setFrame({10, 20, 40, 20}); // position (30, 30)
    layer->setAffineTransform(CGAffineTransform::translation(5, 0));
    auto shake = CAKeyframeAnimation::animationWithKeyPath("transform.translation.x");
    shake->values = {0, -10, 10, 0};
    shake->duration = 0.3;
    layer->addAnimation(shake, "shake");
    auto lift = CABasicAnimation::animationWithKeyPath("transform.translation.y");
    lift->fromValue = 0;
    lift->toValue = -8;
    lift->duration = 0.4;
    layer->addAnimation(lift, "lift");
    struct Case {
        double t, dx, dy; // how far the layer is drawn from its place without a translation
    };
    for (Case c : {Case{0, 0, 0}, Case{0.05, -5, -1}, Case{0.1, -10, -2}, Case{0.2, 10, -4},
                   Case{0.31, 5, -6.2}, Case{0.35, 5, -7}}) {
        SCOPED_TRACE(c.t);
        CGAffineTransform t = layer->presentationTransformToSuperlayer(100 + c.t);
        EXPECT_NEAR(t.tx, 10 + c.dx, 1e-9);
        EXPECT_NEAR(t.ty, 20 + c.dy, 1e-9);
    }
    EXPECT_EQ(layer->modelValue("transform.translation.x"), 5);
    EXPECT_EQ(layer->modelValue("transform.translation.y"), 0);
    // Both animations have ended by 101, so the drawn transform must equal the model's exactly.
    EXPECT_EQ(layer->presentationTransformToSuperlayer(101), layer->transformToSuperlayer());
}

TEST_F(AnimationTest, AddingUnderAKeyInUseReplacesTheEarlierAnimation) {
    auto layer = CALayer::layer();
    layer->addAnimation(basic("opacity", 0, 1, 10), "fade");
    clock->advance(5);
    auto replacement = basic("opacity", 1, 0, 10);
    layer->addAnimation(replacement, "fade");
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"fade"});
    // The replacement starts now, from its own beginning.
    EXPECT_NEAR(layer->presentationValue("opacity", 105), 1, 1e-9);
    // A quarter of 10 seconds after 105 gives 1 - 0.25. Had the replacement kept the old start at
    // 100, it would be at 0.25.
    EXPECT_NEAR(layer->presentationValue("opacity", 107.5), 0.75, 1e-9);
    // The layer holds its own copy: later edits to the original do not reach it.
    replacement->toValue = 50;
    EXPECT_NEAR(layer->presentationValue("opacity", 107.5), 0.75, 1e-9);
    layer->removeAnimationForKey("fade");
    EXPECT_FALSE(layer->hasAnimations());
    layer->removeAnimationForKey("fade");
}

TEST_F(AnimationTest, FinishedAnimationsAreRemovedUnlessTheyAreToStay) {
    auto layer = CALayer::layer();
    int damageReports = 0;
    layer->setDamageHandler([&](const CGRect&, const CALayer&, CALayer::DamageCause) { ++damageReports; });
    auto kept = basic("opacity", 0, 1, 1);
    kept->setRemovedOnCompletion(false);
    layer->addAnimation(basic("opacity", 0, 1, 1), "removed");
    layer->addAnimation(kept, "kept");
    layer->pruneFinishedAnimations(100.5);
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"removed", "kept"}));
    // Clears the reports from adding, so that the count below covers the removal alone.
    damageReports = 0;
    // 101 is exactly the end, which already counts as finished.
    layer->pruneFinishedAnimations(101);
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"kept"});
    EXPECT_EQ(damageReports, 1);
    // Kept, but past its active time it no longer changes the layer.
    EXPECT_EQ(layer->presentationValue("opacity", 101.5), 1);
    layer->setOpacity(0.25);
    EXPECT_EQ(layer->presentationValue("opacity", 101.5), 0.25f);
}

// Though the clock stands at 100, a beginTime that is set is kept: the group runs from 50 to 53
// and the child from 50 + 2 to 53. Before and after the child, the layer's own opacity of 1 shows.
TEST_F(AnimationTest, ABeginTimeInsideAGroupIsInTheGroupsTime) {
    auto group = CAAnimationGroup::animation();
    group->duration = 3;
    group->beginTime = 50; // an absolute clock time at the top level
    group->animations = {basic("opacity", 0, 1, 1, 2)};
    auto layer = CALayer::layer();
    layer->addAnimation(group, "g");
    struct Case {
        double time;
        double value;
    };
    for (Case c : {Case{51.5, 1}, Case{52.5, 0.5}, Case{53, 1}})
        EXPECT_NEAR(layer->presentationValue("opacity", c.time), c.value, 1e-9) << c.time;
}

} // namespace

namespace {

// The caret's blink: off and on in steps, each held for half a cycle.
std::shared_ptr<CAKeyframeAnimation> blink(double begin) {
    auto animation = CAKeyframeAnimation::animationWithKeyPath("opacity");
    animation->values = {0, 0, 1, 1};
    // The repeated 0.5 makes a jump without a ramp: equal neighbours hold 0 up to it and 1 after
    // it.
    animation->keyTimes = {0, 0.5, 0.5, 1};
    animation->duration = 1;
    animation->repeatCount = CAAnimation::infinity;
    animation->beginTime = begin;
    return animation;
}

// Both times are absolute clock times: the moment of asking and the change expected from there.
struct ChangeCase {
    const char* what;
    std::shared_ptr<CAAnimation> animation;
    double at;
    double next;
};

} // namespace

// The window sleeps until an animation's next change, so a change reported late is a frame
// missed, and one reported early a frame wasted.
TEST_F(AnimationTest, NextChangeIsNowWhileMovingAndTheNextStepWhileHolding) {
    constexpr double never = std::numeric_limits<double>::infinity();
    auto held = basic("strokeEnd", 1, 1, 2, 10);
    auto forwards = basic("opacity", 0, 1, 1, 10);
    forwards->fillMode = CAFillMode::Forwards;
    auto paced = basic("opacity", 0, 1, 1, 10);
    paced->timingFunction = CAMediaTimingFunction::functionWithName(CAMediaTimingFunction::Name::EaseIn);
    // The blink starts at 0.25 in the group's time, so its step falls at 0.25 + 0.5, or 10.75 on
    // the clock. After that it would hold until 1.25, but the group's cycle ends at 1 and restarts
    // it, so the next change is at 11.
    auto steps = CAAnimationGroup::animation();
    steps->duration = 1;
    steps->repeatCount = 2;
    steps->beginTime = 10;
    steps->animations = {blink(0.25)};
    const ChangeCase cases[] = {
        {"a moving value changes now", basic("opacity", 0, 1, 1, 10), 10.3, 10.3},
        {"one not begun changes when it begins", basic("opacity", 0, 1, 1, 10), 9, 10},
        {"from a value to itself holds to its end", held, 10.5, 12},
        {"one that has ended never changes again", forwards, 11.5, never},
        {"a paced one counts as moving", paced, 10.5, 10.5},
        {"a step holds until its key time", blink(10), 10.2, 10.5},
        {"the next step holds until the cycle ends", blink(10), 10.7, 11},
        {"and so in every cycle", blink(10), 13.1, 13.5},
        {"inside a group, in the group's time", steps, 10.3, 10.75},
        {"a group's cycle ends its children's hold", steps, 10.8, 11},
        {"the spinner moves throughout", spinnerGroup(), 10.4, 10.4},
    };
    for (const ChangeCase& c : cases) {
        // Applies to the spinner alone, the one row without a begin time, and puts its start at 10
        // like the others.
        if (c.animation->beginTime == 0) c.animation->attachAt(10);
        EXPECT_DOUBLE_EQ(c.animation->nextChange(c.at), c.next) << c.what;
    }
}

// The opacity goes from 0.5 to 0.5, so the first change is the end at 100.5 + 1. Once that has
// passed, the answer is the time asked about, until pruning leaves nothing to wait for.
TEST_F(AnimationTest, ALayerChangesWhenAnAnimationIsRemovedOnCompletion) {
    auto layer = CALayer::layer();
    auto fade = basic("opacity", 0.5, 0.5, 1, 100.5);
    layer->addAnimation(fade, "fade");
    EXPECT_DOUBLE_EQ(layer->nextPresentationChange(100.7), 101.5);
    // Until the renderer drops it, its removal is due.
    EXPECT_DOUBLE_EQ(layer->nextPresentationChange(102), 102);
    layer->pruneFinishedAnimations(102);
    EXPECT_EQ(layer->nextPresentationChange(102), std::numeric_limits<double>::infinity());
}
