/*
 * Checks a spinner view from construction through layout, animation state and timing to rendered
 * pixels, using a virtual clock in place of the main queue's own. The fixture swaps that shared
 * clock in before a test and puts the old one back afterwards, so animation begin times can be
 * predicted exactly. Early tests read the model layer and its path, middle ones inspect the
 * installed animation group, and the last two ask the layer engine for values and pixels at chosen
 * times. Those times are absolute, so they are built from the clock's reading when spinning began.
 */
#include "viewkit/RiloMaterialSpinner.h"

#include "platform/animation/CAAnimation.h"
#include "platform/animation/LayerRenderer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/ClassRegistry.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
// Components are whole bytes divided by 255, so the rendered pixel can be compared with exact byte
// values.
const UIColor kStroke{14 / 255.0, 180 / 255.0, 72 / 255.0, 1};

class SpinnerTest : public ::testing::Test {
protected:
    // Animations start at the clock's time when added; starting away from 0 shows that begin
    // times are taken from the clock rather than assumed.
    static constexpr double kStart = 10;

    // The main queue is shared by the whole process, so its current clock is saved before being
    // replaced. The virtual clock is set to kStart before it is installed, so nothing can read it
    // at its initial time.
    void SetUp() override {
        m_previousClock = platform::DispatchQueue::main().clockPointer();
        m_clock = std::make_shared<platform::VirtualClock>();
        m_clock->setNow(kStart);
        platform::DispatchQueue::main().setClock(m_clock);
    }
    void TearDown() override { platform::DispatchQueue::main().setClock(m_previousClock); }

    double now() const { return m_clock->now(); }
    void advance(double seconds) { m_clock->advance(seconds); }

    // Returns null both when nothing is stored under the key and when what is stored is not a
    // group, because the cast passes null through. Tests use that null to mean idle.
    static std::shared_ptr<CAAnimationGroup> installedGroup(const RiloMaterialSpinner& spinner) {
        return std::dynamic_pointer_cast<CAAnimationGroup>(
            spinner.circleLayer()->animationForKey("animations"));
    }

private:
    std::shared_ptr<platform::Clock> m_previousClock;
    std::shared_ptr<platform::VirtualClock> m_clock;
};

TEST_F(SpinnerTest, EveryWayOfCreatingItStylesAnAttachedIdleLayer) {
    // The three routes are direct construction without and with a frame, and creation by class
    // name at run time. All must give the same styling, so one set of checks serves them.
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<RiloMaterialSpinner>()>>> makers =
        {
            {"default", [] { return std::make_shared<RiloMaterialSpinner>(); }},
            {"frame", [] { return std::make_shared<RiloMaterialSpinner>(CGRect(0, 0, 40, 40)); }},
            {"registry", [] { return platform::createObject<RiloMaterialSpinner>("RiloMaterialSpinner"); }},
        };
    for (auto& [name, make] : makers) {
        SCOPED_TRACE(name);
        auto spinner = make();
        ASSERT_TRUE(spinner);
        const auto& circle = spinner->circleLayer();
        // The size is asserted first because the next line indexes element 0.
        ASSERT_EQ(spinner->layer().sublayers().size(), 1u);
        EXPECT_EQ(spinner->layer().sublayers()[0], circle);
        EXPECT_EQ(circle->fillColor(), std::nullopt);
        EXPECT_EQ(circle->lineWidth(), 1.5);
        EXPECT_EQ(circle->strokeColor(), UIColor(1.0, 0.5, 0.0, 1.0));
        EXPECT_EQ(circle->strokeStart(), 0);
        EXPECT_EQ(circle->strokeEnd(), 0);
        EXPECT_EQ(circle->lineCap(), kCALineCapRound);
        // No layout has run yet, so even the spinner made with a 40 by 40 frame has no path.
        EXPECT_TRUE(circle->path().isEmpty());
        EXPECT_FALSE(spinner->isAnimating());
        EXPECT_EQ(spinner->animationDuration(), 2.0);
        EXPECT_TRUE(circle->animationKeys().empty());
    }
}

// The radius is half of the height less the line width. With the default width of 1.5, a height of
// 60 gives (60 - 1.5) / 2 = 29.25 and a height of 100 gives 49.25, even where the width is only 60
// and the circle overflows the sides.
TEST_F(SpinnerTest, CirclePathIsCentredOnTheBoundsSizeWithARadiusFromTheHeightAlone) {
    struct Case {
        CGRect bounds;
        CGPoint centre;
        double radius;
    };
    const Case cases[] = {
        {{0, 0, 100, 60}, {50, 30}, 29.25},
        {{0, 0, 60, 100}, {30, 50}, 49.25},
        // The bounds' origin moves nothing: the centre comes from the size alone.
        {{5, 7, 100, 60}, {50, 30}, 29.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bounds.size.width << " x " << c.bounds.size.height << " at "
                                        << c.bounds.origin.x << ", " << c.bounds.origin.y);
        RiloMaterialSpinner spinner;
        spinner.setBounds(c.bounds);
        // Called directly, without a layout pass, so the result depends on the bounds and line
        // width alone.
        spinner.rebuildCirclePath();

        const CGPath& path = spinner.circleLayer()->path();
        ASSERT_EQ(path.elements().size(), 2u);
        const auto& start = path.elements()[0];
        EXPECT_EQ(start.type, CGPath::ElementType::MoveTo);
        EXPECT_EQ(start.point, CGPoint(c.centre.x + c.radius, c.centre.y)); // right of the centre
        const auto& arc = path.elements()[1];
        EXPECT_EQ(arc.type, CGPath::ElementType::Arc);
        EXPECT_EQ(arc.point, c.centre);
        EXPECT_EQ(arc.radius, c.radius);
        EXPECT_EQ(arc.startAngle, 0);
        EXPECT_EQ(arc.endAngle, 2 * kPi); // a positive sweep is clockwise on screen
        // A quarter of the way round, clockwise with y growing downwards, is below the centre.
        CGPoint quarter = path.pointAtFraction(0.25);
        EXPECT_NEAR(quarter.x, c.centre.x, 1e-9);
        EXPECT_NEAR(quarter.y, c.centre.y + c.radius, 1e-9);
        // The layer's frame does take the bounds' origin, unlike the path. Layout compares this
        // frame with the bounds to decide whether to rebuild.
        EXPECT_EQ(spinner.circleLayer()->frame(), c.bounds);
    }
}

TEST_F(SpinnerTest, LayoutRebuildsThePathOnlyWhenTheLayerFrameDiffersFromTheBounds) {
    auto spinner = std::make_shared<RiloMaterialSpinner>(CGRect(0, 0, 100, 60));
    const auto& circle = spinner->circleLayer();
    // Reads the current path on each call, and at() throws if the arc has not been built.
    auto radius = [&] { return circle->path().elements().at(1).radius; };

    spinner->layoutSubviews();
    EXPECT_EQ(radius(), 29.25);

    circle->setLineWidth(4);
    // The frame still equals the bounds, so the path is left alone. A rebuild here would give (60
    // - 4) / 2 = 28.
    spinner->layoutSubviews();
    EXPECT_EQ(radius(), 29.25) << "a line width change alone keeps the old radius";

    spinner->setFrame({0, 0, 100, 80});
    spinner->layoutSubviews();
    // The new height triggers the rebuild, which also picks up the earlier width change: (80 - 4)
    // / 2 = 38.
    EXPECT_EQ(radius(), 38);
    EXPECT_EQ(circle->frame(), CGRect(0, 0, 100, 80));
}

TEST_F(SpinnerTest, StateFollowsBeginRestartAndEnd) {
    // What a step should leave installed: no group, a new object that begins now, or the very
    // object the previous step left.
    enum class Group { None, Fresh, Same };
    struct Step {
        const char* event;
        void (RiloMaterialSpinner::*call)();
        bool animating;
        Group group;
    };
    // Order matters, since each step starts from the state the one before it left. Beginning twice
    // must not disturb a running animation, while restarting replaces it.
    const Step steps[] = {
        {"end while idle", &RiloMaterialSpinner::endSpinning, false, Group::None},
        {"begin while idle", &RiloMaterialSpinner::beginSpinning, true, Group::Fresh},
        {"begin while spinning", &RiloMaterialSpinner::beginSpinning, true, Group::Same},
        {"restart while spinning", &RiloMaterialSpinner::restartSpinning, true, Group::Fresh},
        {"end while spinning", &RiloMaterialSpinner::endSpinning, false, Group::None},
        {"restart while idle", &RiloMaterialSpinner::restartSpinning, true, Group::Fresh},
    };
    RiloMaterialSpinner spinner;
    // Holding the old group keeps it alive, so a new group cannot reuse its address and pass for
    // the same object.
    std::shared_ptr<CAAnimationGroup> previous;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event);
        advance(1.25); // so that a group installed by this step begins at a new time
        (spinner.*step.call)();
        EXPECT_EQ(spinner.isAnimating(), step.animating);
        auto group = installedGroup(spinner);
        switch (step.group) {
        case Group::None:
            EXPECT_FALSE(group);
            EXPECT_TRUE(spinner.circleLayer()->animationKeys().empty());
            break;
        case Group::Fresh:
            ASSERT_TRUE(group);
            EXPECT_NE(group, previous);
            EXPECT_EQ(group->beginTime, now());
            EXPECT_EQ(spinner.circleLayer()->animationKeys(), std::vector<std::string>{"animations"});
            break;
        case Group::Same:
            EXPECT_EQ(group, previous);
            // The clock moved on before the call, so a begin time in the past shows the group was
            // not added again.
            EXPECT_LT(group->beginTime, now());
            break;
        }
        previous = group;
    }
}

TEST_F(SpinnerTest, GroupHoldsTheFiveAnimationsTimedFromTheDurationAtTheStart) {
    // The second duration shows that the offsets are derived rather than fixed: with 3.0, the
    // second pair of stroke animations begins at 1.5.
    for (double cycle : {2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "animationDuration " << cycle);
        const double half = cycle / 2;
        RiloMaterialSpinner spinner;
        // Must come before spinning begins, because the group takes its duration when it is
        // created.
        spinner.setAnimationDuration(cycle);
        spinner.beginSpinning();
        auto group = installedGroup(spinner);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->duration, cycle);
        EXPECT_TRUE(std::isinf(group->repeatCount) && group->repeatCount > 0);
        EXPECT_FALSE(group->isRemovedOnCompletion());
        ASSERT_EQ(group->animations.size(), 5u);

        auto rotation = std::dynamic_pointer_cast<CAKeyframeAnimation>(group->animations[0]);
        ASSERT_TRUE(rotation);
        EXPECT_EQ(rotation->keyPath, "transform.rotation");
        EXPECT_EQ(rotation->beginTime, 0);
        // No duration of its own is set, so the turn spans the group's whole cycle, unlike the
        // stroke animations, which last half of it.
        EXPECT_EQ(rotation->duration, 0);
        ASSERT_EQ(rotation->values.size(), 3u);
        EXPECT_EQ(rotation->values[0], 0.0);
        // Comparing bits pins the exact floats, which a tolerance would not. The second pattern is
        // the first with its exponent raised by one, so it is exactly twice the first value.
        std::uint32_t expectedBits[] = {0x40490FDA, 0x40C90FDA};
        for (int i = 0; i < 2; ++i) {
            double value = rotation->values[i + 1];
            // The round trip through float loses nothing only if the stored double already holds a
            // single-precision value.
            EXPECT_EQ(static_cast<double>(static_cast<float>(value)), value)
                << "not a single-precision value";
            EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(value)), expectedBits[i]);
        }
        EXPECT_TRUE(rotation->keyTimes.empty());
        EXPECT_FALSE(rotation->timingFunction);

        struct Row {
            const char* keyPath;
            double beginTime, from, to;
        };
        // In the first half the end runs ahead of the start, so the arc grows to three quarters of
        // the circle. In the second half the end stays at 1 while the start catches up. The start
        // resumes from 0.25, where it stopped, so there is no jump.
        const Row rows[] = {
            {"strokeStart", 0, 0, 0.25},
            {"strokeEnd", 0, 0, 1},
            {"strokeStart", half, 0.25, 1},
            {"strokeEnd", half, 1, 1},
        };
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "row " << i + 2);
            auto basic = std::dynamic_pointer_cast<CABasicAnimation>(group->animations[i + 1]);
            ASSERT_TRUE(basic);
            EXPECT_EQ(basic->keyPath, rows[i].keyPath);
            EXPECT_EQ(basic->beginTime, rows[i].beginTime);
            EXPECT_EQ(basic->duration, half);
            EXPECT_EQ(basic->fromValue, rows[i].from);
            EXPECT_EQ(basic->toValue, rows[i].to);
            EXPECT_FALSE(basic->timingFunction);
            // Outside its own half an animation contributes nothing, so the two that share a key
            // path do not compete.
            EXPECT_EQ(basic->fillMode, CAFillMode::Removed);
        }
    }
}

TEST_F(SpinnerTest, ANewDurationWaitsForTheNextGroup) {
    RiloMaterialSpinner spinner;
    spinner.beginSpinning();
    spinner.setAnimationDuration(4);
    // The running group keeps the default duration it was built with.
    EXPECT_EQ(installedGroup(spinner)->duration, 2.0);
    spinner.restartSpinning();
    EXPECT_EQ(installedGroup(spinner)->duration, 4.0);
}

TEST_F(SpinnerTest, EngineDrawsTheArcGrowingThenShrinkingWhileTurningOverTheWholeCycle) {
    struct Case {
        double time, strokeStart, strokeEnd, rotation;
    };
    // With a cycle of 2, time 0.5 is halfway through the first half, so the start is 0.125 and the
    // end 0.5, and a quarter of the turn is done. Time 7.5 is three full cycles plus 1.5, where
    // the start is midway from 0.25 to 1, at 0.625.
    const Case cases[] = {
        {0.0, 0, 0, 0},
        {0.5, 0.125, 0.5, kPi / 2},
        {1.0, 0.25, 1, kPi},
        {1.5, 0.625, 1, 3 * kPi / 2},
        {2.5, 0.125, 0.5, kPi / 2}, // the next cycle
        {7.5, 0.625, 1, 3 * kPi / 2},
    };
    RiloMaterialSpinner spinner(CGRect(0, 0, 40, 40));
    spinner.beginSpinning();
    const double start = now();
    const auto& circle = *spinner.circleLayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group time " << c.time);
        EXPECT_NEAR(circle.presentationValue("strokeStart", start + c.time), c.strokeStart, 1e-9);
        EXPECT_NEAR(circle.presentationValue("strokeEnd", start + c.time), c.strokeEnd, 1e-9);
        // The turn's values are single-precision, so they sit within a float's step of π.
        EXPECT_NEAR(circle.presentationValue("transform.rotation", start + c.time), c.rotation, 1e-6);
    }

    spinner.endSpinning();
    // With the group removed, the value falls back to the layer's own strokeEnd of 0. The
    // animation would have given 0.5 at this time.
    EXPECT_EQ(circle.presentationValue("strokeEnd", start + 0.5), 0);
}

TEST_F(SpinnerTest, RenderedFrameShowsTheStrokeOnlyAlongTheTurnedArc) {
    auto spinner = std::make_shared<RiloMaterialSpinner>(CGRect(0, 0, 100, 100));
    spinner->circleLayer()->setLineWidth(4);
    spinner->circleLayer()->setStrokeColor(kStroke);
    // Layout follows the line width change so that the path is built for width 4, giving the
    // radius of 48 used below.
    spinner->layoutIfNeeded();
    spinner->beginSpinning();

    // At group time 0.5 the stroke runs from 0.125 to 0.5 of the circle (angles 45° to 180°)
    // and the layer has turned a quarter, so on screen it runs from 135° to 270°, clockwise
    // from the right of the centre with y downwards.
    auto frame = platform::LayerRenderer::renderToBitmap(spinner->layer(), 1, now() + 0.5);
    ASSERT_TRUE(frame);
    const double radius = 48;
    struct Probe {
        double degrees;
        bool onArc;
    };
    // Probes stay well away from the arc's ends at 135° and 270°, where the round caps reach
    // slightly past the stroke. The one at 90° would be painted if the layer had not turned.
    const Probe probes[] = {{160, true}, {200, true}, {225, true}, {250, true},
                            {0, false},  {45, false}, {90, false}, {315, false}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.degrees << "°");
        double angle = p.degrees * kPi / 180;
        // At scale 1 a pixel covers one point, so flooring finds the pixel holding the probe. For
        // 160° that is x = 4, y = 66, inside the 4-point stroke between radii 46 and 50, so it is
        // fully covered and its alpha is 255.
        int x = static_cast<int>(std::floor(50 + radius * std::cos(angle)));
        int y = static_cast<int>(std::floor(50 + radius * std::sin(angle)));
        platform::RGBA pixel = frame->pixelBytes(x, y);
        if (p.onArc)
            EXPECT_EQ(pixel, (platform::RGBA{14, 180, 72, 255}));
        else
            EXPECT_EQ(pixel.a, 0);
    }
    // The layer has no fill colour, so the middle of the circle stays transparent.
    EXPECT_EQ(frame->pixelBytes(50, 50).a, 0);
}

} // namespace
