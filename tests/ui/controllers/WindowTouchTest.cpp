#include "ControllerTest.h"

namespace {

class TouchRecorderView : public UIView {
public:
    int began = 0, moved = 0, ended = 0, cancelled = 0;
    void touchesBegan(const UITouchSet&, const UIEvent*) override { ++began; }
    void touchesMoved(const UITouchSet&, const UIEvent*) override { ++moved; }
    void touchesEnded(const UITouchSet&, const UIEvent*) override { ++ended; }
    void touchesCancelled(const UITouchSet&, const UIEvent*) override { ++cancelled; }
    int total() const { return began + moved + ended + cancelled; }
};

class WindowTouchTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // home's whole content area records touches.
        home->view()->addSubview(recorder);
        recorder->setFrame(home->view()->bounds());
    }

    void tap(CGPoint point) {
        window->sendTouchBegan(point, clock->now());
        window->sendTouchEnded(point, clock->now());
    }

    const CGPoint middle{195, 400};
    std::shared_ptr<TouchRecorderView> recorder = std::make_shared<TouchRecorderView>();
};

TEST_F(WindowTouchTest, ATouchReachesTheViewItBeganInForItsWholeLife) {
    window->sendTouchBegan(middle, 0);
    window->sendTouchMoved({10, 10}, 0);
    window->sendTouchEnded({10, 900}, 0);
    EXPECT_EQ(recorder->began, 1);
    EXPECT_EQ(recorder->moved, 1);
    EXPECT_EQ(recorder->ended, 1);
}

TEST_F(WindowTouchTest, TouchesDuringATransitionAreNotDelivered) {
    home->presentViewController(screen(UIModalPresentationStyle::overFullScreen), true);
    tap(middle);
    advance(kTransition / 2);
    window->sendTouchBegan(middle, clock->now());
    finishTransition();
    window->sendTouchMoved(middle, clock->now());
    window->sendTouchEnded(middle, clock->now());
    EXPECT_EQ(recorder->total(), 0) << "a touch that began during the movement was delivered after it";

    auto presented = std::dynamic_pointer_cast<RecordingController>(home->presentedViewController());
    tap(middle);
    EXPECT_EQ(presented->touchesBeganCount, 1) << "the presented screen's root view is the topmost";
    EXPECT_EQ(recorder->total(), 0);
}

// Hosts deliver wheel scrolls only when the window says so; keys wait for the movement's end.
TEST_F(WindowTouchTest, TheWindowRefusesInputWhileATransitionMoves) {
    EXPECT_TRUE(window->acceptsInput());
    home->presentViewController(screen(UIModalPresentationStyle::overFullScreen), true);
    EXPECT_FALSE(window->acceptsInput());
    EXPECT_EQ(window->sendKey({UIKeyCode::Escape}, clock->now()), UIKeyDelivery::Queued);
    finishTransition();
    EXPECT_TRUE(window->acceptsInput());
}

TEST_F(WindowTouchTest, ATransitionStartingUnderATouchCancelsIt) {
    window->sendTouchBegan(middle, 0);
    home->presentViewController(screen(UIModalPresentationStyle::overFullScreen), true);
    window->sendTouchMoved(middle, 0);
    window->sendTouchEnded(middle, 0);
    EXPECT_EQ(recorder->began, 1);
    EXPECT_EQ(recorder->cancelled, 1);
    EXPECT_EQ(recorder->moved + recorder->ended, 0);
}

TEST_F(WindowTouchTest, AHiddenWindowTakesNoTouches) {
    auto hidden = std::make_shared<UIWindow>();
    auto view = std::make_shared<TouchRecorderView>();
    view->setFrame(hidden->bounds());
    hidden->addSubview(view);
    hidden->sendTouchBegan(middle, 0);
    hidden->sendTouchEnded(middle, 0);
    EXPECT_EQ(view->total(), 0);
    hidden->makeKeyAndVisible();
    EXPECT_TRUE(hidden->isKeyWindow());
    EXPECT_FALSE(window->isKeyWindow());
    hidden->sendTouchBegan(middle, 0);
    hidden->sendTouchEnded(middle, 0);
    EXPECT_EQ(view->ended, 1);
}

} // namespace
