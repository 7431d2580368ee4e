/*
 * Checks presenting and dismissing screens over the app's tab bar controller: which screens a
 * dismissal closes, when views and completions change, and which requests are ignored.
 * PresentationTest starts each of its tests with three screens stacked on home, while the tests on
 * plain ControllerTest build what they need. Time moves through advance and finishTransition, so a
 * test can stop in the middle of a movement and look at it.
 */
#include "ControllerTest.h"

#include <functional>
#include <string>

namespace {

using Style = UIModalPresentationStyle;

class PresentationTest : public ControllerTest {
protected:
    // home → sheet → loader → result, as an add-cash flow stacks them.
    void SetUp() override {
        ControllerTest::SetUp();
        // presentChain lets each of the three movements end, so the first request of a test meets
        // a settled stack.
        presentChain(home, {sheet, loader, result});
    }

    std::shared_ptr<RecordingController> sheet = screen(Style::popover);
    std::shared_ptr<RecordingController> loader = screen(Style::overFullScreen);
    std::shared_ptr<RecordingController> result = screen(Style::overFullScreen);
};

TEST_F(PresentationTest, DismissingFromTheBottomClosesTheWholeStackInOneMovement) {
    int completions = 0;
    home->dismissViewControllerAnimated(true, [&] { ++completions; });

    // Stops 0.01 seconds short of the end; the 0.02 added further down lands 0.01 seconds past it,
    // so the two checks pin the completion between them.
    advance(kTransition - 0.01);
    EXPECT_EQ(completions, 0) << "the completion ran before the movement ended";
    EXPECT_EQ(home->presentedViewController(), sheet);
    // The closing screens leave together, each with the same movement.
    for (auto& closing : {sheet, loader, result}) {
        EXPECT_TRUE(inWindow(closing)) << "a closing screen vanished instead of moving with the stack";
        EXPECT_FALSE(closing->viewIfLoaded()->layer().animationKeys().empty())
            << "a closing screen does not move";
    }
    // Equal positions at the same instant show that the top and bottom screens move in step.
    double y = result->viewIfLoaded()->layer().presentationValue("position.y", clock->now());
    EXPECT_EQ(sheet->viewIfLoaded()->layer().presentationValue("position.y", clock->now()), y);

    advance(0.02);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    for (auto& closed : {sheet, loader, result}) {
        EXPECT_EQ(closed->presentingViewController(), nullptr);
        EXPECT_EQ(closed->presentedViewController(), nullptr);
        EXPECT_FALSE(inWindow(closed));
    }
    ASSERT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews().front(), tabs->view());

    // Ten more seconds give a repeated completion time to show up.
    advance(10);
    EXPECT_EQ(completions, 1);
}

TEST_F(PresentationTest, DismissingTheTopClosesOnlyIt) {
    // result presents nothing, so the dismissal applies to result itself, unlike one sent to home,
    // which closes what is stacked above it.
    result->dismissViewControllerAnimated(true);
    finishTransition();
    EXPECT_EQ(loader->presentedViewController(), nullptr);
    EXPECT_EQ(home->presentedViewController(), sheet);
    EXPECT_TRUE(inWindow(loader));
    EXPECT_FALSE(inWindow(result));
}

TEST_F(PresentationTest, RequestsWhileTheStackIsClosingAreIgnored) {
    auto extra = screen(Style::overFullScreen);
    const struct {
        const char* name;
        std::function<void(std::function<void()>)> request;
    } cases[] = {
        {"the top dismisses itself", [&](auto done) { result->dismissViewControllerAnimated(true, done); }},
        {"a middle screen dismisses", [&](auto done) { loader->dismissViewControllerAnimated(true, done); }},
        {"the bottom dismisses again", [&](auto done) { home->dismissViewControllerAnimated(false, done); }},
        {"the top presents", [&](auto done) { result->presentViewController(extra, true, done); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case ends with the stack closed, so from the second case on it has to be built
        // again.
        if (!home->presentedViewController()) presentChain(home, {sheet, loader, result});
        home->dismissViewControllerAnimated(true);
        advance(kTransition / 2);

        bool ignoredRan = false;
        c.request([&] { ignoredRan = true; });
        finishTransition();
        // With the wait above this makes about five movements, long enough for a request that was
        // queued rather than dropped to show itself.
        advance(kTransition * 4);

        EXPECT_FALSE(ignoredRan);
        EXPECT_EQ(home->presentedViewController(), nullptr);
        EXPECT_EQ(extra->presentingViewController(), nullptr);
        EXPECT_FALSE(extra->isViewLoaded());
        EXPECT_EQ(window->subviews().size(), 1u);
    }
}

TEST_F(PresentationTest, PresentingFromAControllerThatAlreadyPresentsIsIgnored) {
    // home presents through the tab bar controller, which already presents the sheet.
    for (auto& presenter : std::vector<std::shared_ptr<UIViewController>>{home, sheet}) {
        auto next = screen(Style::overFullScreen);
        bool ran = false;
        presenter->presentViewController(next, true, [&] { ran = true; });
        finishTransition();
        EXPECT_FALSE(ran);
        // A refused presentation doesn't even load the view of the screen it was given.
        EXPECT_FALSE(next->isViewLoaded());
        EXPECT_EQ(next->presentingViewController(), nullptr);
    }
    EXPECT_EQ(home->presentedViewController(), sheet);
    EXPECT_EQ(sheet->presentedViewController(), loader);
}

TEST_F(PresentationTest, TheResponderChainRunsFromAPresentedScreenToItsPresenter) {
    EXPECT_EQ(result->view()->nextResponder(), result.get());
    EXPECT_EQ(result->nextResponder(), loader.get());
    EXPECT_EQ(sheet->nextResponder(), tabs.get()) << "home presented through its outermost container";
    EXPECT_EQ(sheet->presentingViewController(), tabs);
}

TEST_F(ControllerTest, ViewDidLoadRunsOnceOnFirstAccessOfTheView) {
    auto plain = std::make_shared<RecordingController>();
    EXPECT_EQ(plain->viewDidLoadCount, 0);
    EXPECT_FALSE(plain->isViewLoaded());
    auto view = plain->view();
    // The first view() call loads the view; this second one must return the same object without
    // running viewDidLoad again.
    EXPECT_EQ(plain->view(), view);
    EXPECT_EQ(plain->viewDidLoadCount, 1);
    EXPECT_EQ(view->bounds().size, UIWindow::screenSize);

    auto presented = screen(Style::overFullScreen);
    bool completed = false;
    home->presentViewController(presented, true, [&] { completed = true; });
    EXPECT_EQ(presented->viewDidLoadCount, 1) << "the view loads during the present, before the movement";
    EXPECT_EQ(presented->didAppearCount, 0);
    EXPECT_FALSE(completed);
    finishTransition();
    EXPECT_TRUE(completed);
    EXPECT_EQ(presented->didAppearCount, 1);
    EXPECT_EQ(presented->viewDidLoadCount, 1);
}

TEST_F(ControllerTest, ViewFromTheLoaderIsTheRootView) {
    auto custom = UIView::create(CGRect(0, 0, 100, 100));
    auto controller = std::make_shared<RecordingController>();
    // The loader is called with the controller that needs a view, and what it returns becomes
    // view() and points back to that controller.
    controller->setViewLoader([&](UIViewController& owner) {
        EXPECT_EQ(&owner, controller.get());
        return custom;
    });
    EXPECT_EQ(controller->view(), custom);
    EXPECT_EQ(custom->viewController(), controller.get());
    EXPECT_EQ(controller->viewDidLoadCount, 1);
}

TEST_F(ControllerTest, WithoutAnimationTheChangeAndItsCompletionHappenAtOnce) {
    auto presented = screen(Style::overFullScreen);
    int completions = 0;
    home->presentViewController(presented, false, [&] { ++completions; });
    // The clock isn't advanced in this test, so both completions must have run inside the calls
    // themselves.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(inWindow(presented));
    presented->dismissViewControllerAnimated(false, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(inWindow(presented));
    EXPECT_FALSE(platform::TransitionCoordinator::shared().isTransitionRunning());
}

TEST_F(ControllerTest, OnlyAFullScreenPresentationHidesWhatIsBeneathOnceItHasMoved) {
    const struct {
        Style style;
        bool beneathHidden;
    } cases[] = {{Style::fullScreen, true}, {Style::overFullScreen, false}, {Style::popover, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto presented = screen(c.style);
        home->presentViewController(presented, true);
        // Stops half way; finishTransition then adds a full length, so the check after it falls at
        // about 1.5 movements.
        advance(kTransition / 2);
        EXPECT_FALSE(tabs->view()->isHidden()) << "what is beneath vanished before the movement ended";
        finishTransition();
        EXPECT_EQ(tabs->view()->isHidden(), c.beneathHidden);

        presented->dismissViewControllerAnimated(true);
        advance(kTransition / 2);
        // After a fullScreen presentation the tab view was hidden, so the dismissal has to show it
        // again by the middle of its movement rather than at the end.
        EXPECT_FALSE(tabs->view()->isHidden()) << "what is beneath is not seen while the screen leaves";
        finishTransition();
        EXPECT_FALSE(tabs->view()->isHidden());
    }
}

TEST_F(ControllerTest, TheTopViewControllerIsThePresentedOneElseTheVisibleTabContent) {
    EXPECT_EQ(window->topViewController(), home);
    tabs->setSelectedIndex(1);
    EXPECT_EQ(window->topViewController(), other);

    auto picker = std::make_shared<RecordingController>();
    auto stack = UINavigationController::initWithRootViewController(picker);
    stack->setModalPresentationStyle(Style::overFullScreen);
    // The request starts at the second tab's navigation controller, but the tab bar controller
    // becomes the presenter, and picker reports the presenter of the stack that contains it.
    tabs->selectedViewController()->presentViewController(stack, false);
    EXPECT_EQ(window->topViewController(), picker);
    EXPECT_EQ(picker->presentingViewController(), tabs);

    // picker presents nothing and is not itself the presented controller, so the dismissal passes
    // up to stack, which is.
    picker->dismissViewControllerAnimated(false);
    EXPECT_EQ(window->topViewController(), other)
        << "dismissing the root of a presented stack closes the stack";
}

} // namespace
