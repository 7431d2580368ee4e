/*
 * Checks how a slider clamps, steps and reports its value. The plain tests read the value straight
 * back from a slider; the drag tests put one in a root view, send touches or other user moves and
 * read what the change action delivered to an observer. What matters is who moves the value: code
 * sets it silently, while touches, simulated drags and accessibility steps send the action.
 */
#include "Touches.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UISlider.h"

#include <gtest/gtest.h>

class SliderObserver : public NSObject {
    ORVALO_CLASS(SliderObserver)
public:
    std::vector<float> values;
    void sliderChange(const std::shared_ptr<NSObject>& sender) {
        // The cast is unchecked, so this action may be wired to sliders only.
        values.push_back(std::static_pointer_cast<UISlider>(sender)->value());
    }
};

ORVALO_REGISTER_CLASS(SliderObserver, NSObject) {
    c.action("sliderChange:", &SliderObserver::sliderChange);
}

namespace {

TEST(Slider, ValueStaysWithinItsRange) {
    struct Case {
        float minimum, maximum, set, expected;
    };
    const Case cases[] = {
        {0, 1, 0.5f, 0.5f}, {0, 1, 2, 1},    {0, 1, -1, 0}, {0, 96.4f, 100, 96.4f},
        {0, 96.4f, 50, 50}, {10, 20, 5, 10}, {0, 0, 3, 0},
    };
    for (const auto& c : cases) {
        UISlider slider;
        // With the maximum set first, the 10..20 case never has a minimum of 10 above the default
        // maximum of 1.
        slider.setMaximumValue(c.maximum);
        slider.setMinimumValue(c.minimum);
        slider.setValue(c.set);
        EXPECT_EQ(slider.value(), c.expected) << c.minimum << ".." << c.maximum << " set " << c.set;
    }
}

TEST(Slider, DefaultsAndRangeChangesClampTheValue) {
    UISlider slider;
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(slider.minimumValue(), 0);
    EXPECT_EQ(slider.maximumValue(), 1);
    slider.setValue(0.8f);
    slider.setMaximumValue(0.5f);
    EXPECT_EQ(slider.value(), 0.5f);
    // A minimum above the maximum takes both along: value and maximum go from 0.5 to 0.7.
    slider.setMinimumValue(0.7f);
    EXPECT_EQ(slider.value(), 0.7f);
    EXPECT_EQ(slider.maximumValue(), 0.7f);
}

struct SliderDrag : ::testing::Test {
    std::shared_ptr<UIView> root = UIView::create({0, 0, 400, 100});
    // The track runs from x 14 to x 214: half a thumb in from each end.
    std::shared_ptr<UISlider> slider = UIView::create<UISlider>({0, 0, 228, 31});
    std::shared_ptr<SliderObserver> observer = std::make_shared<SliderObserver>();
    TouchDriver touches{root};
    void SetUp() override {
        root->addSubview(slider);
        slider->addTarget(observer, "sliderChange:", UIControlEventValueChanged);
    }
};

TEST_F(SliderDrag, SettingFromCodeSendsNoAction) {
    slider->setValue(0.3f);
    slider->setValue(0.9f, true);
    slider->setMaximumValue(0.5f);
    EXPECT_TRUE(observer->values.empty());
}

TEST_F(SliderDrag, UserDragForTheFlowRunnerSetsThenSends) {
    slider->setValueAsUserDrag(0.25f);
    slider->setValueAsUserDrag(7);
    EXPECT_EQ(observer->values, (std::vector<float>{0.25f, 1}));
}

TEST_F(SliderDrag, StepsMoveAsADragThatFarAndSendOnlyRealChanges) {
    slider->setMaximumValue(96.4f);
    slider->setValue(50);
    slider->accessibilityIncrement();
    EXPECT_EQ(slider->value(), 50 + 9.64f) << "a tenth of the range without a step";
    slider->setStepValue(10);
    slider->setValue(90);
    // 90 plus 10 is cut to 96.4 and sent; the second increment changes nothing, so it sends
    // nothing. Going down, 5 becomes 0 once in the same way.
    slider->accessibilityIncrement();
    slider->accessibilityIncrement();
    slider->setValue(5);
    slider->accessibilityDecrement();
    slider->accessibilityDecrement();
    EXPECT_EQ(observer->values, (std::vector<float>{50 + 9.64f, 96.4f, 0}));
}

// On the 200-point track, x 114 is (114 - 14) / 200 = 0.5 and x 164 is 0.75. The move that changes
// only y sends nothing, and x 400 is held at 1.
TEST_F(SliderDrag, ContinuousDragSendsEachChange) {
    touches.begin({114, 15});
    touches.move({164, 15});
    touches.move({164, 30});
    touches.move({400, 15});
    touches.end();
    EXPECT_EQ(observer->values, (std::vector<float>{0.5f, 0.75f, 1}));
}

TEST_F(SliderDrag, NonContinuousDragSendsOnceWhenReleased) {
    slider->setContinuous(false);
    touches.begin({114, 15});
    touches.move({164, 15});
    touches.move({64, 15});
    EXPECT_TRUE(observer->values.empty());
    touches.end();
    EXPECT_EQ(observer->values, (std::vector<float>{0.25f}));
}

} // namespace
