/*
 * Samples a shaken view's horizontal offset from its frame at chosen times on a virtual clock, so
 * no test has to wait. The fixture swaps the main queue's clock and restores it afterwards. One
 * test checks the reach, rest position and removal of the animation, and the other checks that a
 * repeated shake starts over.
 */
#include "viewkit/shake.h"

#include "platform/foundation/DispatchQueue.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class Shake : public ::testing::Test {
protected:
    void SetUp() override {
        previous = platform::DispatchQueue::main().clockPointer();
        clock = std::make_shared<platform::VirtualClock>();
        clock->setNow(50);
        platform::DispatchQueue::main().setClock(clock);
    }
    void TearDown() override { platform::DispatchQueue::main().setClock(previous); }

    // How far the view is drawn from its frame, across, at t seconds after now.
    double offsetAt(const UIView& view, double t) const {
        // The frame is not changed by the animation, so subtracting its left edge leaves just the
        // displacement being drawn.
        return view.layer().presentationTransformToSuperlayer(clock->now() + t).tx - view.frame().minX();
    }

    std::shared_ptr<platform::Clock> previous;
    std::shared_ptr<platform::VirtualClock> clock;
};

TEST_F(Shake, SwingsBothWaysWithinItsAmplitudeAndComesToRestInPlace) {
    auto label = UIView::create({24, 76, 342, 68});
    shakeView(*label);
    double left = 0, right = 0;
    // 700 is a multiple of 7, so the samples land on each seventh of the duration. A step that
    // missed those times would see less than the full amplitude.
    for (int step = 0; step <= 700; ++step) { // through every keyframe's time
        double offset = offsetAt(*label, shake::duration * step / 700);
        left = std::min(left, offset);
        right = std::max(right, offset);
    }
    EXPECT_NEAR(left, -shake::amplitude, 1e-9);
    EXPECT_NEAR(right, shake::amplitude, 1e-9);
    EXPECT_NEAR(offsetAt(*label, 0), 0, 1e-9);
    EXPECT_NEAR(offsetAt(*label, shake::duration), 0, 1e-9);
    EXPECT_EQ(label->frame(), CGRect(24, 76, 342, 68));

    label->layer().pruneFinishedAnimations(clock->now() + shake::duration);
    EXPECT_FALSE(label->layer().hasAnimations());
}

TEST_F(Shake, ASecondShakeRestartsTheFirst) {
    auto label = UIView::create({0, 0, 100, 40});
    shakeView(*label);
    clock->advance(shake::duration / 2);
    shakeView(*label);
    EXPECT_EQ(label->layer().animationKeys(), std::vector<std::string>{shake::key});
    EXPECT_NEAR(offsetAt(*label, 0), 0, 1e-9);
    EXPECT_NEAR(offsetAt(*label, shake::duration / 7), -shake::amplitude, 1e-9); // the first swing again
}

} // namespace
