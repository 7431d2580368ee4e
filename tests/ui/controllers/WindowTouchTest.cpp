/*
 * Checks which view a window gives touches and wheel turns to, and what becomes of them while a
 * screen moves. A view that counts touch calls covers home's content, so a test can tell a touch
 * that was dropped from one that was delivered or cancelled. Keys sent during a movement are
 * queued, but touches and wheel turns are lost for good. The last test uses the plain fixture and
 * compares the window's backdrop point with a brute-force search by hit-testing.
 */
#include "ControllerTest.h"
#include "platform/ui/UIScrollView.h"

namespace {

class TouchRecorderView : public UIView {
public:
    int began = 0, moved = 0, ended = 0, cancelled = 0;
    void touchesBegan(const UITouchSet&, const UIEvent*) override { ++began; }
    void touchesMoved(const UITouchSet&, const UIEvent*) override { ++moved; }
    void touchesEnded(const UITouchSet&, const UIEvent*) override { ++ended; }
    void touchesCancelled(const UITouchSet&, const UIEvent*) override { ++cancelled; }
    // Zero means that no touch call of any kind came, not even a cancel.
    int total() const { return began + moved + ended + cancelled; }
};

class WindowTouchTest : public ControllerTest {
protected:
    void SetUp() override {
        // The base set-up comes first: it puts home in the visible window, and home's bounds are
        // read below to size the recorder.
        ControllerTest::SetUp();
        // home's whole content area records touches.
        home->view()->addSubview(recorder);
        recorder->setFrame(home->view()->bounds());
    }

    // Both halves carry the same clock time, so a tap takes no virtual time.
    void tap(CGPoint point) {
        window->sendTouchBegan(point, clock->now());
        window->sendTouchEnded(point, clock->now());
    }

    const CGPoint middle{195, 400};
    std::shared_ptr<TouchRecorderView> recorder = std::make_shared<TouchRecorderView>();
};

TEST_F(WindowTouchTest, ATouchReachesTheViewItBeganInForItsWholeLife) {
    window->sendTouchBegan(middle, 0);
    // Both later points are far from where the touch began. The recorder still gets them because
    // the view is chosen at the start of the touch, not again at each move.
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
    // This touch begins in mid-movement and goes on after it. Being refused at its start, it stays
    // refused: the move and the end sent at rest must not reach a view that never saw it begin.
    window->sendTouchBegan(middle, clock->now());
    finishTransition();
    window->sendTouchMoved(middle, clock->now());
    window->sendTouchEnded(middle, clock->now());
    EXPECT_EQ(recorder->total(), 0) << "a touch that began during the movement was delivered after it";

    auto presented = std::dynamic_pointer_cast<RecordingController>(home->presentedViewController());
    tap(middle);
    // A count of exactly 1 also shows that neither of the two earlier touches reached the
    // presented controller.
    EXPECT_EQ(presented->touchesBeganCount, 1) << "the presented screen's root view is the topmost";
    EXPECT_EQ(recorder->total(), 0);
}

// Keys wait for the movement's end.
TEST_F(WindowTouchTest, TheWindowRefusesInputWhileATransitionMoves) {
    EXPECT_TRUE(window->acceptsInput());
    home->presentViewController(screen(UIModalPresentationStyle::overFullScreen), true);
    EXPECT_FALSE(window->acceptsInput());
    EXPECT_EQ(window->sendKey({UIKeyCode::Escape}, clock->now()), UIKeyDelivery::Queued);
    finishTransition();
    EXPECT_TRUE(window->acceptsInput());
}

// The wheel scrolls the innermost scroll view under the pointer, from a view inside its content;
// while a screen moves, a turn is dropped, as a touch is.
TEST_F(WindowTouchTest, TheWheelScrollsTheScrollViewUnderThePointerButNotWhileAScreenMoves) {
    auto scrollView = UIView::create<UIScrollView>({0, 100, 390, 400});
    scrollView->setContentSize({390, 2000});
    auto row = UIView::create<UIView>({0, 0, 390, 50});
    scrollView->addSubview(row);
    home->view()->addSubview(scrollView);
    // Taken once, in window coordinates, before anything scrolls. After the first turn of 40 the
    // content at this spot is at y 60, below the row's 0 to 50, so later turns land on the scroll
    // view's own content.
    const CGPoint onRow = row->convertPointToView({195, 20}, nullptr);
    EXPECT_TRUE(window->sendWheel(onRow, 40));
    EXPECT_EQ(scrollView->contentOffset().y, 40);
    // The scroll view covers y 100 to 500 of home's view, so 600 is below it.
    EXPECT_FALSE(window->sendWheel(home->view()->convertPointToView({195, 600}, nullptr), 40))
        << "no scroll view there";

    // A screen that lets touches through to the scroll view beneath it.
    auto above = screen(UIModalPresentationStyle::overFullScreen);
    above->view()->setUserInteractionEnabled(false);
    home->presentViewController(above, true);
    EXPECT_FALSE(window->sendWheel(onRow, 40));
    // The refused turn is not kept for later either: the next one brings the offset to 80, where a
    // replayed turn would have made it 120.
    EXPECT_EQ(scrollView->contentOffset().y, 40);
    finishTransition();
    EXPECT_TRUE(window->sendWheel(onRow, 40));
    EXPECT_EQ(scrollView->contentOffset().y, 80);
}

TEST_F(WindowTouchTest, ATransitionStartingUnderATouchCancelsIt) {
    window->sendTouchBegan(middle, 0);
    // Starting the movement ends the touch for the recorder with a cancel, so its began is still
    // matched by one closing call. The move and the end that follow go nowhere.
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
    // The same touch at the same point now lands, so it was the window being hidden, not the
    // position, that stopped the first one.
    hidden->sendTouchBegan(middle, 0);
    hidden->sendTouchEnded(middle, 0);
    EXPECT_EQ(view->ended, 1);
}

} // namespace

namespace {

// The backdrop point is the first point of the 4-point grid, in reading order, where a touch
// reaches the top screen's root view: the same as hit-testing every point of the grid, whatever
// covers the root (its children, some hidden or not taking touches, one turned, and the tab bar
// above it).
TEST_F(ControllerTest, TheBackdropPointIsTheFirstGridPointWhereATouchReachesTheRoot) {
    auto root = home->view();
    auto everyPoint = [&]() -> std::optional<CGPoint> {
        // Hit-testing depends on current frames, so pending layout is done before the search.
        window->layoutIfNeeded();
        CGRect area = root->convertRectToView(root->bounds(), nullptr).intersection(window->bounds());
        // Points lie at the middle of 4-point cells, at 2, 6, 10 and so on from the area's corner.
        // With y in the outer loop, the first hit is the first in reading order.
        for (CGFloat y = area.minY() + 2; y < area.maxY(); y += 4)
            for (CGFloat x = area.minX() + 2; x < area.maxX(); x += 4)
                if (window->hitTest({x, y}, nullptr) == root) return CGPoint{x, y};
        return std::nullopt;
    };
    auto add = [&](CGRect frame) {
        auto child = UIView::create(frame);
        root->addSubview(child);
        return child;
    };
    auto expectSame = [&](const char* what) {
        auto expected = everyPoint();
        auto found = window->backdropPoint();
        // A failed assertion leaves just this lambda, so the covers that follow are still tried.
        ASSERT_EQ(found.has_value(), expected.has_value()) << what;
        if (found) {
            EXPECT_EQ(*found, *expected) << what;
        }
    };
    expectSame("nothing on the root");
    auto top = add({0, 0, 390, 300});
    expectSame("the top covered");
    // Starts at y 300, where the top cover ends, so together the two leave no gap between them.
    auto hidden = add({0, 300, 390, 544});
    hidden->setHidden(true);
    expectSame("the rest covered by a hidden view");
    hidden->setHidden(false);
    expectSame("the rest covered: no backdrop point");
    hidden->setUserInteractionEnabled(false);
    expectSame("the rest covered by a view that takes no touches");
    hidden->setUserInteractionEnabled(true);
    hidden->setFrame({10, 300, 370, 544});
    expectSame("strips beside a cover");
    auto turned = add({100, 100, 200, 200});
    // Turned by 0.3 radians about its centre at (200, 200), the square reaches about 125 points
    // each way instead of 100. Its lowest corner is then near y 325, past the top cover's edge at
    // 300, so its plain frame no longer tells what it covers.
    turned->layer().setAffineTransform(CGAffineTransform::rotation(0.3));
    expectSame("a turned child");
}

} // namespace
