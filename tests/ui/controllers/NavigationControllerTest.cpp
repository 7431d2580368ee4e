/*
 * Checks how a navigation controller pushes, pops and lays out its screens, using the window and
 * virtual clock of ControllerTest. Animated changes alter the stack at once but leave both views
 * in place until the clock passes the end of the movement, so the tests look at the state before
 * and after finishTransition.
 */
#include "ControllerTest.h"
#include "platform/ui/UINavigationBar.h"

namespace {

class NavigationControllerTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        navigation = home->navigationController();
        ASSERT_NE(navigation, nullptr);
    }
    // Uses viewIfLoaded so that asking doesn't load the view, and looks for the view directly
    // under the navigation controller's own view, where inWindow looks directly under the window.
    bool onScreen(const std::shared_ptr<UIViewController>& controller) const {
        auto view = controller->viewIfLoaded();
        return view && view->superview() == navigation->view().get();
    }

    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<RecordingController> message = std::make_shared<RecordingController>();
};

TEST_F(NavigationControllerTest, APushMovesOnTheClockAndHoldsTouchesMeanwhile) {
    navigation->pushViewController(message, true);
    EXPECT_EQ(navigation->topViewController(), message);
    EXPECT_EQ(message->navigationController(), navigation);
    EXPECT_TRUE(platform::TransitionCoordinator::shared().isTransitionRunning());
    EXPECT_TRUE(onScreen(home)) << "the old top left before the movement ended";
    EXPECT_TRUE(onScreen(message));

    auto ignored = std::make_shared<RecordingController>();
    navigation->pushViewController(ignored, true);
    // The two are home and message, so the second push left the stack as it was.
    EXPECT_EQ(navigation->viewControllers().size(), 2u) << "a push while the stack moves was taken";

    finishTransition();
    EXPECT_FALSE(platform::TransitionCoordinator::shared().isTransitionRunning());
    EXPECT_FALSE(onScreen(home));
    EXPECT_EQ(message->didAppearCount, 1);
    EXPECT_EQ(window->topViewController(), message);
}

TEST_F(NavigationControllerTest, APopMovesOnTheClockAndReturnsWhatItTookOff) {
    // Pushed without animation so that no movement is running when the pop is requested.
    navigation->pushViewController(message, false);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);

    EXPECT_EQ(navigation->popViewControllerAnimated(true), message);
    EXPECT_EQ(navigation->topViewController(), home);
    EXPECT_TRUE(onScreen(message)) << "the popped screen vanished instead of sliding out";
    EXPECT_TRUE(onScreen(home));
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr);

    finishTransition();
    EXPECT_FALSE(onScreen(message));
    EXPECT_EQ(message->parentViewController(), nullptr);
    EXPECT_EQ(message->navigationController(), nullptr);
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr) << "the root was popped";
}

TEST_F(NavigationControllerTest, AHiddenBarTakesNoSpace) {
    // The bottom edge is the same in both cases: with the bar hidden the content starts at 0 and
    // is 844 - 83 = 761 high; with it shown the content starts at 91 and is 670 high, ending at
    // 761 again.
    const struct {
        bool hidden;
        CGRect content;
    } cases[] = {{true, CGRect(0, 0, 390, 844 - 83)}, {false, CGRect(0, 91, 390, 844 - 83 - 91)}};
    for (auto& c : cases) {
        navigation->setNavigationBarHidden(c.hidden, false);
        EXPECT_EQ(navigation->isNavigationBarHidden(), c.hidden);
        EXPECT_EQ(navigation->navigationBar().isHidden(), c.hidden);
        EXPECT_EQ(home->view()->convertRectToView(home->view()->bounds(), nullptr), c.content);
    }
}

} // namespace
