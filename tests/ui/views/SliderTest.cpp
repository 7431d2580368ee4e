/*
 * Checks a slider's value, its range and the actions it sends, both when set from code and when
 * moved by a user. A SliderObserver registered as a target reads the value at each value-changed
 * event and keeps the list, which shows what was sent, how often and in what order. The SliderDrag
 * fixture joins the slider, observer and touch driver under one root view, while the first two
 * tests use bare sliders. Values set from code must leave the list empty, whereas drags and
 * accessibility steps add to it.
 */
#include "Touches.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UISlider.h"

#include <gtest/gtest.h>

class SliderObserver : public NSObject {
    ORVALO_CLASS(SliderObserver)
public:
    std::vector<double> values;
    // The value is read while the action runs, so the slider has to set it before it sends. The
    // cast is not checked: the observer may only be attached to a UISlider.
    void sliderChange(const std::shared_ptr<NSObject>& sender) {
        values.push_back(std::static_pointer_cast<UISlider>(sender)->value());
    }
};

ORVALO_REGISTER_CLASS(SliderObserver, NSObject) {
    // addTarget names the action by this string, so the two must be spelled alike, colon included.
    c.action("sliderChange:", &SliderObserver::sliderChange);
}

namespace {

TEST(Slider, ValueStaysWithinItsRange) {
    struct Case {
        double minimum, maximum, set, expected;
    };
    const Case cases[] = {
        {0, 1, 0.5, 0.5},
        {0, 1, 2, 1},
        {0, 1, -1, 0},
        {0, 96.4, 100, 96.4},
        {0, 96.4, 50, 50},
        {10, 20, 5, 10},
        {0, 0, 3, 0},
        // Whole dollars and cents stay exact past 2^24, where a single-precision value rounds.
        {0, 33'554'431, 33'554'431, 33'554'431},
        {0, 16'777'217, 16'777'217, 16'777'217},
        {0, 9'999'999'999'999.99, 1e14, 9'999'999'999'999.99},
    };
    for (const auto& c : cases) {
        UISlider slider;
        // The maximum goes first, so that a minimum of 10 does not pass the default maximum of 1
        // on the way.
        slider.setMaximumValue(c.maximum);
        slider.setMinimumValue(c.minimum);
        slider.setValue(c.set);
        // Compared exactly. 16,777,217 is 2^24 + 1, which single precision would turn into
        // 16,777,216.
        EXPECT_EQ(slider.value(), c.expected) << c.minimum << ".." << c.maximum << " set " << c.set;
    }
}

TEST(Slider, DefaultsAndRangeChangesClampTheValue) {
    UISlider slider;
    EXPECT_EQ(slider.value(), 0);
    EXPECT_EQ(slider.minimumValue(), 0);
    EXPECT_EQ(slider.maximumValue(), 1);
    slider.setValue(0.8);
    slider.setMaximumValue(0.5);
    EXPECT_EQ(slider.value(), 0.5);
    // A minimum above the maximum takes the maximum along: 0 to 0.5 becomes 0.7 to 0.7, and the
    // value follows.
    slider.setMinimumValue(0.7);
    EXPECT_EQ(slider.value(), 0.7);
    EXPECT_EQ(slider.maximumValue(), 0.7);
}

struct SliderDrag : ::testing::Test {
    std::shared_ptr<UIView> root = UIView::create({0, 0, 400, 100});
    // The track runs from x 14 to x 214: half a thumb in from each end.
    std::shared_ptr<UISlider> slider = UIView::create<UISlider>({0, 0, 228, 31});
    std::shared_ptr<SliderObserver> observer = std::make_shared<SliderObserver>();
    // Has to stay below root, since members are initialised in the order they are declared and the
    // driver is built from root.
    TouchDriver touches{root};
    void SetUp() override {
        root->addSubview(slider);
        slider->addTarget(observer, "sliderChange:", UIControlEventValueChanged);
    }
};

TEST_F(SliderDrag, SettingFromCodeSendsNoAction) {
    slider->setValue(0.3);
    slider->setValue(0.9, true);
    // This also cuts the value from 0.9 to 0.5, and even that change sends nothing.
    slider->setMaximumValue(0.5);
    EXPECT_TRUE(observer->values.empty());
}

TEST_F(SliderDrag, UserDragForTheFlowRunnerSetsThenSends) {
    slider->setValueAsUserDrag(0.25);
    // Cut to the maximum of 1 before it is sent.
    slider->setValueAsUserDrag(7);
    EXPECT_EQ(observer->values, (std::vector<double>{0.25, 1}));
}

TEST_F(SliderDrag, StepsMoveAsADragThatFarAndSendOnlyRealChanges) {
    slider->setMaximumValue(96.4);
    slider->setValue(50);
    slider->accessibilityIncrement();
    EXPECT_DOUBLE_EQ(slider->value(), 50 + 96.4 / 10) << "a tenth of the range without a step";
    slider->setStepValue(10);
    slider->setValue(90);
    // From 90 a step of 10 stops at the maximum, 96.4, and is sent; the second increment changes
    // nothing and sends nothing. The decrements from 5 likewise send a single 0.
    slider->accessibilityIncrement();
    slider->accessibilityIncrement();
    slider->setValue(5);
    slider->accessibilityDecrement();
    slider->accessibilityDecrement();
    EXPECT_EQ(observer->values, (std::vector<double>{50 + 96.4 / 10, 96.4, 0}));
}

TEST_F(SliderDrag, ContinuousDragSendsEachChange) {
    // On the track of 200 points x 114 is (114 − 14) / 200 = 0.5 and x 164 is 0.75. The move to y
    // 30 leaves the value as it was and sends nothing, and x 400 is past the end and gives 1.
    touches.begin({114, 15});
    touches.move({164, 15});
    touches.move({164, 30});
    touches.move({400, 15});
    touches.end();
    EXPECT_EQ(observer->values, (std::vector<double>{0.5, 0.75, 1}));
}

TEST_F(SliderDrag, NonContinuousDragSendsOnceWhenReleased) {
    slider->setContinuous(false);
    touches.begin({114, 15});
    touches.move({164, 15});
    touches.move({64, 15});
    EXPECT_TRUE(observer->values.empty());
    // Only the last position counts: x 64 is (64 − 14) / 200 = 0.25.
    touches.end();
    EXPECT_EQ(observer->values, (std::vector<double>{0.25}));
}

} // namespace
